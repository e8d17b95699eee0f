// The value forms of an update description's blocks: keys found by their
// first occurrence inside one block, numbers, texts, times, flags and id
// lists. Used by the description reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

// The text right after the first "<key>=" inside the block (to the block's
// end); none when the block does not hold it.
std::optional<std::string_view> find_key(std::string_view block, const char* key);

// One block with the places of its "=" signs found once: each key's first
// occurrence is then looked up without scanning the block again. The same
// answers as find_key.
class qus_block {
 public:
  explicit qus_block(std::string_view block);
  std::optional<std::string_view> find(const char* key) const;

 private:
  static constexpr size_t kPlaces = 32;
  std::string_view block_;
  size_t equals_[kPlaces];
  size_t count_ = 0;
  // More signs than places: keys not among them are searched plainly.
  bool more_ = false;
};

// Hexadecimal when the second character is "x" or "X" (from the third),
// else decimal; false when the value does not begin with a number.
bool read_number(std::string_view value, uint32_t* out);
// A signed decimal number.
bool read_decimal(std::string_view value, int32_t* out);
// A quoted text up to the next quote (false without one), else the text up
// to the line's end.
bool read_text(std::string_view value, std::string* out);
// "day.month.year hour:minute" as a UTC file time, seconds 0.
bool read_time(std::string_view value, FILETIME* out);
// True for a first character "1", "T", "Y", "t" or "y".
bool read_flag(std::string_view value);
// Numbers separated by line ends, commas and blanks, up to the first token
// that is not a number.
std::vector<uint32_t> read_id_list(std::string_view value);
