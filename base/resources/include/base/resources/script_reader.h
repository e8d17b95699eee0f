// Reader of the UTF-16 text files that resource scripts and "rc_macro.lst"
// share: sections opened by "<name>" and closed by a line "</name", lines of
// key '=' value.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

class script_reader {
 public:
  // Longest line and value taken, in characters.
  static constexpr size_t max_line = 1023;

  script_reader() = default;
  script_reader(const script_reader&) = delete;
  script_reader& operator=(const script_reader&) = delete;
  ~script_reader() { close(); }

  // Maps the file read-only: 0, or -1 when it cannot be opened, -2 when it
  // cannot be mapped, -3 when no view of it can be made.
  int open(const char* path);
  // Reads text already in memory (it must outlive the reader).
  void attach(std::u16string_view text);
  void close();

  // Finds the tag "<name>" at or after start (the start of the file when
  // none), makes it the current section and returns the position after it.
  std::optional<size_t> find_section(std::u16string_view name, std::optional<size_t> start = std::nullopt);
  // The next line of the current section; false at its closing line or at
  // the end of the file (a last line without CR or LF is not used).
  bool read_line(std::u16string& line);
  // Splits "key=value": false without '='. The value drops the markers '*'
  // then '~', runs quoted to the next unescaped quote or else to the first
  // blank, and turns the escapes \" \n \r \\ into their characters.
  static bool split_key_value(std::u16string_view line, std::u16string& key, std::u16string& value);

 private:
  HANDLE file_ = nullptr;
  HANDLE mapping_ = nullptr;
  const void* view_ = nullptr;
  DWORD file_size_ = 0;  // bytes
  std::u16string_view text_;
  std::u16string section_;
  size_t pos_ = 0;
};
