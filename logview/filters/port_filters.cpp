// The port and protocol filters: tokenizers, conditions, value texts and hb_cmn's dialogs.
#include "filters/port_filters.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/trace_log.h"
#include "module/hb_cmn_library.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

// Builds the conditions, display texts and saved settings of port and protocol columns, and edits
// them in hb_cmn's dialogs. The port filter keeps its ports as text and parses them when a
// condition or dialog needs ranges, while the protocol filter keeps a list of numbers. The port
// filter asks for the protocol through its site each time, so its tokenizer, its value text and
// whether it has values follow the current answer. Tokenizers, range lists and dialogs are counted
// objects that are released after use.
constexpr uint32_t kSignedPorts = 32768;  // ports from here are stored negative by some writers

// Looks up a creation function by its exported name. Null comes back both when the library is
// absent and when the export is, but only the missing export is traced here; callers test the
// result before calling it.
template <class Fn>
Fn cmn_export(const char* name) {
  HMODULE cmn = get_hb_cmn_instance();
  if (!cmn) return nullptr;
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(cmn, name)));
  if (!fn) trace_log::write(nullptr, "[-] %s: can't get creation function", name);
  return fn;
}

bool is_port_protocol(int protocol) {
  return protocol == ip_protocol::tcp || protocol == ip_protocol::udp;
}

// The ranges a port text names; null for a text the tokenizer refuses or
// one too long to be a port list.
cmn_range_list* parse_ports(cmn_tokenizer* tokenizer, const char* text) {
  if (std::string(text).size() > port_filter::max_ports_text) return nullptr;
  cmn_range_list* ranges = nullptr;
  // On success the caller takes over the range list and must release it, as build_sql and edit do.
  if (!tokenizer->parse(&ranges, text, 0, 0)) return nullptr;
  return ranges;
}

// One range's condition. Ports are stored unsigned by some writers and as
// signed 16-bit numbers by others: a port from 32768 up is matched in both
// forms.
void append_port_range(std::string& out, const char* c, uint32_t lo, uint32_t hi) {
  char text[512];
  // Subtracting 65536 gives the signed 16-bit form. Port 80 gives "c=80"; port 40000 gives
  // "(c=40000 or c=-25536)". For 30000 to 40000 the signed part starts at 32768, the first port
  // with a negative form, giving "((c>=30000 and c<=40000) or (c>=-32768 and c<=-25536))".
  if (lo == hi && lo < kSignedPorts)
    std::snprintf(text, sizeof text, "%s=%u", c, lo);
  else if (lo == hi)
    std::snprintf(text, sizeof text, "(%s=%u or %s=%d)", c, lo, c, static_cast<int>(lo) - 65536);
  else if (hi < kSignedPorts)
    std::snprintf(text, sizeof text, "(%s>=%u and %s<=%u)", c, lo, c, hi);
  else
    std::snprintf(text, sizeof text, "((%s>=%u and %s<=%u) or (%s>=%d and %s<=%d))", c, lo, c, hi,
                  c, static_cast<int>(std::max(lo, kSignedPorts)) - 65536, c,
                  static_cast<int>(hi) - 65536);
  out += text;
}

std::string port_name(cmn_tokenizer* tokenizer, uint32_t port) {
  char name[250] = {};
  tokenizer->name(port, name, sizeof name);
  name[sizeof name - 1] = '\0';
  // A port for which the tokenizer leaves the buffer empty is shown by its number.
  return *name ? std::string(name) : std::to_string(port);
}

}  // namespace

port_filter::port_filter(filter_field_info* owner) : base_filter(owner) {
  ports.assign("");
  tcp_tokenizer = open_tokenizer(tokenizer_kind::tcp_ports);
  udp_tokenizer = open_tokenizer(tokenizer_kind::udp_ports);
}

port_filter::~port_filter() {
  if (tcp_tokenizer) tcp_tokenizer->release();
  if (udp_tokenizer) udp_tokenizer->release();
}

int port_filter::protocol() {
  return site ? site->notify(rule_notify::ask_protocol, 0, 0) : -1;
}

bool port_filter::has_values() {
  return is_port_protocol(protocol()) && !ports.empty();
}

