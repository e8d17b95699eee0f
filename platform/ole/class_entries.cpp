// A registered class's user type names and status bits (OleRegGetUserType,
// OleRegGetMiscStatus) and the key readers they share with the verb list.
#include "ole/class_entries.h"

#include <cstdlib>
#include <cstring>

#include "core/utf.h"

namespace hb::ole {

// Looks up what a class registered under its CLSID key and turns it into the answers of two OLE
// calls. Both calls first check that the class key exists, then build a subkey path, read its
// default value as text and fall back to a more general key when the specific one gives nothing.
// User type names go out as task memory, while status bits are parsed from decimal text. No state
// is kept between calls, so each one reads the registry afresh.
std::string class_key_path(REFCLSID clsid, const std::string& sub) {
  // A braced GUID is 38 characters long, and the 39th place is for the terminator.
  OLECHAR wide[39];
  StringFromGUID2(clsid, wide, 39);
  std::string path = "CLSID\\" + hb::narrow(wide);
  if (!sub.empty()) path += "\\" + sub;
  return path;
}

bool class_registered(REFCLSID clsid) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, class_key_path(clsid).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

std::optional<std::string> default_value(const std::string& key_path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key_path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0, size = 0;
  // The first query passes no buffer and only learns the size, so that the second can fill a
  // string of exactly that length.
  LSTATUS rc = RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size);
  std::string value(size, '\0');
  if (rc == ERROR_SUCCESS && size)
    rc = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  // The registry's size normally counts the terminator: "12" is stored as 3 bytes, and strlen cuts
  // the string back to 2. Data stored without a terminator still stops at the one std::string
  // keeps after its end.
  value.resize(std::min<size_t>(size, std::strlen(value.c_str())));
  return value;
}

LPOLESTR task_copy(const std::string& text) {
  std::u16string wide = hb::widen(text);
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
  if (copy) std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
  return copy;
}

}  // namespace hb::ole

HRESULT WINAPI OleRegGetUserType(REFCLSID clsid, DWORD dwFormOfType, LPOLESTR* pszUserType) {
  using namespace hb::ole;
  if (!pszUserType) return E_INVALIDARG;
  *pszUserType = nullptr;
  if (!class_registered(clsid)) return REGDB_E_CLASSNOTREG;
  // Form 2, for example, reads the key CLSID\{...}\AuxUserType\2.
  auto name = default_value(class_key_path(clsid, "AuxUserType\\" + std::to_string(dwFormOfType)));
  if (!name || name->empty()) name = default_value(class_key_path(clsid));  // the full type name
  if (!name || name->empty()) return REGDB_E_READREGDB;
  *pszUserType = task_copy(*name);
  return *pszUserType ? S_OK : E_OUTOFMEMORY;
}

HRESULT WINAPI OleRegGetMiscStatus(REFCLSID clsid, DWORD dwAspect, DWORD* pdwStatus) {
  using namespace hb::ole;
  if (!pdwStatus) return E_INVALIDARG;
  *pdwStatus = 0;
  if (!class_registered(clsid)) return REGDB_E_CLASSNOTREG;
  auto bits = default_value(class_key_path(clsid, "MiscStatus\\" + std::to_string(dwAspect)));
  // Only a missing aspect key falls back to the general one. An aspect key with empty text is kept
  // and parses as 0.
  if (!bits) bits = default_value(class_key_path(clsid, "MiscStatus"));
  if (!bits) return S_OK;  // no status bits registered: none set
  *pdwStatus = DWORD(std::strtoul(bits->c_str(), nullptr, 10));
  return S_OK;
}
