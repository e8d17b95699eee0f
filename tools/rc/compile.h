// The resource compiler's entry: script in, resource area out.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace hb::rc {

struct CompileOptions {
  std::vector<std::string> include_dirs;  // for #include and the files resources name
};

struct CompileResult {
  std::vector<uint8_t> area;
  std::set<std::string> files_read;  // the script, its includes and resource files
};

// Both throw CompileError (file and line) on a bad script.
CompileResult compile_file(const std::string& script, const CompileOptions& options);
CompileResult compile_text(const std::string& text, const std::string& name, const CompileOptions& options);

// The C++ source that links an area into a module: the bytes in the module's
// page-aligned, writable ".rsrc" section and a constructor that registers
// them with the platform layer when the module is mapped.
std::string module_stub(const std::string& area_path, const std::string& script);

}  // namespace hb::rc
