// hbreg: shows, sets and deletes registry keys and values in a machine root,
// and registers modules as an installer does.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <windows.h>

namespace {

enum exit_code { ok = 0, not_found = 1, usage_error = 2, failure = 3 };

const char kUsage[] =
    "usage: hbreg [--root DIR | --root=DIR] COMMAND ARGS...\n"
    "  show KEY                     the key, its values and every key below it\n"
    "  query KEY [NAME]             one value's data (no NAME: the default value)\n"
    "  create KEY                   the key and any missing keys above it\n"
    "  set KEY NAME TYPE [DATA...]  writes a value (NAME \"\" is the default value);\n"
    "                               TYPE sz, expand_sz, multi_sz (one DATA per string),\n"
    "                               dword, qword (decimal or 0x hex; -N wraps, -1 is all\n"
    "                               bits set), binary (hex bytes)\n"
    "  delete KEY [NAME]            a value, or without NAME the key and all below it\n"
    "  register MODULE              registers a module's classes as an installer does\n"
    "                               (its DllRegisterServer: hb_log.dll's snap-in)\n"
    "  unregister MODULE            removes them again (DllUnregisterServer)\n"
    "KEY is ROOT\\path with ROOT one of HKLM, HKCU, HKCR, HKU (or their long names).\n"
    "The root is HARBELT_ROOT unless --root names one (an existing folder).\n"
    "Exit codes: 0 done, 1 key or value not found, 2 usage error, 3 other failure.\n";

int usage() {
  std::fputs(kUsage, stderr);
  return usage_error;
}

struct key_name {
  HKEY root = nullptr;
  std::string root_name;
  std::string path;
};

bool parse_key(const std::string& text, key_name& out) {
  struct root_alias {
    const char* short_name;
    const char* long_name;
    HKEY key;
  } roots[] = {
      {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
      {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
      {"HKU", "HKEY_USERS", HKEY_USERS},
  };
  size_t slash = text.find('\\');
  std::string head = text.substr(0, slash);
  for (const root_alias& r : roots) {
    if (strcasecmp(head.c_str(), r.short_name) == 0 || strcasecmp(head.c_str(), r.long_name) == 0) {
      out.root = r.key;
      out.root_name = r.long_name;
      out.path = slash == std::string::npos ? "" : text.substr(slash + 1);
      return true;
    }
  }
  return false;
}

// The system's text for an error code, on one line.
std::string error_text(LSTATUS rc) {
  char text[512] = {};
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(rc), 0, text,
                     sizeof text, nullptr) == 0)
    return "error " + std::to_string(rc);
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

int fail(LSTATUS rc, const std::string& what) {
  if (rc == ERROR_FILE_NOT_FOUND) {
    std::fprintf(stderr, "hbreg: %s: not found\n", what.c_str());
    return not_found;
  }
  std::fprintf(stderr, "hbreg: %s: %s\n", what.c_str(), error_text(rc).c_str());
  return failure;
}

const char* type_name(DWORD type) {
  switch (type) {
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_DWORD: return "REG_DWORD";
    case REG_QWORD: return "REG_QWORD";
    case REG_BINARY: return "REG_BINARY";
    case REG_NONE: return "REG_NONE";
    default: return "REG_UNKNOWN";
  }
}

// multi_sz strings joined by `sep`; a string value up to its first NUL.
std::string format_data(DWORD type, const std::string& data, const char* multi_sep) {
  char num[64];
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      return data.substr(0, data.find('\0'));
    case REG_MULTI_SZ: {
      std::string out;
      size_t start = 0;
      while (start < data.size() && data[start] != '\0') {
        size_t end = data.find('\0', start);
        if (end == std::string::npos) end = data.size();
        if (!out.empty()) out += multi_sep;
        out += data.substr(start, end - start);
        start = end + 1;
      }
      return out;
    }
    case REG_DWORD:
      if (data.size() == 4) {
        DWORD v;
        std::memcpy(&v, data.data(), 4);
        std::snprintf(num, sizeof num, "%u", v);
        return num;
      }
      break;
    case REG_QWORD:
      if (data.size() == 8) {
        ULONGLONG v;
        std::memcpy(&v, data.data(), 8);
        std::snprintf(num, sizeof num, "%llu", static_cast<unsigned long long>(v));
        return num;
      }
      break;
  }
  std::string out;
  for (unsigned char c : data) {
    std::snprintf(num, sizeof num, "%s%02x", out.empty() ? "" : " ", c);
    out += num;
  }
  return out;
}

int show(HKEY key, const std::string& full_name) {
  std::printf("%s\n", full_name.c_str());
  for (DWORD i = 0;; ++i) {
    char name[16384];
    DWORD cch = sizeof name, type = 0, size = 0;
    LSTATUS rc = RegEnumValueA(key, i, name, &cch, nullptr, &type, nullptr, &size);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return fail(rc, full_name);
    std::string data(size, '\0');
    cch = sizeof name;
    rc = RegEnumValueA(key, i, name, &cch, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    if (rc != ERROR_SUCCESS) return fail(rc, full_name);
    data.resize(size);
    std::printf("    %s    %s    %s\n", cch ? name : "(Default)", type_name(type),
                format_data(type, data, "\\0").c_str());
  }
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD cch = sizeof name;
    LSTATUS rc = RegEnumKeyExA(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return fail(rc, full_name);
    HKEY sub = nullptr;
    rc = RegOpenKeyExA(key, name, 0, KEY_READ, &sub);
    if (rc != ERROR_SUCCESS) return fail(rc, full_name + "\\" + name);
    int code = show(sub, full_name + "\\" + name);
    RegCloseKey(sub);
    if (code != ok) return code;
  }
  return ok;
}

LSTATUS delete_tree(HKEY parent, const std::string& name) {
  HKEY key = nullptr;
  LSTATUS rc = RegOpenKeyExA(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key);
  if (rc != ERROR_SUCCESS) return rc;
  for (;;) {
    char sub[256];
    DWORD cch = sizeof sub;
    rc = RegEnumKeyExA(key, 0, sub, &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc == ERROR_SUCCESS) rc = delete_tree(key, sub);
    if (rc != ERROR_SUCCESS) {
      RegCloseKey(key);
      return rc;
    }
  }
  RegCloseKey(key);
  return RegDeleteKeyA(parent, name.c_str());
}

// A number in decimal or 0x hex up to max; a negative one (decimal) wraps
// into the type as a signed value would, so dword -1 is 0xFFFFFFFF.
bool parse_number(const char* text, ULONGLONG max, ULONGLONG& out) {
  errno = 0;
  char* end = nullptr;
  if (text[0] == '-') {
    const long long v = std::strtoll(text, &end, 10);
    const long long lowest = max == 0xffffffffull ? -0x80000000ll : LLONG_MIN;
    if (errno || !text[1] || *end || v < lowest) return false;
    out = static_cast<ULONGLONG>(v) & max;
    return true;
  }
  unsigned long long v = std::strtoull(text, &end, 0);
  if (errno || !*text || *end || v > max) return false;
  out = v;
  return true;
}

bool known_type(const std::string& t) {
  return t == "sz" || t == "expand_sz" || t == "multi_sz" || t == "dword" || t == "qword" || t == "binary";
}

bool encode(const std::string& type_text, char** data, int count, DWORD& type, std::string& bytes) {
  if (type_text == "sz" || type_text == "expand_sz") {
    if (count != 1) return false;
    type = type_text == "sz" ? REG_SZ : REG_EXPAND_SZ;
    bytes.assign(data[0], std::strlen(data[0]) + 1);
  } else if (type_text == "multi_sz") {
    type = REG_MULTI_SZ;
    bytes.clear();
    for (int i = 0; i < count; ++i) bytes.append(data[i], std::strlen(data[i]) + 1);
    bytes.push_back('\0');
  } else if (type_text == "dword" || type_text == "qword") {
    bool is_dword = type_text == "dword";
    ULONGLONG v = 0;
    if (count != 1 || !parse_number(data[0], is_dword ? 0xffffffffull : ~0ull, v)) return false;
    type = is_dword ? REG_DWORD : REG_QWORD;
    if (is_dword) {
      DWORD d = DWORD(v);
      bytes.assign(reinterpret_cast<const char*>(&d), 4);
    } else {
      bytes.assign(reinterpret_cast<const char*>(&v), 8);
    }
  } else if (type_text == "binary") {
    type = REG_BINARY;
    std::string hex;
    for (int i = 0; i < count; ++i) hex += data[i];
    if (hex.size() % 2) return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
      ULONGLONG b = 0;
      std::string pair = "0x" + hex.substr(i, 2);
      if (!std::isxdigit(static_cast<unsigned char>(hex[i])) || !parse_number(pair.c_str(), 0xff, b))
        return false;
      bytes.push_back(char(b));
    }
  } else {
    return false;
  }
  return true;
}

// Loads the module (a relative path from the working folder) and calls its
// registration export, as the platform's registration program does.
int register_module(const std::string& file, bool add) {
  const char* entry_name = add ? "DllRegisterServer" : "DllUnregisterServer";
  char full[PATH_MAX];
  if (!::realpath(file.c_str(), full)) {
    std::fprintf(stderr, "hbreg: %s: %s\n", file.c_str(), std::strerror(errno));
    return errno == ENOENT ? not_found : failure;
  }
  HMODULE module = LoadLibraryA(full);
  if (!module) {
    std::fprintf(stderr, "hbreg: %s: not a module that loads here\n", file.c_str());
    return failure;
  }
  auto entry = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module, entry_name)));
  HRESULT hr = entry ? entry() : E_FAIL;
  FreeLibrary(module);
  if (!entry) {
    std::fprintf(stderr, "hbreg: %s exports no %s: it registers nothing itself%s\n", file.c_str(), entry_name,
                 add ? " (the logon handler is installed by registry values: README.md tells which)" : "");
    return failure;
  }
  if (FAILED(hr)) {
    std::fprintf(stderr, "hbreg: %s: %s failed (0x%08X)\n", file.c_str(), entry_name, unsigned(hr));
    return failure;
  }
  return ok;
}

