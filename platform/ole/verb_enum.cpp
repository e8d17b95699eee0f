// A registered class's verbs (OleRegEnumVerbs): the subkeys of its "Verb"
// key, named by verb number, each valued "name,menu flags,verb attributes",
// handed out in the order of their numbers.
#include <algorithm>
#include <cstdlib>

#include "ole/class_entries.h"
#include "ole/com_object.h"

namespace hb::ole {
namespace {

// The enumerator owns the names it keeps; each caller's copy is its own
// task-memory text, freed by the caller.
void copy_verb(const OLEVERB& from, OLEVERB& to) {
  to = from;
  if (from.lpszVerbName) {
    size_t n = 0;
    while (from.lpszVerbName[n]) ++n;
    to.lpszVerbName = static_cast<LPOLESTR>(CoTaskMemAlloc((n + 1) * sizeof(OLECHAR)));
    if (to.lpszVerbName) std::copy(from.lpszVerbName, from.lpszVerbName + n + 1, to.lpszVerbName);
  }
}
void drop_verb(OLEVERB& verb) { CoTaskMemFree(verb.lpszVerbName); }
using verb_enum = list_enum<IEnumOLEVERB, OLEVERB, IID_IEnumOLEVERB, copy_verb, drop_verb>;

// A whole decimal number, sign allowed; nothing else.
bool parse_number(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return end && *end == '\0';
}

// "name,menu flags,verb attributes"; the name may itself hold no comma.
bool parse_verb(LONG number, const std::string& text, OLEVERB& verb) {
  size_t first = text.find(',');
  size_t second = first == std::string::npos ? first : text.find(',', first + 1);
  if (second == std::string::npos) return false;
  long flags = 0, attribs = 0;
  if (!parse_number(text.substr(first + 1, second - first - 1), flags) ||
      !parse_number(text.substr(second + 1), attribs))
    return false;
  verb.lVerb = number;
  verb.fuFlags = DWORD(flags);
  verb.grfAttribs = DWORD(attribs);
  verb.lpszVerbName = task_copy(text.substr(0, first));
  return verb.lpszVerbName != nullptr;
}

std::vector<std::string> subkey_names(HKEY key) {
  std::vector<std::string> names;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  return names;
}

}  // namespace
}  // namespace hb::ole

HRESULT WINAPI OleRegEnumVerbs(REFCLSID clsid, IEnumOLEVERB** ppenum) {
  using namespace hb::ole;
  if (!ppenum) return E_INVALIDARG;
  *ppenum = nullptr;
  if (!class_registered(clsid)) return REGDB_E_CLASSNOTREG;
  HKEY key = nullptr;
  std::string verbs_path = class_key_path(clsid, "Verb");
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, verbs_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return OLEOBJ_E_NOREGVERBS;
  std::vector<std::string> names = subkey_names(key);
  RegCloseKey(key);

  auto items = std::make_shared<verb_enum::list>();
  for (const std::string& name : names) {
    long number = 0;
    auto text = default_value(verbs_path + "\\" + name);
    OLEVERB verb{};
    if (!parse_number(name, number) || !text || !parse_verb(LONG(number), *text, verb)) continue;  // malformed
    items->items.push_back(verb);
  }
  if (items->items.empty()) return OLEOBJ_E_NOREGVERBS;
  std::sort(items->items.begin(), items->items.end(),
            [](const OLEVERB& a, const OLEVERB& b) { return a.lVerb < b.lVerb; });
  *ppenum = new verb_enum(std::move(items));
  return S_OK;
}
