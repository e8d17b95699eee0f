// The adapter list a machine root may hold ("adapters.lst"), for tests and
// machines whose adapters are given rather than found.
#include <arpa/inet.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "core/path.h"
#include "core/root.h"
#include "iphlpapi/adapter_list.h"

namespace hb::iphlp {
namespace {

constexpr uint32_t kEthernet = 6;
constexpr uint32_t kLoopback = 24;
constexpr size_t kMaxHardware = 8;

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool dotted_v4(const std::string& text) {
  in_addr a{};
  return ::inet_pton(AF_INET, text.c_str(), &a) == 1;
}

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, '|')) fields.push_back(trimmed(field));
  return fields;
}

bool parse_hardware(const std::string& text, std::vector<uint8_t>& out) {
  std::istringstream in(text);
  std::string byte;
  while (std::getline(in, byte, '-')) {
    if (byte.empty() || byte.size() > 2 || out.size() == kMaxHardware) return false;
    for (char c : byte)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
  }
  return true;
}

bool parse_addresses(const std::string& text, std::vector<ip_entry>& out) {
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) {
    size_t slash = pair.find('/');
    ip_entry e{pair.substr(0, slash), slash == std::string::npos ? "0.0.0.0" : pair.substr(slash + 1)};
    if (!dotted_v4(e.address) || !dotted_v4(e.mask)) return false;
    out.push_back(e);
  }
  return !out.empty();
}

}  // namespace

bool parse_adapter_line(const std::string& line, adapter& out) {
  std::string text = trimmed(line.substr(0, line.find('#')));
  if (text.empty()) return false;
  auto f = fields_of(text);
  f.resize(5);
  adapter a;
  a.name = f[0];
  a.description = f[1];
  if (a.name.empty() || !parse_hardware(f[2], a.hardware) || !parse_addresses(f[3], a.addresses)) return false;
  if (!f[4].empty() && !dotted_v4(f[4])) return false;
  a.gateway = f[4];
  a.type = a.addresses.front().address.rfind("127.", 0) == 0 ? kLoopback : kEthernet;
  out = std::move(a);
  return true;
}

bool adapters_from_root(std::vector<adapter>& out) {
  std::ifstream file(resolve_case(root_dir() + "/adapters.lst"));
  if (!file) return false;
  std::string line;
  while (std::getline(file, line)) {
    adapter a;
    if (!parse_adapter_line(line, a)) continue;
    a.index = static_cast<uint32_t>(out.size() + 1);
    out.push_back(std::move(a));
  }
  return true;
}

}  // namespace hb::iphlp
