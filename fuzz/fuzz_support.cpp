// The fuzz targets' shared check and private machine root.
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace hbfuzz {

void broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, what);
  std::abort();
}

namespace {

struct private_root {
  std::string path;
  private_root() {
    if (std::getenv("HARBELT_ROOT")) return;
    std::string pattern = std::filesystem::temp_directory_path().string() + "/hbfuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) return;
    path = pattern;
    ::setenv("HARBELT_ROOT", path.c_str(), 1);
  }
  ~private_root() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

void use_private_root() { static private_root root; }

}  // namespace hbfuzz
