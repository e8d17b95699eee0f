// The address filter: saved items, conditions, value texts and hb_cmn's address dialog.
#include "filters/ip_addr_filter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/trace_log.h"
#include "module/hb_cmn_library.h"

namespace {

// A dotted text longer than this is outside the saved form.
constexpr size_t kMaxDottedText = 1023;

// The address as the log's columns compare it: the first octet most
// significant.
uint32_t sql_order(uint32_t memory_order) {
  return __builtin_bswap32(memory_order);
}

void append_range(std::string& out, const char* c, int32_t low, int32_t high) {
  char piece[64];
  out.append(" (").append(c).append(" >= ");
  std::snprintf(piece, sizeof piece, "%d", low);
  out.append(piece).append(" and ").append(c).append(" <= ");
  std::snprintf(piece, sizeof piece, "%d", high);
  out.append(piece).append(")");
}

}  // namespace

uint32_t parse_dotted(const char* text) {
  uint8_t octets[4] = {};
  int next = 0;
  for (const char* p = text; *p && next < 4;) {
    const char* dot = std::strchr(p, '.');
    const size_t n = dot ? static_cast<size_t>(dot - p) : std::strlen(p);
    if (n > 0) octets[next++] = static_cast<uint8_t>(std::atoi(std::string(p, n).c_str()));
    // Steps over the piece and its dot; after the last piece there is no dot to skip, so p stops
    // on the terminator and the loop ends.
    p += n + (dot ? 1 : 0);
  }
  uint32_t address;
  std::memcpy(&address, octets, 4);
  return address;
}

std::string format_dotted(uint32_t address) {
  uint8_t o[4];
  std::memcpy(o, &address, 4);
  char text[20];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", o[0], o[1], o[2], o[3]);
  return text;
}

std::string address_display_form(const addr_mask& item) {
  std::string out;
  if (item.DNS) out.append(item.DNS).append(" (");
  out += format_dotted(item.Addr);
  if (item.Mask != 0xFFFFFFFF) out += " (" + format_dotted(item.Mask) + ")";
  if (item.DNS) out += ")";
  if (out.size() > 99) out.resize(99);
  return out;
}

// Entries without a display text are skipped here but still take part in build_sql. If none has a
// text, the result is empty rather than the undefined text.
_string ip_addr_filter::get_value_text() {
  if (entries.empty()) return _string(undefined_text.c_str());
  std::string out;
  bool first = true;
  for (const ADDRESS_INFO& e : entries) {
    if (e.text.empty()) continue;
    if (!first) out += ", ";
    out += e.text;
    first = false;
  }
  return _string(out.c_str());
}

// A range that runs from 127.255.255.255 into 128.0.0.0 has its signed
// high end below its low end; it is written as the two pieces on either
// side of the sign change, so that it still selects its addresses.
_string ip_addr_filter::build_sql() {
  const char* c = column_name();
  std::string out;
  for (const ADDRESS_INFO& e : entries) {
    if (!out.empty()) out += " or ";
    const uint32_t low = sql_order(e.addr);
    const uint32_t high = low | ~sql_order(e.mask);
    const auto signed_low = static_cast<int32_t>(low);
    const auto signed_high = static_cast<int32_t>(high);
    if (signed_low <= signed_high) {
      append_range(out, c, signed_low, signed_high);
    } else {
      append_range(out, c, signed_low, INT32_MAX);
      out += " or ";
      append_range(out, c, INT32_MIN, signed_high);
    }
  }
  return _string(out.c_str());
}

// Numbers the keys from 0 without gaps, which load_values relies on because it stops at the first
// missing index. The display text goes under "DNS" and the host name under "Domen"; both spellings
// must match the loader.
bool ip_addr_filter::save_values(property_bag& bag) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const ADDRESS_INFO& e = entries[i];
    const std::string n = std::to_string(i);
    bag.put_string(("Addr" + n).c_str(), format_dotted(e.addr).c_str());
    bag.put_string(("Mask" + n).c_str(), format_dotted(e.mask).c_str());
    bag.put_string(("AddrRange" + n).c_str(), format_dotted(e.addr_range).c_str());
    bag.put_bool(("UseRange" + n).c_str(), e.use_range);
    if (!e.text.empty()) bag.put_string(("DNS" + n).c_str(), e.text.c_str());
    if (!e.domain.empty()) bag.put_string(("Domen" + n).c_str(), e.domain.c_str());
  }
  return true;
}

