// The system object's registry methods over key texts that name their root
// in brackets: "[HKEY_LOCAL_MACHINE]\path" or "[HKEY_CURRENT_USER]\path".
#include <cstdlib>
#include <string>
#include <vector>

#include "update/core/error_list.h"
#include "update/script/system/inst_system.h"

namespace {

// Reads, writes, lists and deletes registry keys and values for a script. A key text is split by
// split_key into a root and a path; script_key opens it and holds the handle for one call, so
// nothing stays open between calls. RegDeleteKey goes around script_key and walks the tree with
// delete_tree, since opening through script_key would first create a missing key.
constexpr size_t kMaxBinText = 199;
// The two limits fit together: 199 characters hold at most 100 one-digit numbers with 99
// separators between them.
constexpr size_t kMaxBinValues = 100;

// The root and the subkey path of a key text; false for any other root.
bool split_key(const std::string& text, HKEY& root, std::string& path) {
  // "[HKEY_CURRENT_USER]\Software\A" gives the path "Software\A". Without a backslash the whole
  // text is the root's name and the path is empty. The names must match exactly, including case.
  const size_t cut = text.find('\\');
  const std::string name = text.substr(0, cut);
  path = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  if (name == "[HKEY_LOCAL_MACHINE]") {
    root = HKEY_LOCAL_MACHINE;
  } else if (name == "[HKEY_CURRENT_USER]") {
    root = HKEY_CURRENT_USER;
  } else {
    return false;
  }
  return true;
}

// The key opened, else created with its missing parents; closes itself.
class script_key {
 public:
  explicit script_key(const std::string& text) {
    HKEY root = nullptr;
    std::string path;
    if (!split_key(text, root, path)) return;
    // Full access is asked for even when the caller just reads, so a key the process may not write
    // to ends up as not opened.
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key_) == ERROR_SUCCESS) return;
    // A failed open leaves no handle to close; null is also what operator bool takes for failure.
    key_ = nullptr;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS)
      key_ = nullptr;
  }
  ~script_key() {
    if (key_) RegCloseKey(key_);
  }
  script_key(const script_key&) = delete;
  script_key& operator=(const script_key&) = delete;
  explicit operator bool() const { return key_ != nullptr; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Hexadecimal numbers between blanks and commas, one byte each (its low
// 8 bits); false when the text or the count is too long.
bool parse_bytes(const std::string& text, std::vector<BYTE>& bytes) {
  if (text.size() > kMaxBinText) return false;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == ',' || text[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = text.find_first_of(" ,\t", i);
    if (end == std::string::npos) end = text.size();
    if (bytes.size() == kMaxBinValues) return false;
    const std::string token = text.substr(i, end - i);
    // "1F, 2 1ff" gives the bytes 1F, 02 and FF, the last from 1FF with its high bits cut off. A
    // token that does not start as a hexadecimal number gives 0.
    bytes.push_back(static_cast<BYTE>(std::strtoul(token.c_str(), nullptr, 16) & 0xFF));
    i = end;
  }
  return true;
}

// Subkeys first, each asked for as the first one again; a subkey that stays
// would be found for ever, so it ends the delete.
bool delete_tree(HKEY parent, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
  bool whole = true;
  std::string previous;
  for (;;) {
    // Key names have at most 255 characters, so with the terminator they fit.
    char name[256];
    DWORD size = sizeof name;
    // Index 0 is asked for each time because a deleted subkey moves the rest down: with A and B, A
    // goes first and B is then at 0. Counting up would skip B.
    if (RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    if (name == previous || !delete_tree(key, name)) {
      whole = false;
      break;
    }
    previous = name;
  }
  RegCloseKey(key);
  // RegDeleteKeyA refuses a key that still has subkeys, so this comes after the loop and is left
  // out when one stayed. Subkeys deleted before the failure are not restored.
  return whole && RegDeleteKeyA(parent, path.c_str()) == ERROR_SUCCESS;
}

}  // namespace

bool inst_system::RegKeyExist(const std::string& key) {
  return static_cast<bool>(script_key(key));
}

int32_t inst_system::RegGetValueDWord(const std::string& key, const std::string& name) {
  script_key opened(key);
  if (!opened) return 0;
  // A value longer than four bytes makes the query fail, which gives 0 like a missing value. The
  // starting 0 fills the high bytes of a shorter one.
  DWORD value = 0, type = 0, size = sizeof value;
  if (RegQueryValueExA(opened.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                       &size) != ERROR_SUCCESS)
    return 0;
  return static_cast<int32_t>(value);
}

std::string inst_system::RegGetValueString(const std::string& key, const std::string& name) {
  script_key opened(key);
  if (!opened) {
    report("[RegGetValueString] fault %d/%08x %s, %s", 1, 0u, key.c_str(), name.c_str());
    return {};
  }
  char buffer[255] = {};
  // One byte is held back for a terminator, as stored text need not end with one. Data over 254
  // bytes makes the query fail and gives the empty text.
  DWORD type = 0, size = sizeof buffer - 1;
  const LSTATUS rc = RegQueryValueExA(opened.get(), name.c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(buffer), &size);
  if (rc != ERROR_SUCCESS) {
    report("[RegGetValueString] fault %d/%08x %s, %s", 2, static_cast<unsigned>(rc), key.c_str(),
           name.c_str());
    return {};
  }
  buffer[size < sizeof buffer ? size : sizeof buffer - 1] = '\0';
  return buffer;
}

bool inst_system::RegSetValueDWord(const std::string& key, const std::string& name, int32_t value) {
  script_key opened(key);
  if (!opened) return false;
  const DWORD data = static_cast<DWORD>(value);
  RegSetValueExA(opened.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                 sizeof data);
  return true;
}

bool inst_system::RegSetValueString(const std::string& key, const std::string& name,
                                    const std::string& value) {
  script_key opened(key);
  if (!opened) return false;
  // A null name addresses the key's default value. The size includes the terminator, which belongs
  // to REG_SZ data.
  RegSetValueExA(opened.get(), name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  return true;
}

bool inst_system::RegSetValueBin(const std::string& key, const std::string& name,
                                 const std::string& bytes) {
  std::vector<BYTE> data;
  // The text is parsed before the key is opened, so a refused text does not create the key. An
  // empty text is accepted and gives a value without data.
  if (!parse_bytes(bytes, data)) return false;
  script_key opened(key);
  if (!opened) return false;
  RegSetValueExA(opened.get(), name.c_str(), 0, REG_BINARY, data.data(),
                 static_cast<DWORD>(data.size()));
  return true;
}

bool inst_system::RegDeleteValue(const std::string& key, const std::string& name) {
  script_key opened(key);
  if (!opened) return false;
  RegDeleteValueA(opened.get(), name.c_str());
  return true;
}

bool inst_system::RegDeleteKey(const std::string& key) {
  HKEY root = nullptr;
  std::string path;
  // An empty path would make delete_tree work on the root itself, so a bare root is refused.
  if (!split_key(key, root, path) || path.empty()) return false;
  return delete_tree(root, path);
}

bool inst_system::RegEnumValues(const std::string& key, int32_t index, std::string& name,
                                int32_t& type) {
  script_key opened(key);
  // A script counts the index up from 0 until the answer is false. A negative index would turn
  // into a huge one in the cast to DWORD.
  if (!opened || index < 0) return false;
  char buffer[255];
  DWORD size = sizeof buffer, value_type = 0;
  if (RegEnumValueA(opened.get(), static_cast<DWORD>(index), buffer, &size, nullptr, &value_type,
                    nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  name.assign(buffer, size);
  type = static_cast<int32_t>(value_type);
  return true;
}

bool inst_system::RegEnumKeys(const std::string& key, int32_t index, std::string& name) {
  script_key opened(key);
  if (!opened || index < 0) return false;
  char buffer[256];
  DWORD size = sizeof buffer;
  if (RegEnumKeyExA(opened.get(), static_cast<DWORD>(index), buffer, &size, nullptr, nullptr,
                    nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  // The size now holds the name's length without the terminator.
  name.assign(buffer, size);
  return true;
}
