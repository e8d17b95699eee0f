// Parsing and writing port lists with a tokenizer's names.
#include "port_list.h"

#include <cctype>

#include "interfaces/hb_cmn.h"

namespace hb::host {
namespace {

// Converts port lists between text and packed ranges. parse_port_list strips blanks, cuts the text
// at commas and gives each piece to parse_item, which uses port_value for single values and for
// both ends of a range. One bad item makes the whole list fail. format_port_list goes the other
// way.
constexpr size_t kMaxDigits = 5;

// Blanks inside an item go as well, so "8 0" reads as 80.
std::string without_blanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

// A single value or a range "a-b"; the names of the table may hold "-"
// themselves, so each "-" is tried as the separator in turn.
std::optional<uint32_t> parse_item(const std::string& item, const token_table& table) {
  // The whole item is tried first, so a table name containing "-" wins over reading it as a range.
  int64_t single = port_value(item, table);
  if (single >= 0)
    return make_port_range(static_cast<uint32_t>(single), static_cast<uint32_t>(single));
  for (size_t dash = item.find('-'); dash != std::string::npos; dash = item.find('-', dash + 1)) {
    int64_t first = port_value(item.substr(0, dash), table);
    int64_t last = port_value(item.substr(dash + 1), table);
    if (first >= 0 && last >= 0) {
      // A reversed range such as "90-80" is refused at once, without trying later dashes.
      if (first > last) return std::nullopt;
      return make_port_range(static_cast<uint32_t>(first), static_cast<uint32_t>(last));
    }
  }
  return std::nullopt;
}

}  // namespace

int64_t port_value(const std::string& item, const token_table& table) {
  if (item.empty()) return -1;
  bool digits = true;
  for (char c : item) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (!digits) return table.number_of(item);
  // Leading zeros are allowed; the value must fit.
  size_t start = item.find_first_not_of('0');
  // Zeros alone are refused, and the digit limit keeps stoll from overflowing: "00080" leaves two
  // digits and gives 80, "65536" passes here but fails the range check below.
  if (start == std::string::npos || item.size() - start > kMaxDigits) return -1;
  int64_t value = std::stoll(item.substr(start));
  return value >= kFirstPort && value <= kLastPort ? value : -1;
}

std::optional<std::vector<uint32_t>> parse_port_list(const std::string& text,
                                                     const token_table& table) {
  std::string all = without_blanks(text);
  if (all.empty()) return std::nullopt;
  std::vector<uint32_t> ranges;
  size_t start = 0;
  for (;;) {
    size_t comma = all.find(',', start);
    auto range = parse_item(
        all.substr(start, comma == std::string::npos ? std::string::npos : comma - start), table);
    // An empty piece fails too, so "80,,90" and a trailing comma are refused.
    if (!range) return std::nullopt;
    ranges.push_back(*range);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ranges;
}

std::string format_port_list(const std::vector<uint32_t>& ranges, const token_table& table) {
  auto text_of = [&](uint32_t number) {
    const std::string* name = table.name_of(number);
    return name ? *name : std::to_string(number);
  };
  std::string out;
  for (uint32_t range : ranges) {
    if (!out.empty()) out += ", ";
    out += text_of(port_range_first(range));
    if (port_range_last(range) != port_range_first(range))
      out += "-" + text_of(port_range_last(range));
  }
  return out;
}

}  // namespace hb::host
