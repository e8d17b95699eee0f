// A module's start-up: its language, and its script and macros applied to its own resources.
#include "base/resources/module_resources.h"

#include <cctype>

#include <hb_platform_ext.h>

#include "base/ini.h"
#include "base/module_path.h"
#include "script_keys.h"

namespace {

constexpr char language_key[] = "Software\\Quellor\\Harbelt Firewall\\Language";

class platform_memory : public image_memory {
 public:
  bool make_writable(BYTE* start, size_t size) override {
    DWORD old = 0;
    return VirtualProtect(start, size, PAGE_READWRITE, &old) != FALSE;
  }
  void* allocate_near(BYTE* base, size_t size) override {
    return HbAllocNearModule(reinterpret_cast<HMODULE>(base), size);
  }
  void release(void* block) override { HbFreeNearModule(block); }
};

// The module's resource set and the memory its overflow block came from, in
// one object: members are destroyed in reverse order, so the set (which
// frees the block when the module unloads) goes before the memory it calls.
struct module_resource_state {
  platform_memory memory;
  _resource_set set;
};

module_resource_state& resource_state() {
  static module_resource_state state;
  return state;
}

// The module's file name with everything after its last '.' replaced by
// the language code ("en" when empty).
std::string script_path(HINSTANCE instance, const char* language) {
  char path[MAX_PATH];
  if (!get_module_path(instance, path, sizeof path)) return {};
  std::string file(path, static_cast<size_t>(extension_of(path) - path));
  file += '.';
  file += language && *language ? language : "en";
  return file;
}

}  // namespace

bool is_valid_language_code(const std::string& code) {
  if (code.empty() || code.size() > _resource_set::max_language) return false;
  for (char c : code) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  }
  return true;
}

std::string read_language_code() {
  std::string code = reg_read_string(HKEY_LOCAL_MACHINE, language_key, "").c_str();
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The code becomes part of file names: only a plain code is taken.
  return is_valid_language_code(code) ? code : "en";
}

image_memory& platform_image_memory() { return resource_state().memory; }

bool module_resource_image(HINSTANCE instance, resource_image& image) {
  if (!instance) instance = GetModuleHandleA(nullptr);
  DWORD rva = 0, size = 0;
  if (!instance || !HbGetResourceDirectoryEntry(instance, &rva, &size)) return false;
  image.base = reinterpret_cast<BYTE*>(instance);
  image.area_rva = rva;
  image.area_size = size;
  return true;
}

bool _resource_set::load(HINSTANCE instance, const char* language) {
  resource_image image;
  module_resource_image(instance, image);
  script_reader script;
  std::string path = script_path(instance, language ? std::string(language).substr(0, max_language).c_str() : nullptr);
  const bool have_script = !path.empty() && script.open(path.c_str()) == 0;
  return load(image, platform_image_memory(), language, have_script ? &script : nullptr);
}

BYTE* _resource_set::rebuild_module_resources(HINSTANCE instance) {
  resource_image image;
  if (!module_resource_image(instance, image)) return nullptr;
  return rebuild_module_resources(image, platform_image_memory());
}

_resource_set& module_resource_set() { return resource_state().set; }

void load_module_resources(HINSTANCE instance) {
  const std::string language = read_language_code();
  _resource_set& set = module_resource_set();
  set.load_macros((module_folder(instance) + "rc_macro.lst").c_str(), language.c_str());
  set.load(instance, language.c_str());
}
