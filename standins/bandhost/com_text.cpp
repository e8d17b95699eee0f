// Texts of the browser stand-in's COM calls: conversions and the forms the
// call log writes.
#include "com_text.h"

namespace hb::host {

std::string narrow_text(const OLECHAR* text, int length) {
  if (!text) return {};
  if (length < 0) length = lstrlenW(text);
  if (length == 0) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

std::u16string wide_text(const std::string& text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(size > 0 ? size : 0), u'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

BSTR make_bstr(const std::string& text) {
  std::u16string wide = wide_text(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string braced(REFGUID id) {
  OLECHAR text[39] = {};
  StringFromGUID2(id, text, 39);
  return narrow_text(text);
}

bool parse_braced(const std::string& text, GUID* id) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  std::u16string wide = wide_text(text);
  return SUCCEEDED(CLSIDFromString(wide.c_str(), id));
}

std::string variant_text(const VARIANT* v) {
  if (!v) return "none";
  while (v && v->vt == (VT_VARIANT | VT_BYREF)) v = v->pvarVal;
  if (!v) return "none";
  switch (v->vt) {
    case VT_EMPTY:
      return "empty";
    case VT_BSTR:
      return narrow_text(v->bstrVal, static_cast<int>(SysStringLen(v->bstrVal)));
    case VT_BSTR | VT_BYREF:
      return v->pbstrVal ? narrow_text(*v->pbstrVal, static_cast<int>(SysStringLen(*v->pbstrVal))) : "none";
    case VT_I4:
      return std::to_string(v->lVal);
    case VT_I4 | VT_BYREF:
      return v->plVal ? std::to_string(*v->plVal) : "none";
    case VT_I2:
      return std::to_string(v->iVal);
    case VT_BOOL:
      return v->boolVal ? "true" : "false";
    default:
      return "vt " + std::to_string(v->vt);
  }
}

}  // namespace hb::host
