// The entries a new machine's registry comes with: the system's VBScript
// engine, registered as the in-process server "vbscript.dll", and the
// shell's link class, served by "shell32.dll".
#include <string>

#include "registry/registry_state.h"
#include "win/registry.h"

namespace hb::reg {
namespace {

key& child(key& parent, const std::string& name) {
  auto& slot = parent.subkeys[fold(name)];
  if (!slot) {
    slot = std::make_unique<key>();
    slot->name = name;
    slot->last_write = filetime_now();
  }
  return *slot;
}

key& path(key& root, std::initializer_list<const char*> names) {
  key* k = &root;
  for (const char* n : names) k = &child(*k, n);
  return *k;
}

void set_text(key& k, const std::string& name, const std::string& text) {
  k.values.push_back(value{name, REG_SZ, text + '\0'});
}

void add_shell_link(key& root) {
  key& cls = path(root, {"Software", "Classes", "CLSID", "{00021401-0000-0000-C000-000000000046}"});
  set_text(cls, "", "Shortcut");
  key& server = path(cls, {"InprocServer32"});
  set_text(server, "", "shell32.dll");
  set_text(server, "ThreadingModel", "Apartment");
}

}  // namespace

std::unique_ptr<key> machine_defaults() {
  auto root = std::make_unique<key>();
  const std::string clsid = "{B54F3741-5B07-11CF-A4B0-00AA004A55E8}";
  key& progid = path(*root, {"Software", "Classes", "VBScript"});
  set_text(progid, "", "VB Script Language");
  set_text(path(progid, {"CLSID"}), "", clsid);
  key& cls = path(*root, {"Software", "Classes", "CLSID", clsid.c_str()});
  set_text(cls, "", "VB Script Language");
  set_text(path(cls, {"ProgID"}), "", "VBScript");
  // A bare name: the layer finds it beside itself, in the installation folder.
  key& server = path(cls, {"InprocServer32"});
  set_text(server, "", "vbscript.dll");
  set_text(server, "ThreadingModel", "Both");
  add_shell_link(*root);
  return root;
}

}  // namespace hb::reg
