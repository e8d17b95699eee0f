// The help program's reading of its command line and of the help file an
// address names.
#include "help_address.h"

#include <cctype>

#include <windows.h>

#include "interfaces/help_program.h"

namespace hb::host {
namespace {

std::string trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Compares only the tail of text, ignoring case. The length test comes first because text.size() -
// end.size() is unsigned and would wrap for a shorter text.
bool ends_with_nocase(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) !=
        std::tolower(static_cast<unsigned char>(end[i])))
      return false;
  return true;
}

}  // namespace

std::optional<std::string> help_address_of(const std::string& command_line) {
  std::string line = trimmed(command_line);
  if (!ends_with_nocase(line, help_show_switch)) return std::nullopt;
  // sizeof counts the switch's terminating NUL, hence the minus one.
  std::string address = trimmed(line.substr(0, line.size() - (sizeof help_show_switch - 1)));
  // The program's own name may lead, quoted when its path is.
  const bool quoted = !address.empty() && address[0] == '"';
  // For a quoted first word, end is the closing quote; otherwise it is the first space, or npos
  // when the address is one word.
  const size_t end = quoted ? address.find('"', 1) : address.find(' ');
  std::string first = quoted ? address.substr(1, end == std::string::npos ? end : end - 1) : address.substr(0, end);
  size_t slash = first.find_last_of("/\\");
  std::string name = first.substr(slash == std::string::npos ? 0 : slash + 1);
  // The name must match exactly, in lower case, with more text behind it. For "C:\a b\docopen.exe"
  // x.chm::/t.htm in quotes as shown, first is the path without its quotes, name is docopen.exe,
  // and the extra 1 skips the closing quote, leaving x.chm::/t.htm.
  if (end != std::string::npos && (name == "docopen" || name == "docopen.exe"))
    address = trimmed(address.substr(end + (quoted ? 1 : 0)));
  if (address.empty()) return std::nullopt;
  return address;
}

bool help_file_found(const std::string& address) {
  // An address without "::" gives npos here, so the whole of it is taken as the file.
  std::string file = address.substr(0, address.find("::"));
  DWORD attributes = GetFileAttributesA(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace hb::host
