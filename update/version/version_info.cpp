// Reading a file's version resource and its string values.
#include "update/version/version_info.h"

#include <cctype>
#include <cstdio>

#include <windows.h>

namespace {

// The file's name and extension, capitalised as a title.
std::string display_name_of(const char* path) {
  std::string name(path);
  size_t slash = name.find_last_of("\\/");
  // Either separator ends the folder part: "C:\APP\SETUP.EXE" becomes "Setup.exe".
  if (slash != std::string::npos) name.erase(0, slash + 1);
  for (size_t i = 0; i < name.size(); ++i) {
    // toupper and tolower need a value in the range of unsigned char; a plain char above 127 could
    // be negative.
    unsigned char c = static_cast<unsigned char>(name[i]);
    name[i] = static_cast<char>(i == 0 ? toupper(c) : tolower(c));
  }
  return name;
}

}  // namespace

VersionInfo::VersionInfo() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  load(path);
}

VersionInfo::VersionInfo(const char* path) { load(path); }

void VersionInfo::load(const char* path) {
  // Cleared before the first return, so that a failed load leaves no block and no key of the
  // previous file.
  block_.clear();
  language_key_.clear();
  display_name_ = display_name_of(path ? path : "");
  if (!path) return;
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (!size) return;
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoA(path, handle, size, block.data())) return;
  // Stored only after a successful read: a non-empty block_ is what the other methods take as
  // having a version resource.
  block_ = std::move(block);
  void* translation = nullptr;
  UINT length = 0;
  if (VerQueryValueA(block_.data(), "\\VarFileInfo\\Translation", &translation, &length) && length >= 4) {
    const auto* words = static_cast<const WORD*>(translation);
    char key[16];
    // Language and code page as eight hex digits, the name of the string block: 0x0409 and 0x04b0
    // give "040904b0".
    snprintf(key, sizeof key, "%04x%04x", words[0], words[1]);
    language_key_ = key;
  }
}

std::string VersionInfo::value(const char* name) const {
  if (block_.empty()) return "?";
  std::string sub = "\\StringFileInfo\\" + language_key_ + "\\" + name;
  void* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block_.data(), sub.c_str(), &text, &length) || !text) return "";
  const char* chars = static_cast<const char*>(text);
  // The length may count the NUL; the value ends at the first one either way.
  std::string result(chars, length);
  size_t end = result.find('\0');
  if (end != std::string::npos) result.resize(end);
  return result;
}

std::string VersionInfo::value_or_name(const char* name) const {
  return block_.empty() ? display_name_ : value(name);
}

std::string VersionInfo::FileDescription() const {
  std::string description = value("FileDescription");
  // A description of one character or none counts as missing, so the display name stands in for an
  // empty or single-blank value.
  return block_.empty() || description.size() <= 1 ? display_name_ : description;
}
