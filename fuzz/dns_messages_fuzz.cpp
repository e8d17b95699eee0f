// Fuzz target: command-39 messages of any shape fed to the DNS record
// cache, mixed with the driver double's well-formed events and changes of
// the limits: data of any length, raw records too short for their fields,
// parsed records with counts and names past the limits. Nothing is read
// beyond what a message holds, the list keeps to its limit, and once the
// cache is gone the heap is back where the input found it.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/trace_log.h"
#include "counting_heap.h"
#include "dns_cache_fixture.h"
#include "fuzz_support.h"

namespace {

// A parsed record of the fuzzer's choosing, in storage of exactly the size
// its fields need (a count past the limit gets no room for its entries).
struct parsed_input {
  std::vector<uint64_t> words;
  std::string host;
  dns_parsed_record* record = nullptr;
};

void make_parsed(hbfuzz::input& in, bool address_form, parsed_input& out) {
  const uint8_t shape = in.byte();
  std::vector<std::string> names;
  std::vector<uint32_t> addresses;
  uint32_t count = shape % 5;
  if (shape & 0x80) count = 4097 + in.byte();  // beyond the limit, nothing behind it
  const bool backed = count <= 16;
  for (uint32_t i = 0; backed && i < count; ++i) {
    if (address_form)
      names.emplace_back(in.part('\n'));
    else
      addresses.push_back(in.byte() | in.byte() << 8);
  }
  out.host = std::string(in.part('\n'));
  if (shape & 0x40) out.host.append(250 + in.byte() % 10, 'h');
  size_t tail = address_form ? 0 : dns_parsed_name_tail + addresses.size() * 4;
  for (const std::string& n : names) tail += n.size() + 1;
  out.words.assign((sizeof(dns_parsed_record) + tail + 7) / 8, 0);
  out.record = reinterpret_cast<dns_parsed_record*>(out.words.data());
  out.record->record_id = in.byte() % 8;
  out.record->count = count;
  out.record->address = in.byte();
  unsigned char* at = out.record->tail();
  if (address_form) {
    for (const std::string& n : names) {
      std::memcpy(at, n.c_str(), n.size() + 1);
      at += n.size() + 1;
    }
  } else {
    const char* host = (shape & 0x20) ? nullptr : out.host.c_str();
    std::memcpy(at, &host, sizeof host);
    if (!addresses.empty()) std::memcpy(at + dns_parsed_name_tail, addresses.data(), addresses.size() * 4);
  }
}

// A message; true when it may have added a restored record, which waits
// for the limits until the reload's end.
bool raw_message(hbfuzz::input& in, test_record_cache& cache) {
  dns_message_header header;
  header.counter = in.byte();
  const uint8_t flags = in.byte();
  const std::string_view bytes = in.part('\n');
  // The data in storage of exactly its length.
  std::vector<unsigned char> data(bytes.begin(), bytes.end());
  parsed_input parsed;
  const uint32_t type = 3 + flags % 5;
  // The parsed record's layout is the host's side of the contract: a new
  // record's is the one its raw record's type names (the host sends no
  // other); the form field speaks for the other types.
  const size_t raw_type = dns_message_data::raw + dns_message_data::raw_type;
  const bool raw_names_address_record = data.size() >= raw_type + 2 && data[raw_type] == 0 && data[raw_type + 1] == 1;
  const bool address_form = type == dns_message_type::new_record ? !raw_names_address_record : (flags & 2) != 0;
  if (flags & 1) make_parsed(in, address_form, parsed);
  dns_cache_message message;
  message.type = type;
  message.header = (flags & 0x80) ? nullptr : &header;
  message.data = (flags & 0x40) || data.empty() ? nullptr : data.data();
  message.length = static_cast<uint32_t>(data.size());
  message.parsed = parsed.record;
  message.address_form = address_form;
  cache.on_dns_message(&message);
  return data.size() > dns_message_data::restored && data[dns_message_data::restored] != 0;
}

void run(hbfuzz::input& in) {
  cache_with_driver t;
  t.cache.keep_events = false;
  t.cache.service.keep = false;
  t.cache.cache_path = std::string(std::getenv("HARBELT_ROOT")) + "/dns.log";
  bool restored = false;  // since the limits last ran
  while (!in.empty()) {
    const uint8_t op = in.byte();
    switch (op % 8) {
      case 0: restored = raw_message(in, t.cache) || restored; break;
      case 1: t.driver.new_record(std::string(in.part('\n')), {in.byte(), in.byte()}); break;
      case 2: t.driver.new_ptr(in.byte(), {std::string(in.part('\n'))}); break;
      case 3: t.driver.hit(std::string(in.part('\n'))); break;
      case 4: t.driver.removed(std::string(in.part('\n'))); break;
      case 5:
        t.cache.live.MaxRecordsCount = in.byte() % 12;
        t.cache.live.CheckCount = in.byte() & 1;
        t.cache.enforce_limits();
        restored = false;
        break;
      case 6:
        if (!t.cache.IsEmpty()) t.cache.remove_at(t.cache.GetTailPosition());
        break;
      default: restored = raw_message(in, t.cache) || restored; break;
    }
    if (t.cache.live.CheckCount && !restored) HB_FUZZ_CHECK(t.cache.GetCount() <= t.cache.live.MaxRecordsCount);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  trace_log::set_flags(0);
  // What a first run makes once and keeps (the domain's look-up, the
  // trace's state) before the heap is compared.
  const uint8_t warm[] = {1, 'a', '\n', 1, 2, 0, 5, 3, 1, 7, 7, 'a', '\n'};
  hbfuzz::input in(warm, sizeof warm);
  run(in);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const long before = hbfuzz::live_allocations();
  hbfuzz::input in(data, size);
  run(in);
  HB_FUZZ_CHECK(hbfuzz::live_allocations() == before);
  return 0;
}
