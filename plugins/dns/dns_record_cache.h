// The DNS record cache: the list of cached records that mirrors the
// driver's cache (head = newest or last hit), the messages of command 39
// that change it, its limits, and the driver channel with the cache file.
// CDnsList, the plug-in object, is built on it; the tests and the
// benchmark use it alone through its hooks.
#pragma once

#include <afxtempl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/dns_cache.h"
#include "interfaces/host_services.h"
#include "string_list_ex.h"

// One cached record: the name form (a host name and its addresses) or the
// address form (an address and its names). Addresses are IPv4 with the
// first octet in the lowest byte.
struct dns_cache_entry {
  static constexpr uint8_t name_form = 0;
  static constexpr uint8_t address_form = 1;

  double time = 0;  // an automation date
  std::vector<unsigned char> raw;  // the record as the driver reported it
  uint32_t record_id = 0;
  uint8_t form = name_form;
  std::string host_name;
  std::vector<uint32_t> addresses;
  uint32_t address = 0;
  std::vector<std::string> names;
};

// The settings the cache and the driver channel read and the cache file
// restores; the plug-in's settings object is one of these.
struct dns_cache_settings {
  uint8_t Enabled = 1;
  int32_t MaxRecordsCount = 100;
  int32_t ExpireDays = 7;
  uint8_t CheckExpire = 1;
  uint8_t CheckCount = 1;
  uint8_t BlockInvalidDns = 1;
  uint32_t dns_level = 4;
  uint32_t dns_length = 10;
  string_list_ex DnsExclusion{"DnsExclusion"};
};

// The ranges the limits are held to wherever they come from.
namespace dns_cache_limits {
constexpr int32_t max_records = 100000;
constexpr int32_t max_expire_days = 100;
// Parsed records beyond these are not believed.
constexpr uint32_t max_parsed_count = 4096;
constexpr size_t max_name = 255;
}  // namespace dns_cache_limits

// Statistics counters the cache counts into.
namespace dns_counter {
constexpr int total_records = -100;
constexpr int hits = 4;
constexpr int new_records = 5;
}  // namespace dns_counter

// The cache's own interface, in slot order.
class IDNS {
 public:
  virtual void enforce_limits() = 0;
  virtual void on_dns_message(const dns_cache_message* message) = 0;

 protected:
  ~IDNS() = default;
};

class dns_record_cache : public CTypedPtrList<CPtrList, dns_cache_entry*>, public IDNS {
 public:
  // settings: the plug-in's, which may still be under construction here.
  explicit dns_record_cache(dns_cache_settings& settings);
  ~dns_record_cache() override;

  // IDNS.
  void enforce_limits() override;
  void on_dns_message(const dns_cache_message* message) override;

  // Tells the driver to drop the record.
  virtual void remove_from_driver(const dns_cache_entry* entry);
  // Unlinks the entry at the position, tells the driver and frees it.
  virtual void remove_at(POSITION position);
  virtual POSITION first_position() { return GetHeadPosition(); }
  virtual dns_cache_entry* entry_at(POSITION position) { return GetAt(position); }
  virtual dns_cache_entry* next_entry(POSITION& position) { return GetNext(position); }

  // The settings to the driver (the enabled state, the exclusions, the
  // malformed-request check, the detection parameters and the domain),
  // and their withdrawal.
  void apply_settings(bool flag);
  void clear_driver_settings();
  // The driver started: the cache file's settings made live and its
  // records sent back to the driver, which reports each as restored.
  void on_driver_init();
  // The list into the cache file, once the driver has started.
  void save_cache();
  // Every entry freed.
  void release_cache();

  // The driver's name of a record: the reversed address under
  // "IN-ADDR.ARPA", or the host name in upper case.
  static std::string driver_name(const dns_cache_entry& entry);
  // "dns.log" in the folder of the module.
  static std::string cache_file_beside(HMODULE module);
  // The machine's DNS domain from the network parameters; "" when unknown.
  static std::string machine_dns_domain();

  dns_cache_settings& settings;
  std::string cache_path;
  std::string local_domain;  // at most 259 characters
  bool driver_initialised = false;
  // The rule service when the plug-in object does not supply one.
  engine_service* engine = nullptr;

 protected:
  // Hooks of the plug-in object; the defaults do nothing, answer "not
  // excluded" and the engine above.
  virtual engine_service* driver() { return engine; }
  virtual void count_event(int counter, int amount) {
    (void)counter;
    (void)amount;
  }
  // An event for the log and the host's event list: its type (0 new
  // record, 1 deleted, 2 hit, 3 cannot cache), texts and time halves.
  virtual void log_event(uint32_t type, const std::string& host, const std::string& ip, uint32_t time_low,
                         uint32_t time_high) {
    (void)type, (void)host, (void)ip, (void)time_low, (void)time_high;
  }
  // After the limits: the "Total Records" counter's totals and its row.
  virtual void records_changed() {}
  // The host's address test, given the address in the runtime's form
  // (first octet in the highest byte); nonzero: not logged.
  virtual int address_excluded(uint32_t address) {
    (void)address;
    return 0;
  }
  // The current local time as an automation date.
  virtual double now();

 private:
  void on_cannot_cache(const dns_cache_message& message);
  void on_cache_hit(const dns_cache_message& message);
  void on_new_record(const dns_cache_message& message);
  void on_record_removed(const dns_cache_message& message);
  void send(int code, const void* data, uint32_t length);
  bool restore_from(HANDLE file);

  // The saved time of the record being restored, during its request.
  std::optional<double> restoring_time;
};

// The parsed record's texts as an event shows them; false when the record
// is not believable (counts or names beyond the limits, no host name).
bool dns_parsed_texts(const dns_parsed_record& parsed, bool address_form, std::string& host, std::string& ip);
// Whether the parsed record's counts and names stay within the limits.
bool dns_parsed_valid(const dns_parsed_record& parsed, bool address_form);
