// The DNS cache module loaded in process for the tests: a copy of the
// module in a folder of its own (its cache file goes beside it), the host's
// services, and the host's command 39 messages built as the driver gives
// them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "hb_test.h"
#include "host_services.h"
#include "interfaces/dns_cache.h"
#include "interfaces/harbelt_plugin.h"

namespace dnstest {

namespace fs = std::filesystem;

// A new-record message's parts, kept alive while the message is sent.
struct new_record {
  std::vector<unsigned char> data;
  std::vector<unsigned char> parsed;
  std::string host;
  dns_message_header header;
  dns_cache_message message;
};

// A name record (host and addresses, first octet in the lowest byte), or an
// address record (address and names) when names is not empty.
inline new_record make_record(uint32_t id, const std::string& host, std::vector<uint32_t> addresses,
                              uint32_t address = 0, std::vector<std::string> names = {}) {
  new_record r;
  r.host = host;
  const bool address_form = !names.empty();
  // The raw record: type at 4 (big-endian), the name at 8.
  std::vector<unsigned char> raw(8, 0);
  raw[5] = address_form ? 12 : 1;
  raw.insert(raw.end(), host.begin(), host.end());
  raw.push_back(0);
  r.data.resize(5);
  std::memcpy(r.data.data(), &id, 4);
  r.data.insert(r.data.end(), raw.begin(), raw.end());
  dns_parsed_record fixed;
  fixed.record_id = id;
  fixed.count = static_cast<uint32_t>(address_form ? names.size() : addresses.size());
  fixed.address = address;
  r.parsed.resize(sizeof fixed);
  std::memcpy(r.parsed.data(), &fixed, sizeof fixed);
  if (address_form) {
    for (const std::string& name : names) r.parsed.insert(r.parsed.end(), name.c_str(), name.c_str() + name.size() + 1);
  } else {
    r.parsed.resize(sizeof fixed + dns_parsed_name_tail + 4 * addresses.size());
    const char* name = r.host.c_str();
    std::memcpy(r.parsed.data() + sizeof fixed, &name, sizeof name);
    if (!addresses.empty())
      std::memcpy(r.parsed.data() + sizeof fixed + dns_parsed_name_tail, addresses.data(), 4 * addresses.size());
  }
  r.header.counter = 5;
  r.message.type = dns_message_type::new_record;
  r.message.header = &r.header;
  r.message.length = static_cast<uint32_t>(r.data.size());
  r.message.address_form = address_form ? 1 : 0;
  return r;
}

class module_fixture : public ::testing::Test {
 protected:
  void load() {
    folder = hbtest::make_temp_dir("dnsstore") + "/";
    for (const char* name : {"dnsstore.hfp", "libhbmfc.so"})
      fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
    module = LoadLibraryA((folder + "dnsstore.hfp").c_str());
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "get_harbelt_plugin")));
    ASSERT_NE(entry, nullptr);
    plugin = entry();
    ASSERT_NE(plugin, nullptr);
    ini = folder + "host.exe";
  }
  // Attached to the host and started, the driver started without a cache
  // file.
  void start(harbelt_core* host) {
    load();
    ASSERT_EQ(send(plugin_command::attach, host), 1);
    send(plugin_command::start, nullptr);
    send(plugin_command::driver_started, nullptr);
  }
  void TearDown() override {
    if (!plugin) return;
    send(plugin_command::detach, nullptr);
    plugin->release();
    FreeLibrary(module);
  }
  int send(int code, void* data, int kind = 0) { return plugin->command(plugin_command_set, code, data, kind); }
  int add(new_record& r) {
    // The message's pointers, and the name form's host name pointer, follow
    // the record wherever it was moved to.
    r.message.header = &r.header;
    r.message.data = r.data.data();
    r.message.parsed = reinterpret_cast<const dns_parsed_record*>(r.parsed.data());
    if (!r.message.address_form) {
      const char* name = r.host.c_str();
      std::memcpy(r.parsed.data() + sizeof(dns_parsed_record), &name, sizeof name);
    }
    return send(plugin_command::dns_cache_message, &r.message);
  }
  std::string ini_value(const char* section, const char* key) {
    char value[64] = {};
    GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, (folder + "host.ini").c_str());
    return value;
  }

  std::string folder, ini;
  HMODULE module = nullptr;
  harbelt_plugin* plugin = nullptr;
};

// The host stand-in's calls so far, from its log in the machine root.
inline std::string host_calls() {
  std::ifstream log(hbtest::root_dir() + "/harbelt.log");
  std::stringstream text;
  text << log.rdbuf();
  return text.str();
}

inline size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace dnstest
