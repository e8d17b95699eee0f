// The DNS cache's event record and the texts of its columns.
#include "dns_event.h"

#include <algorithm>
#include <cstdio>

#include "dnsstore_ids.h"

namespace {

// Turns DNS cache events into column texts: the event type through the string table, the time
// through the user's locale, and host and address as stored. get_text builds its result in one
// static buffer shared by all records, so a caller must copy the text before asking for another.
// The address and name helpers build the joined lists, with "*" for an empty one.
constexpr int kMaxText = 512;

std::string& text_buffer() {
  static std::string buffer;
  return buffer;
}

std::string narrow(BSTR text) {
  if (!text) return {};
  const int length = static_cast<int>(SysStringLen(text));
  const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  // The length is passed explicitly, so size counts no terminating zero and the string is exactly
  // as long as the converted text.
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

UINT dns_event_text_id(uint32_t type) {
  switch (type) {
    case dns_event_type::new_record: return IDS_EVENT_NEW;
    case dns_event_type::record_deleted: return IDS_EVENT_DELETED;
    case dns_event_type::cache_hit: return IDS_EVENT_HITS;
    case dns_event_type::cannot_cache: return IDS_EVENT_CANNOT_CACHE;
    default: return 0;
  }
}

std::string dns_address_text(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(address & 0xFF),
                static_cast<int>((address >> 8) & 0xFF), static_cast<int>((address >> 16) & 0xFF),
                static_cast<int>(address >> 24));
  return text;
}

std::string dns_addresses_text(const uint32_t* addresses, size_t count) {
  if (!addresses || count == 0) return "*";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    if (i) text += ", ";
    text += dns_address_text(addresses[i]);
  }
  return text;
}

std::string dns_names_text(const std::vector<std::string>& names) {
  std::string text;
  std::vector<const std::string*> shown;
  for (const std::string& name : names) {
    // Names are compared by content, case included: "a", "b", "a" gives "a, b". The stored
    // pointers stay valid because names is not changed meanwhile.
    if (std::any_of(shown.begin(), shown.end(), [&](const std::string* s) { return *s == name; })) continue;
    if (!shown.empty()) text += ", ";
    text += name;
    shown.push_back(&name);
  }
  // Tests the names shown, not the text, so a single empty name yields "" and not "*".
  return shown.empty() ? "*" : text;
}

const char* DnsCacheEvent::get_text(UINT column) {
  std::string& text = text_buffer();
  text.clear();
  switch (column) {
    case IDS_COL_EVENT: {
      char loaded[kMaxText] = {};
      if (const UINT id = dns_event_text_id(type); id && LoadStringA(strings, id, loaded, sizeof loaded) > 0)
        text = loaded;
      break;
    }
    case IDS_COL_DOMAIN: text = host; break;
    case IDS_COL_IP: text = ip; break;
    case IDS_COL_DATE_TIME: {
      BSTR date = nullptr;
      if (SUCCEEDED(VarBstrFromDate(time, LOCALE_USER_DEFAULT, 0, &date))) text = narrow(date);
      // When the conversion fails date is still null, which SysFreeString accepts.
      SysFreeString(date);
      break;
    }
    default: break;
  }
  return text.c_str();
}
