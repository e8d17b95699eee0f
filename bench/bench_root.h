// A machine root of the benchmark's own, as every test program has one:
// made before the first benchmark, removed after the last. A root named by
// HARBELT_ROOT is used as it is and kept.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

class bench_root {
 public:
  bench_root() {
    if (const char* given = std::getenv("HARBELT_ROOT"); given && *given) {
      path_ = given;
      return;
    }
    std::string templ = (std::filesystem::temp_directory_path() / "hbbench-XXXXXX").string();
    if (::mkdtemp(templ.data())) {
      path_ = templ;
      owned_ = true;
      ::setenv("HARBELT_ROOT", path_.c_str(), 1);
    }
  }
  ~bench_root() {
    if (!owned_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  bench_root(const bench_root&) = delete;
  bench_root& operator=(const bench_root&) = delete;

  const std::string& path() const { return path_; }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
  bool owned_ = false;
};