int port_filter::notify(int code, intptr_t a, intptr_t b) {
  if (code != rule_notify::protocol_changed) return -1;
  // Losing TCP or UDP suspends the filter whatever its state was. When one returns, only a
  // suspended filter changes, and it goes to off rather than on, so its condition does not come
  // back by itself.
  if (!is_port_protocol(protocol()))
    set_enabled(rule_state::suspended);
  else if (is_enabled() == rule_state::suspended)
    set_enabled(rule_state::off);
  return 1;
}

_string port_filter::get_value_text() {
  // The protocol is tested before the ports, so stored ports stay hidden behind this prompt until
  // TCP or UDP is chosen.
  if (!is_port_protocol(protocol())) return load_string_resource(IDS_CHOOSE_PROTOCOL_FIRST);
  if (ports.empty()) return _string(undefined_text.c_str());
  return _string(ports.c_str());
}

bool port_filter::load_values(const property_bag& bag) {
  // The text is taken as stored and parsed only later; a bag without the item clears the ports.
  ports = bag.get_string("Ports", "");
  return true;
}

bool port_filter::save_values(property_bag& bag) {
  bag.put_string("Ports", ports.c_str());
  return true;
}

_string port_filter::build_sql() {
  const int p = protocol();
  cmn_tokenizer* tokenizer = nullptr;
  if (p == ip_protocol::tcp) tokenizer = tcp_tokenizer;
  if (p == ip_protocol::udp && tcp_tokenizer) tokenizer = udp_tokenizer;
  if (!tokenizer) return _string("");
  cmn_range_list* ranges = parse_ports(tokenizer, ports.c_str());
  // A text that cannot be parsed yields an empty condition, just as a missing protocol or
  // tokenizer does.
  if (!ranges) return _string("");
  const char* c = column_name();
  std::string out;
  for (int32_t i = 0; i < ranges->count; ++i) {
    if (i) out += " or ";
    append_port_range(out, c, port_range_first(ranges->ranges[i]),
                      port_range_last(ranges->ranges[i]));
  }
  ranges->release();
  return _string(out.c_str());
}

// The dialog's ranges are written back in full with the tokenizer's names;
// a list longer than a port text may be keeps the ports as they were.
bool port_filter::edit(HWND parent, int line) {
  const int p = protocol();
  if (!is_port_protocol(p) || !field) return false;
  const _string format = load_string_resource(IDS_PORT_FILTER_TITLE);
  std::vector<char> title(format.length() + field->get_caption().length() + 1);
  std::snprintf(title.data(), title.size(), format.c_str(), field->get_caption().c_str());
  // The dialog gets a tokenizer opened for this call, separate from the two members, so each way
  // out from here on has to release it.
  cmn_tokenizer* tokenizer =
      open_tokenizer(p == ip_protocol::tcp ? tokenizer_kind::tcp_ports : tokenizer_kind::udp_ports);
  if (!tokenizer) return false;
  cmn_range_list* parsed = nullptr;
  // Empty ports skip the parser and leave parsed null, so the dialog opens without ranges. A
  // non-empty text that the parser refuses ends the edit before any dialog appears.
  if (!ports.empty() && !(parsed = parse_ports(tokenizer, ports.c_str()))) {
    tokenizer->release();
    return false;
  }
  auto create = cmn_export<create_port_dlg_fn>("create_port_dlg");
  cmn_port_dialog* dialog = create ? create() : nullptr;
  bool changed = false;
  if (dialog) {
    dialog->set_input(parsed, tokenizer);
    dialog->set_title(title.data());
    cmn_range_list* result = dialog->run(parent) ? dialog->result() : nullptr;
    if (result) {
      // Single ports and ranges are joined with commas: 80 and 20 to 25, when the tokenizer has no
      // names for them, become "80, 20-25". The result is read before the dialog is released.
      std::string text;
      for (int32_t i = 0; i < result->count; ++i) {
        const uint32_t lo = port_range_first(result->ranges[i]);
        const uint32_t hi = port_range_last(result->ranges[i]);
        if (i) text += ", ";
        text += port_name(tokenizer, lo);
        if (hi != lo) text += "-" + port_name(tokenizer, hi);
      }
      changed = text.size() <= max_ports_text;
      if (changed) ports.assign(text.c_str());
    }
    dialog->release();
  }
  if (parsed) parsed->release();
  tokenizer->release();
  return changed;
}

