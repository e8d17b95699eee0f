// The names a tokenizer knows: a fixed table per kind, then the lines of
// "hb_cmn.lst" in the machine root ("tcp|udp|proto,number,name").
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hb::host {

struct token {
  uint32_t number;
  std::string name;
};

class token_table {
 public:
  // The entries of a tokenizer kind (1 TCP, 2 UDP, 3 protocols; any other
  // kind has none).
  static token_table for_kind(int kind);

  const std::vector<token>& entries() const { return entries_; }
  // The first entry's name for the number, or null.
  const std::string* name_of(uint32_t number) const;
  // The number of the first entry with the name, compared without case; -1.
  int64_t number_of(const std::string& name) const;

  void add(uint32_t number, std::string name);

 private:
  std::vector<token> entries_;
  std::map<uint32_t, size_t> by_number_;   // first entry of each number
  std::map<std::string, size_t> by_name_;  // lower-case name -> first entry
};

// Whether a list file name fits: letters, digits and "-_.+/", not digits only.
bool acceptable_token_name(const std::string& name);
std::string lower_ascii(std::string text);

}  // namespace hb::host
