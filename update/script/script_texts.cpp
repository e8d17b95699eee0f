// The script host's string loading and text conversions.
#include "update/script/script_texts.h"

#include <afxwin.h>

// Loads strings from the module's table and converts text between the system code page and UTF-16,
// with make_bstr building on widen. Null, empty or unconvertible text comes back empty.
std::string load_text(UINT id) {
  CString text;
  text.LoadString(id);
  return std::string(static_cast<LPCTSTR>(text));
}

std::string narrow(const char16_t* text) {
  if (!text || !*text) return {};
  int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The size counts the terminator, since -1 was passed as the length: "ab" gives 3 and is cut to
  // 2 below.
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<size_t>(size) - 1);
  return out;
}

std::u16string widen(const char* text) {
  if (!text || !*text) return {};
  int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (size <= 1) return {};
  std::u16string out(static_cast<size_t>(size), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), size);
  out.resize(static_cast<size_t>(size) - 1);
  return out;
}

BSTR make_bstr(const std::string& text) { return SysAllocString(widen(text.c_str()).c_str()); }