protocol_filter::protocol_filter(filter_field_info* owner)
    : base_filter(owner), protocols(new _cloneable_list_t<uint16_t>) {
  tokenizer = open_tokenizer(tokenizer_kind::ip_protocols, 1);
}

protocol_filter::~protocol_filter() {
  if (tokenizer) tokenizer->release();
  protocols->release();
}

int protocol_filter::notify(int code, intptr_t a, intptr_t b) {
  // Only a filter that is on answers, so switching it off has the same effect for the port filter
  // as choosing no protocol.
  if (code != rule_notify::ask_protocol || is_enabled() != rule_state::on) return -1;
  // List order decides when both are chosen: 1, 17, 6 answers 17.
  for (auto* node = protocols->first; node; node = node->next)
    if (is_port_protocol(node->data)) return node->data;
  return -1;
}

_string protocol_filter::get_value_text() {
  if (!protocols->count || !tokenizer) return _string(undefined_text.c_str());
  std::string out;
  for (auto* node = protocols->first; node; node = node->next) {
    if (node != protocols->first) out += ", ";
    // The number is the fallback text. The tokenizer's entries are searched first, and its name
    // replaces the number only when an entry carries that number.
    std::string name = std::to_string(node->data);
    for (cmn_token_entry entry = tokenizer->first(); entry; entry = tokenizer->next(entry)) {
      if (tokenizer->number(entry) != node->data) continue;
      char text[250] = {};
      tokenizer->name(node->data, text, sizeof text);
      text[sizeof text - 1] = '\0';
      name = text;
      break;
    }
    out += name;
  }
  return _string(out.c_str());
}

bool protocol_filter::load_values(const property_bag& bag) {
  tcp = bag.get_bool("TCP", false);
  udp = bag.get_bool("UDP", false);
  icmp = bag.get_bool("ICMP", false);
  other = bag.get_bool("Other", false);
  // Clearing first keeps a second load from adding to the earlier list.
  protocols->clear();
  for (int i = 0;; ++i) {
    const int32_t number = bag.get_int(("Prot" + std::to_string(i)).c_str(), -1);
    if (number == -1) break;
    protocols->add(static_cast<uint16_t>(number));
  }
  // The flags are appended after the numbered items: Prot0=17 with TCP set loads as 17, 6.
  // save_values puts only Prot items, so the flags come out as numbers at the next save.
  if (tcp) protocols->add(ip_protocol::tcp);
  if (udp) protocols->add(ip_protocol::udp);
  if (icmp) protocols->add(ip_protocol::icmp);
  return true;
}

bool protocol_filter::save_values(property_bag& bag) {
  int i = 0;
  for (auto* node = protocols->first; node; node = node->next)
    bag.put_int(("Prot" + std::to_string(i++)).c_str(), node->data);
  return true;
}

_string protocol_filter::build_sql() {
  std::string out;
  for (auto* node = protocols->first; node; node = node->next) {
    // With 6 and 17 chosen on a column c this gives "c=6 or c=17".
    if (!out.empty()) out += " or ";
    out.append(column_name()).append("=").append(std::to_string(node->data));
  }
  return _string(out.c_str());
}

bool protocol_filter::edit(HWND parent, int line) {
  auto create = cmn_export<create_proto_dlg_fn>("create_proto_dlg");
  cmn_protocol_dialog* dialog = create ? create() : nullptr;
  if (!dialog) return false;
  dialog->set_title(load_string_resource(IDS_PROTOCOL_FILTER).c_str());
  dialog->set_input(protocols);
  _cloneable_list_t<uint16_t>* result = dialog->run(parent) ? dialog->result() : nullptr;
  // A confirmed dialog without a result changes nothing.
  if (result && result != protocols) {
    protocols->clear();
    for (auto* node = result->first; node; node = node->next) protocols->add(node->data);
    // The site is told only after the copy is complete, so whoever reads the filter in response
    // sees the new list.
    if (site) site->notify(rule_notify::values_changed, 0, 0);
  }
  dialog->release();
  return result != nullptr;
}
