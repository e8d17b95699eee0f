// The resource compiler's entry: script in, resource area out.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace hb::rc {

struct compile_options {
  std::vector<std::string> include_dirs;  // for #include and the files resources name
};

struct compile_result {
  std::vector<uint8_t> area;
  std::set<std::string> files_read;  // the script, its includes and resource files
};

// Both throw compile_error (file and line) on a bad script.
compile_result compile_file(const std::string& script, const compile_options& options);
compile_result compile_text(const std::string& text, const std::string& name,
                            const compile_options& options);

// The C++ source that links an area into a module: the bytes in the module's
// page-aligned, writable ".rsrc" section and a constructor that registers
// them with the platform layer when the module is mapped.
std::string module_stub(const std::string& area_path, const std::string& script);

}  // namespace hb::rc
