// The tokenizers' tables: well-known ports and protocols, and the lines of
// the machine's "hb_cmn.lst".
#include "token_table.h"

#include <cctype>
#include <fstream>
#include <limits>

#include "call_log.h"

namespace hb::host {
namespace {

// Builds the table for one kind of token and looks names and numbers up in both directions.
// for_kind adds the fixed entries first and then the accepted lines of the list file, so a fixed
// entry keeps its number and its name against later duplicates. add stores the entry once and puts
// its index into two maps, the one for names keyed in lower case. Lines that fail a check are
// skipped silently.
constexpr size_t kMaxLine = 1024;
constexpr size_t kMaxName = 63;
constexpr uint32_t kMaxNumber = 65535;

struct fixed {
  int kind;
  uint32_t number;
  const char* name;
};

constexpr fixed kFixed[] = {
    {1, 21, "ftp"},          {1, 25, "smtp"},   {1, 53, "domain"}, {1, 80, "http"},
    {1, 110, "pop3"},        {1, 143, "imap"},  {1, 443, "https"}, {2, 53, "domain"},
    {2, 67, "bootps"},       {2, 68, "bootpc"}, {2, 123, "ntp"},   {2, 137, "netbios-ns"},
    {2, 138, "netbios-dgm"}, {3, 1, "ICMP"},    {3, 2, "IGMP"},    {3, 6, "TCP"},
    {3, 17, "UDP"},          {3, 47, "GRE"},    {3, 50, "ESP"},    {3, 51, "AH"},
};

int kind_of_word(const std::string& word) {
  if (word == "tcp") return 1;
  if (word == "udp") return 2;
  if (word == "proto") return 3;
  return 0;
}

// "kind,number,name"; false for anything else.
bool parse_line(const std::string& line, int& kind, uint32_t& number, std::string& name) {
  size_t first = line.find(',');
  if (first == std::string::npos) return false;
  size_t second = line.find(',', first + 1);
  if (second == std::string::npos) return false;
  kind = kind_of_word(lower_ascii(line.substr(0, first)));
  std::string digits = line.substr(first + 1, second - first - 1);
  // A third comma would stay in the name and make acceptable_token_name refuse the line.
  name = line.substr(second + 1);
  if (!name.empty() && name.back() == '\r') name.pop_back();
  // Five digits at most keep the sum below 100000, so it cannot overflow; 70000 gets this far and
  // fails the range check at the end.
  if (kind == 0 || digits.empty() || digits.size() > 5) return false;
  number = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    number = number * 10 + static_cast<uint32_t>(c - '0');
  }
  return number >= 1 && number <= kMaxNumber && acceptable_token_name(name);
}

// Lines longer than kMaxLine are passed over whole.
void add_list_file(token_table& table, int kind) {
  std::ifstream file(root_file("hb_cmn.lst"));
  char buffer[kMaxLine + 1];
  // A line that overfills the buffer sets failbit but has a gcount above zero, which keeps the
  // loop going. At the end of the file, or with no file, gcount is zero and the loop ends.
  while (file.getline(buffer, sizeof buffer) || file.gcount() > 0) {
    if (file.fail() && !file.eof()) {
      // clear has to come first, because a failed stream extracts nothing. ignore then drops the
      // rest of the line, which would otherwise be read as a line of its own.
      file.clear();
      file.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      continue;
    }
    std::string line = buffer;
    int line_kind = 0;
    uint32_t number = 0;
    std::string name;
    if (parse_line(line, line_kind, number, name) && line_kind == kind)
      table.add(number, std::move(name));
  }
}

}  // namespace

std::string lower_ascii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// At least one letter is required, so a name cannot be confused with a number: "8181" is refused,
// "http-alt" passes.
bool acceptable_token_name(const std::string& name) {
  if (name.empty() || name.size() > kMaxName) return false;
  bool letter = false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u))
      letter = true;
    else if (!std::isdigit(u) && c != '-' && c != '_' && c != '.' && c != '+' && c != '/')
      return false;
  }
  return letter;
}

token_table token_table::for_kind(int kind) {
  token_table table;
  for (const auto& f : kFixed)
    if (f.kind == kind) table.add(f.number, f.name);
  if (kind >= 1 && kind <= 3) add_list_file(table, kind);
  return table;
}

void token_table::add(uint32_t number, std::string name) {
  size_t index = entries_.size();
  by_number_.emplace(number, index);  // the first entry of a number stays
  // emplace leaves an existing key alone. With 80 already "http", adding 80 as "web" makes "web"
  // find 80, while 80 is still named "http".
  by_name_.emplace(lower_ascii(name), index);
  entries_.push_back({number, std::move(name)});
}

// The pointer leads into the table's own entry, so it must not be kept beyond the table; null
// means no entry.
const std::string* token_table::name_of(uint32_t number) const {
  auto it = by_number_.find(number);
  return it == by_number_.end() ? nullptr : &entries_[it->second].name;
}

// The signed 64-bit result holds any uint32_t, so -1 cannot be mistaken for a number.
int64_t token_table::number_of(const std::string& name) const {
  auto it = by_name_.find(lower_ascii(name));
  return it == by_name_.end() ? -1 : static_cast<int64_t>(entries_[it->second].number);
}

}  // namespace hb::host
