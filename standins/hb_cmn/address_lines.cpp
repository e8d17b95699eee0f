// Address lines of the address dialog and the items' storage form.
#include "address_lines.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace hb::host {
namespace {

// Turns address lines into items and back, and keeps a list of items in a rule storage. A line is
// an optional name, a dotted address and an optional mask after a slash; in the storage each item
// is a section of its own named "Addr". Parsing is strict and reports failure with an empty
// optional, while reading from the storage is lenient and leaves a missing value at its default.
constexpr size_t kMaxName = 255;
constexpr unsigned kMaxDns = 1024;

std::optional<octets> parse_dotted(const std::string& text) {
  octets out{};
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    size_t digits = 0;
    unsigned value = 0;
    // Up to four digits are read, one more than allowed, so that "1234" is refused by its digit
    // count. The value cannot overflow at that length.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && digits < 4) {
      value = value * 10 + static_cast<unsigned>(text[at++] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
    out[static_cast<size_t>(i)] = static_cast<uint8_t>(value);
    if (i < 3) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
  }
  if (at != text.size()) return std::nullopt;
  return out;
}

std::string dotted(const octets& o) {
  // Four numbers of three digits, three dots and the closing zero make exactly 16.
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", o[0], o[1], o[2], o[3]);
  return text;
}

bool readable_name(const std::string& name) {
  if (name.empty() || name.size() > kMaxName) return false;
  for (char c : name)
    if (std::iscntrl(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::optional<address_item> parse_address_line(const std::string& line) {
  std::istringstream words(line);
  std::vector<std::string> parts;
  for (std::string w; words >> w;) parts.push_back(w);
  // One word is an address alone and two are a name and an address, so a name cannot contain
  // blanks.
  if (parts.empty() || parts.size() > 2) return std::nullopt;
  address_item item;
  if (parts.size() == 2) {
    if (!readable_name(parts[0])) return std::nullopt;
    item.dns = parts[0];
  }
  const std::string& where = parts.back();
  size_t slash = where.find('/');
  // Without a slash, substr takes the whole word, and the mask keeps the item's default. With a
  // slash but nothing after it, the empty mask is refused.
  auto addr = parse_dotted(where.substr(0, slash));
  if (!addr) return std::nullopt;
  item.addr = *addr;
  if (slash != std::string::npos) {
    auto mask = parse_dotted(where.substr(slash + 1));
    if (!mask) return std::nullopt;
    item.mask = *mask;
    item.show_mask = true;
  }
  return item;
}

std::string format_address_line(const address_item& item) {
  std::string line = item.dns.empty() ? std::string() : item.dns + " ";
  line += dotted(item.addr);
  // A mask other than all ones is written even when it is not marked as shown, so the text does
  // not lose it. Parsing that line again marks it as shown.
  if (item.show_mask || item.mask != octets{255, 255, 255, 255}) line += "/" + dotted(item.mask);
  return line;
}

std::vector<address_item> read_address_items(rule_storage& storage, rule_storage::section section) {
  std::vector<address_item> items;
  // The enumeration starts at -1. A position of 0 after an item ends the loop once that item has
  // been taken.
  rule_storage::cursor position = -1;
  rule_storage::section child = nullptr;
  while (
      storage.open_section("Addr", section, &child, storage_flag::enumerate_sections, &position)) {
    address_item item;
    // A section without this value counts as showing its mask.
    uint8_t show = 1;
    storage.get_value("Addr", child, item.addr.data(), 4, nullptr, storage_flag::read_value,
                      nullptr);
    storage.get_value("Mask", child, item.mask.data(), 4, nullptr, storage_flag::read_value,
                      nullptr);
    storage.get_value("ShowMask", child, &show, 1, nullptr, storage_flag::read_value, nullptr);
    item.show_mask = show != 0;
    unsigned length = 0;
    // The first call asks only for the length and the second reads at most kMaxDns bytes. A length
    // of 0 leaves the name empty.
    if (storage.get_value("DNS", child, nullptr, 0, &length, storage_flag::read_value, nullptr) &&
        length > 0) {
      std::string dns(std::min(length, kMaxDns), '\0');
      storage.get_value("DNS", child, dns.data(), static_cast<unsigned>(dns.size()), nullptr,
                        storage_flag::read_value, nullptr);
      item.dns = dns.c_str();  // up to its terminating zero
    }
    storage.close_section(child);
    items.push_back(std::move(item));
    if (position == 0) break;
  }
  return items;
}

void write_address_items(rule_storage& storage, rule_storage::section section,
                         const std::vector<address_item>& items) {
  // The old content goes first; otherwise the new sections would be added to it and removed
  // addresses would come back on the next read.
  storage.delete_section(section, storage_delete::everything);
  for (const auto& item : items) {
    rule_storage::section child = nullptr;
    if (!storage.open_section("Addr", section, &child, storage_flag::add_section, nullptr))
      continue;
    uint8_t show = item.show_mask ? 1 : 0;
    storage.set_value("Addr", child, item.addr.data(), 4, storage_flag::write_value);
    storage.set_value("Mask", child, item.mask.data(), 4, storage_flag::write_value);
    storage.set_value("ShowMask", child, &show, 1, storage_flag::write_value);
    // The stored length includes the closing zero, so "mail" takes 5 bytes. An empty name is
    // stored with length 0, which the reader takes as no name.
    storage.set_value("DNS", child, item.dns.empty() ? nullptr : item.dns.c_str(),
                      item.dns.empty() ? 0 : static_cast<unsigned>(item.dns.size() + 1),
                      storage_flag::write_value);
    storage.close_section(child);
  }
}

}  // namespace hb::host
