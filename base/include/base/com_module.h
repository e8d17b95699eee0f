// The deliverable's COM server: its object map (one entry per class), the
// live-object and lock counts that decide unloading, the class factory, the
// logic of the four COM exports and the registry keys of classes and
// management-console snap-ins.
#pragma once

#include <memory>
#include <string>

#include <windows.h>

#include "base/com_unknown.h"

// Makes a new object of a class, with the count 1, or null.
using com_creator = com_unknown* (*)();

class com_module : public com_unknown {
 public:
  struct entry {
    com_creator creator;
    CLSID clsid;
    std::string progid;
    std::unique_ptr<entry> next;
  };

  // Becomes the process's module (get_com_module).
  com_module();
  ~com_module() override;
  COM_UNKNOWN_FORWARD

  bool init(HINSTANCE instance);
  // Frees the object map, uninitialises OLE, clears the instance.
  void term();
  void add_object(com_creator creator, REFCLSID clsid, const char* progid);
  const entry* find_object(REFCLSID clsid) const;
  com_unknown* create_object(REFCLSID clsid) const;
  bool register_all() const;
  bool unregister_all() const;
  // objects: the live-object count, else the lock count. Nothing without a
  // module.
  static void lock(bool objects);
  static void unlock(bool objects);
  HINSTANCE get_instance() const { return instance_; }
  // The module's full file name, computed once.
  const char* get_module_path() const;

  LONG live_objects() const { return objects_; }
  LONG locks() const { return locks_; }
  const entry* first_entry() const { return map_.get(); }

 private:
  HINSTANCE instance_ = nullptr;
  std::unique_ptr<entry> map_;  // newest first
  LONG objects_ = 0;
  LONG locks_ = 0;
};

com_module* get_com_module();
// The module's folder with its trailing separator, computed once; null
// without a module or when the path has no separator.
const char* get_module_folder();
// A wide copy from CoTaskMemAlloc, for interfaces whose caller frees it.
LPOLESTR ansi_to_wide_cotask(const char* text);

// The class factory of one class of the map.
class class_factory : public com_unknown, public IClassFactory2 {
 public:
  explicit class_factory(REFCLSID clsid) : clsid_(clsid) {}
  COM_UNKNOWN_FORWARD
  IUnknown* find_interface(REFIID iid) override;

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;
  HRESULT STDMETHODCALLTYPE GetLicInfo(LICINFO* info) override;
  HRESULT STDMETHODCALLTYPE RequestLicKey(DWORD reserved, BSTR* key) override;
  HRESULT STDMETHODCALLTYPE CreateInstanceLic(IUnknown* outer, IUnknown* reserved, REFIID iid, BSTR key,
                                              void** out) override;

 private:
  CLSID clsid_;
};

// The four COM exports; a deliverable's own exports call these (see
// COM_SERVER_EXPORTS). A hook is the deliverable's own (un)registration.
using com_registration_hook = HRESULT (*)();
HRESULT com_can_unload_now();
HRESULT com_get_class_object(REFCLSID clsid, REFIID iid, void** out);
HRESULT com_register_server(com_registration_hook hook);
HRESULT com_unregister_server(com_registration_hook hook);

#define COM_SERVER_EXPORTS(register_hook, unregister_hook)                                              \
  HB_EXPORT HRESULT DllCanUnloadNow() { return com_can_unload_now(); }                                  \
  HB_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {                          \
    return com_get_class_object(clsid, iid, out);                                                       \
  }                                                                                                     \
  HB_EXPORT HRESULT DllRegisterServer() { return com_register_server(register_hook); }                  \
  HB_EXPORT HRESULT DllUnregisterServer() { return com_unregister_server(unregister_hook); }

// Registry keys (REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS; values REG_SZ).
// Creates key or key\subkey under root and sets the value when data is
// given (a null name is the default value); true when both succeeded.
bool set_class_key_value(const char* key, const char* subkey, const char* name, const char* data, HKEY root);
bool register_com_class(HINSTANCE instance, REFCLSID clsid, const char* progid, const char* description);
// Keys that are already gone count as removed.
bool unregister_com_class(REFCLSID clsid, const char* progid);
bool set_snapin_key_value(const char* class_text, const char* subkey, const char* name, const char* data);
// Writes every key it can; true whatever the steps returned.
bool register_snapin(REFCLSID clsid, const char* name, REFCLSID about, DWORD node_types);
bool unregister_snapin(REFCLSID clsid);
// Deletes a key with all its subkeys; the platform's error code.
LONG delete_key_tree(HKEY parent, const char* name);
// The class identifier in registry form, with braces.
std::string clsid_text(REFCLSID clsid);
