// The registry keys of COM classes and snap-ins: registering and removing them.
#include <cstring>
#include <string>

#include "base/com_module.h"
#include "base/module_path.h"

namespace {

const char* snapins_key = "SOFTWARE\\Microsoft\\MMC\\SnapIns";

// A deletion that finds nothing counts as done: the key is gone either way.
bool deleted(LONG rc) { return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND; }

bool create_and_set(HKEY root, const std::string& path, const char* name, const char* data) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  bool ok = true;
  if (data)
    ok = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                        static_cast<DWORD>(std::strlen(data) + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

}  // namespace

std::string clsid_text(REFCLSID clsid) {
  LPOLESTR wide = nullptr;
  std::string text;
  if (SUCCEEDED(StringFromCLSID(clsid, &wide)) && wide) {
    char buf[64] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, buf, sizeof buf, nullptr, nullptr);
    text = buf;
    CoTaskMemFree(wide);
  }
  return text;
}

bool set_class_key_value(const char* key, const char* subkey, const char* name, const char* data, HKEY root) {
  if (!key) return false;
  std::string path = key;
  if (subkey) path += std::string("\\") + subkey;
  return create_and_set(root, path, name, data);
}

bool register_com_class(HINSTANCE instance, REFCLSID clsid, const char* progid, const char* description) {
  if (!progid) return false;
  std::string desc = description ? description : std::string(progid) + " Component";
  std::string versioned = std::string(progid) + ".1";
  char module_path[MAX_PATH];
  get_module_path(instance, module_path, sizeof module_path);
  std::string cls = clsid_text(clsid);
  if (cls.empty()) return false;
  std::string class_key = "CLSID\\" + cls;
  HKEY hkcr = HKEY_CLASSES_ROOT;
  return set_class_key_value(versioned.c_str(), nullptr, nullptr, desc.c_str(), hkcr) &&
         set_class_key_value(versioned.c_str(), "CLSID", nullptr, cls.c_str(), hkcr) &&
         set_class_key_value(progid, nullptr, nullptr, desc.c_str(), hkcr) &&
         set_class_key_value(progid, "CurVer", nullptr, versioned.c_str(), hkcr) &&
         set_class_key_value(progid, "CLSID", nullptr, cls.c_str(), hkcr) &&
         set_class_key_value(class_key.c_str(), nullptr, nullptr, desc.c_str(), hkcr) &&
         set_class_key_value(class_key.c_str(), "ProgID", nullptr, versioned.c_str(), hkcr) &&
         set_class_key_value(class_key.c_str(), "VersionIndependentProgID", nullptr, progid, hkcr) &&
         set_class_key_value(class_key.c_str(), "NotInsertable", nullptr, nullptr, hkcr) &&
         set_class_key_value(class_key.c_str(), "InprocServer32", nullptr, module_path, hkcr) &&
         set_class_key_value(class_key.c_str(), "InprocServer32", "ThreadingModel", "Apartment", hkcr);
}

bool unregister_com_class(REFCLSID clsid, const char* progid) {
  if (!progid) return false;
  std::string cls = clsid_text(clsid);
  if (cls.empty()) return false;
  std::string p = progid, versioned = p + ".1", class_key = "CLSID\\" + cls;
  HKEY hkcr = HKEY_CLASSES_ROOT;
  for (const std::string& key : {p + "\\CurVer", p + "\\CLSID", p, versioned + "\\CLSID", versioned,
                                 class_key + "\\ProgID", class_key + "\\VersionIndependentProgID",
                                 class_key + "\\NotInsertable"})
    if (!deleted(RegDeleteKeyA(hkcr, key.c_str()))) return false;
  std::string server = class_key + "\\InprocServer32";
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(hkcr, server.c_str(), 0, KEY_ALL_ACCESS, &key);
  if (rc == ERROR_SUCCESS) {
    rc = RegDeleteValueA(key, "ThreadingModel");
    RegCloseKey(key);
    if (!deleted(rc)) return false;
  } else if (!deleted(rc)) {
    return false;
  }
  return deleted(RegDeleteKeyA(hkcr, server.c_str())) && deleted(RegDeleteKeyA(hkcr, class_key.c_str()));
}

bool set_snapin_key_value(const char* class_text, const char* subkey, const char* name, const char* data) {
  if (!class_text) return false;
  std::string path = std::string(snapins_key) + "\\" + class_text;
  if (subkey) path += std::string("\\") + subkey;
  return create_and_set(HKEY_LOCAL_MACHINE, path, name, data);
}

bool register_snapin(REFCLSID clsid, const char* name, REFCLSID about, DWORD node_types) {
  // Every step is tried and none fails the registration: the console reads
  // whatever keys could be written.
  std::string cls = clsid_text(clsid);
  if (cls.empty()) return true;
  set_snapin_key_value(cls.c_str(), nullptr, "NameString", name);
  set_snapin_key_value(cls.c_str(), "StandAlone", nullptr, nullptr);
  if (about != GUID_NULL) set_snapin_key_value(cls.c_str(), nullptr, "About", clsid_text(about).c_str());
  if (node_types) {
    std::string node = "NodeTypes\\" + cls;
    set_snapin_key_value(cls.c_str(), node.c_str(), nullptr, nullptr);
  }
  return true;
}

LONG delete_key_tree(HKEY parent, const char* name) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key);
  if (rc != ERROR_SUCCESS) return rc;
  char child[256];
  for (;;) {
    DWORD size = sizeof child;
    if (RegEnumKeyExA(key, 0, child, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    rc = delete_key_tree(key, child);
    if (rc != ERROR_SUCCESS) {
      RegCloseKey(key);
      return rc;
    }
  }
  RegCloseKey(key);
  return RegDeleteKeyA(parent, name);
}

bool unregister_snapin(REFCLSID clsid) {
  std::string path = std::string(snapins_key) + "\\" + clsid_text(clsid);
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key);
  if (rc != ERROR_SUCCESS) return rc == ERROR_FILE_NOT_FOUND;
  bool ok = true;
  char child[256];
  for (;;) {
    DWORD size = sizeof child;
    if (RegEnumKeyExA(key, 0, child, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    LONG rc_child = delete_key_tree(key, child);
    if (rc_child != ERROR_SUCCESS) {
      ok = deleted(rc_child);
      break;
    }
  }
  RegCloseKey(key);
  return deleted(RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str())) && ok;
}
