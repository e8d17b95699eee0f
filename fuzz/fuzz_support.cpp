// The fuzz targets' shared check and private machine root.
#include "fuzz_support.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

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

const std::string& root_folder() {
  use_private_root();
  static const std::string folder = std::string(std::getenv("HARBELT_ROOT")) + "/";
  return folder;
}

void write_file(const std::string& path, std::string_view bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  HB_FUZZ_CHECK(f != nullptr);
  HB_FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  std::fclose(f);
}

std::string input_file(const char* name, const uint8_t* data, size_t size) {
  std::string path = root_folder() + name;
  write_file(path, std::string_view(reinterpret_cast<const char*>(data), size));
  return path;
}

namespace {

// A mount point as mountinfo writes it: blanks and the like as "\ooo".
std::string unescaped(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field.find_first_not_of("01234567", i + 1) >= i + 4) {
      out.push_back(static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8)));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

// The mount points of the namespace, in the order they were mounted.
std::vector<std::string> mount_points() {
  std::vector<std::string> points;
  std::ifstream info("/proc/self/mountinfo");
  std::string line;
  while (std::getline(info, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, source, point;
    fields >> id >> parent >> device >> source >> point;
    if (!point.empty()) points.push_back(unescaped(point));
  }
  return points;
}

bool inside(const std::string& path, const std::string& folder) {
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

}  // namespace

bool confine_writes(const char* program) {
  namespace fs = std::filesystem;
  use_private_root();
  std::error_code ec;
  const fs::path self = fs::canonical(program, ec);
  if (ec) return false;
  // build-fuzz/fuzz/<target>: the build folder is two levels up.
  const std::vector<std::string> writable = {fs::canonical(std::getenv("HARBELT_ROOT"), ec).string(),
                                             self.parent_path().parent_path().string()};
  if (ec || ::unshare(CLONE_NEWNS) != 0) return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  // Each writable folder becomes a mount of its own, left as it is.
  for (const std::string& folder : writable)
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  for (const std::string& point : mount_points()) {
    bool keep = false;
    for (const std::string& folder : writable) keep = keep || inside(point, folder);
    if (keep) continue;
    // A mount that cannot be made read-only (a busy or special one) is
    // only a risk when it can be written: then the run stops.
    if (::mount(nullptr, point.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0 &&
        ::access(point.c_str(), W_OK) == 0 && point != "/proc" && point.rfind("/sys", 0) != 0)
      return false;
  }
  return true;
}

void confine_writes_or_stop(const char* program) {
  if (confine_writes(program)) return;
#ifdef HBFUZZ_LIBFUZZER
  broken("the writes could not be confined to the private root", __FILE__, __LINE__);
#else
  std::fprintf(stderr, "note: writes not confined (not root?): the corpus inputs write only in the private root\n");
#endif
}

}  // namespace hbfuzz
