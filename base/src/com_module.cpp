#include "base/com_module.h"

#include <cstring>

#include <hb_platform_ext.h>

#include "base/string.h"

namespace {

com_module* process_com_module = nullptr;

}  // namespace

com_module* get_com_module() { return process_com_module; }

com_module::com_module() { process_com_module = this; }

com_module::~com_module() {
  if (process_com_module == this) process_com_module = nullptr;
}

bool com_module::init(HINSTANCE instance) {
  instance_ = instance;
  OleInitialize(nullptr);
  return true;
}

void com_module::term() {
  // Free the chain iteratively: a long map must not recurse.
  while (map_) map_ = std::move(map_->next);
  OleUninitialize();
  instance_ = nullptr;
}

void com_module::add_object(com_creator creator, REFCLSID clsid, const char* progid) {
  auto fresh = std::make_unique<entry>(entry{creator, clsid, progid ? progid : "", nullptr});
  fresh->next = std::move(map_);
  map_ = std::move(fresh);
}

const com_module::entry* com_module::find_object(REFCLSID clsid) const {
  for (const entry* e = map_.get(); e; e = e->next.get())
    if (std::memcmp(&e->clsid, &clsid, sizeof(CLSID)) == 0) return e;
  return nullptr;
}

com_unknown* com_module::create_object(REFCLSID clsid) const {
  const entry* e = find_object(clsid);
  return e && e->creator ? e->creator() : nullptr;
}

bool com_module::register_all() const {
  for (const entry* e = map_.get(); e; e = e->next.get())
    if (!register_com_class(instance_, e->clsid, e->progid.c_str(), nullptr)) return false;
  return true;
}

bool com_module::unregister_all() const {
  for (const entry* e = map_.get(); e; e = e->next.get())
    if (!unregister_com_class(e->clsid, e->progid.c_str())) return false;
  return true;
}

void com_module::lock(bool objects) {
  if (com_module* m = get_com_module()) InterlockedIncrement(objects ? &m->objects_ : &m->locks_);
}

void com_module::unlock(bool objects) {
  if (com_module* m = get_com_module()) InterlockedDecrement(objects ? &m->objects_ : &m->locks_);
}

const char* com_module::get_module_path() const {
  static char path[MAX_PATH];
  static bool filled = false;
  if (!filled) {
    GetModuleFileNameA(instance_, path, sizeof path);
    filled = true;
  }
  return path;
}

const char* get_module_folder() {
  static char folder[MAX_PATH];
  static bool filled = false;
  if (filled) return folder[0] ? folder : nullptr;
  com_module* m = get_com_module();
  if (!m) return nullptr;
  snprintf_z(folder, sizeof folder, "%s", m->get_module_path());
  char* sep = HbPathLastSeparator(folder);
  if (sep) sep[1] = '\0';
  else folder[0] = '\0';
  filled = true;
  return folder[0] ? folder : nullptr;
}

LPOLESTR ansi_to_wide_cotask(const char* text) {
  if (!text) return nullptr;
  size_t len = std::strlen(text);
  auto* wide = static_cast<LPOLESTR>(CoTaskMemAlloc(2 * len + 2));
  if (!wide) return nullptr;
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, static_cast<int>(len + 1));
  if (n <= 0) wide[0] = 0;
  return wide;
}