int run(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string command = argv[0];
  if ((command == "register" || command == "unregister") && argc == 2)
    return register_module(argv[1], command == "register");
  key_name key;
  if (!parse_key(argv[1], key)) {
    std::fprintf(stderr, "hbreg: %s: not a key (it begins with HKLM, HKCU, HKCR or HKU)\n", argv[1]);
    return usage_error;
  }
  std::string full = key.root_name + (key.path.empty() ? "" : "\\" + key.path);

  if (command == "show" && argc == 2) {
    HKEY k = nullptr;
    LSTATUS rc = RegOpenKeyExA(key.root, key.path.c_str(), 0, KEY_READ, &k);
    if (rc != ERROR_SUCCESS) return fail(rc, full);
    int code = show(k, full);
    RegCloseKey(k);
    return code;
  }
  if (command == "query" && (argc == 2 || argc == 3)) {
    const char* name = argc == 3 ? argv[2] : "";
    HKEY k = nullptr;
    LSTATUS rc = RegOpenKeyExA(key.root, key.path.c_str(), 0, KEY_READ, &k);
    if (rc != ERROR_SUCCESS) return fail(rc, full);
    DWORD type = 0, size = 0;
    rc = RegQueryValueExA(k, name, nullptr, &type, nullptr, &size);
    std::string data(size, '\0');
    if (rc == ERROR_SUCCESS)
      rc = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS) return fail(rc, full + " " + (*name ? name : "(Default)"));
    data.resize(size);
    std::printf("%s\n", format_data(type, data, "\n").c_str());
    return ok;
  }
  if (command == "create" && argc == 2) {
    HKEY k = nullptr;
    LSTATUS rc = RegCreateKeyExA(key.root, key.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    if (rc != ERROR_SUCCESS) return fail(rc, full);
    RegCloseKey(k);
    return ok;
  }
  if (command == "set" && argc >= 4) {
    DWORD type = 0;
    std::string bytes;
    if (!known_type(argv[3])) {
      std::fprintf(stderr, "hbreg: %s: not a type (sz, expand_sz, multi_sz, dword, qword or binary)\n", argv[3]);
      return usage_error;
    }
    if (!encode(argv[3], argv + 4, argc - 4, type, bytes)) {
      std::fprintf(stderr, "hbreg: the data does not fit the type %s\n", argv[3]);
      return usage_error;
    }
    HKEY k = nullptr;
    LSTATUS rc = RegCreateKeyExA(key.root, key.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    if (rc == ERROR_SUCCESS)
      rc = RegSetValueExA(k, argv[2], 0, type, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
    if (k) RegCloseKey(k);
    return rc == ERROR_SUCCESS ? ok : fail(rc, full);
  }
  if (command == "delete" && (argc == 2 || argc == 3)) {
    if (argc == 3) {
      HKEY k = nullptr;
      LSTATUS rc = RegOpenKeyExA(key.root, key.path.c_str(), 0, KEY_ALL_ACCESS, &k);
      if (rc == ERROR_SUCCESS) rc = RegDeleteValueA(k, argv[2]);
      if (k) RegCloseKey(k);
      return rc == ERROR_SUCCESS ? ok : fail(rc, full + " " + argv[2]);
    }
    size_t last = key.path.rfind('\\');
    if (key.path.empty()) {
      std::fprintf(stderr, "hbreg: a root key cannot be deleted\n");
      return usage_error;
    }
    std::string parent_path = last == std::string::npos ? "" : key.path.substr(0, last);
    std::string leaf = last == std::string::npos ? key.path : key.path.substr(last + 1);
    HKEY parent = nullptr;
    LSTATUS rc = RegOpenKeyExA(key.root, parent_path.c_str(), 0, KEY_ALL_ACCESS, &parent);
    if (rc == ERROR_SUCCESS) rc = delete_tree(parent, leaf);
    if (parent) RegCloseKey(parent);
    return rc == ERROR_SUCCESS ? ok : fail(rc, full);
  }
  return usage();
}

// --root names a machine root that exists: a mistyped one would otherwise
// become a new, empty machine without a word.
bool use_root(const char* folder) {
  struct stat st {};
  const char* why = nullptr;
  if (!*folder)
    why = "no folder named";
  else if (::stat(folder, &st) != 0)
    why = errno == ENOENT ? "no such folder" : std::strerror(errno);
  else if (!S_ISDIR(st.st_mode))
    why = "not a folder";
  if (why) {
    std::fprintf(stderr, "hbreg: --root %s: %s\n", folder, why);
    return false;
  }
  // Before any registry call: the layer reads the root once.
  ::setenv("HARBELT_ROOT", folder, 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return ok;
  }
  if (argc > 1 && std::strncmp(argv[1], "--root=", 7) == 0) {
    if (!use_root(argv[1] + 7)) return usage_error;
    first = 2;
  } else if (argc > 1 && std::strcmp(argv[1], "--root") == 0) {
    if (argc < 3) return usage();
    if (!use_root(argv[2])) return usage_error;
    first = 3;
  }
  if (first < argc && argv[first][0] == '-') {
    std::fprintf(stderr, "hbreg: unknown option '%s' (hbreg --help lists the commands)\n", argv[first]);
    return usage_error;
  }
  return run(argc - first, argv + first);
}
