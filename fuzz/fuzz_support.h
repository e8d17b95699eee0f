// What the fuzz targets share: the input taken apart into parts, the check
// that turns a broken promise of the code under test into a finding, and a
// machine root of the process's own for targets that go through the
// platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hbfuzz {

// The input read front to back.
class input {
 public:
  input(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  bool empty() const { return rest_.empty(); }
  // The next byte; 0 at the end.
  uint8_t byte() {
    if (rest_.empty()) return 0;
    uint8_t b = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  // The bytes up to the next separator, which is dropped, or to the end.
  std::string_view part(char separator = '\0') {
    size_t at = rest_.find(separator);
    std::string_view p = rest_.substr(0, at);
    rest_.remove_prefix(at == std::string_view::npos ? rest_.size() : at + 1);
    return p;
  }
  std::string_view rest() {
    std::string_view r = rest_;
    rest_ = {};
    return r;
  }

 private:
  std::string_view rest_;
};

// Prints what broke and aborts: a finding for the fuzzer, a failure for
// the corpus replay.
[[noreturn]] void broken(const char* what, const char* file, int line);

// Sets HARBELT_ROOT to a fresh folder once per process (removed at exit),
// unless the environment names a root already.
void use_private_root();

// For targets whose code writes or deletes where its input says (restored
// backups, install scripts): the rest of the process runs in a mount
// namespace of its own in which every file system is read-only except the
// private root and the build folder the program lies in (where libFuzzer
// keeps its corpus and findings). False when that cannot be had (not root,
// or threads already running); a fuzzing run must not go on then.
bool confine_writes(const char* program);
// confine_writes, a must for a fuzzing run; the corpus replay (which runs
// only the committed inputs, and not as root on every machine) goes on
// without it.
void confine_writes_or_stop(const char* program);

// The bytes written into a file, made anew.
void write_file(const std::string& path, std::string_view bytes);
// The private root's path, with a separator at its end.
const std::string& root_folder();
// The input written as the named file of the private root; its path.
std::string input_file(const char* name, const uint8_t* data, size_t size);

}  // namespace hbfuzz

#define HB_FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : hbfuzz::broken(#condition, __FILE__, __LINE__))