// Replaces the current entries and reads on until an address or mask is missing, so an empty bag
// gives an empty list and still returns true.
bool ip_addr_filter::load_values(const property_bag& bag) {
  entries.clear();
  for (size_t i = 0;; ++i) {
    const std::string n = std::to_string(i);
    const _string addr = bag.get_string(("Addr" + n).c_str(), "");
    const _string mask = bag.get_string(("Mask" + n).c_str(), "");
    if (addr.empty() || mask.empty()) break;
    // Longer texts are not addresses of the saved form: the list ends.
    if (std::strlen(addr.c_str()) > kMaxDottedText || std::strlen(mask.c_str()) > kMaxDottedText)
      break;
    const _string range = bag.get_string(("AddrRange" + n).c_str(), "");
    ADDRESS_INFO e;
    e.addr = parse_dotted(addr.c_str());
    e.mask = parse_dotted(mask.c_str());
    // A missing or overlong range becomes 0 and does not end the list, unlike a bad address or
    // mask.
    e.addr_range =
        std::strlen(range.c_str()) > kMaxDottedText ? 0 : parse_dotted(range.c_str());
    e.use_range = bag.get_bool(("UseRange" + n).c_str(), false);
    const _string dns = bag.get_string(("DNS" + n).c_str(), "");
    if (!dns.empty()) {
      e.text = dns.c_str();
      // With use_range set, the stored text only signals that there is something to display; the
      // text itself is rebuilt from the address and mask.
      if (e.use_range) e.text = format_dotted(e.addr) + " (" + format_dotted(e.mask) + ")";
    }
    e.domain = bag.get_string(("Domen" + n).c_str(), "").c_str();
    entries.push_back(std::move(e));
  }
  return true;
}

// Hands the dialog a temporary list built from the entries and rebuilds them from the list it
// returns. Cancelling, or failing to obtain the dialog, changes nothing and returns false.
bool ip_addr_filter::edit(HWND parent, int line) {
  HMODULE cmn = get_hb_cmn_instance();
  if (!cmn) return false;
  auto create = reinterpret_cast<create_address_dlg_fn>(
      reinterpret_cast<void*>(GetProcAddress(cmn, "create_address_dlg")));
  if (!create) {
    trace_log::write(nullptr, "[-] create_address_dlg: can't get creation function");
    return false;
  }
  cmn_address_dialog* dialog = create();
  if (!dialog) return false;
  addr_ranges_list list;
  for (const ADDRESS_INFO& e : entries) {
    auto* item = new addr_mask;
    item->Addr = e.addr;
    item->Mask = e.mask;
    // The item gets its own copy of the name, so it does not depend on the entry's string, which
    // is destroyed when the entries are cleared below.
    if (!e.domain.empty()) item->DNS = strdup(e.domain.c_str());
    item->ShowMask = false;
    list.add(item);
  }
  dialog->set_input(&list);
  dialog->set_title("Choose address");
  bool changed = false;
  if (dialog->run(parent)) {
    serializable_object* result = dialog->result();
    // Only a list of address items can be read; a dialog that gives none
    // leaves the entries as they are.
    auto* ranges = result == &list ? &list : dynamic_cast<addr_ranges_list*>(result);
    if (ranges) {
      // The entries are made anew, so addr_range and use_range fall back to their defaults after a
      // confirmed edit.
      entries.clear();
      for (auto* node = ranges->first; node; node = node->next) {
        const addr_mask& item = *node->data;
        ADDRESS_INFO e;
        e.addr = item.Addr;
        e.mask = item.Mask;
        if (item.DNS && *item.DNS) e.domain = item.DNS;
        e.text = address_display_form(item);
        entries.push_back(std::move(e));
      }
      changed = true;
    }
  }
  // Released after the result has been copied, since the returned list may belong to the dialog.
  // The local list, which the dialog was given by pointer, outlives this call.
  dialog->release();
  return changed;
}
