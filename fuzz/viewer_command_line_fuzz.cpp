// Fuzz target: hb_viewer's command line, as its process gets it and as a
// second start hands it over to the running viewer through a named section.
// The input is a byte of the section's shape, then NUL-separated: the
// process command line and the section's bytes. The program's name is
// skipped within the line, the node key comes from inside it, and the
// handed-over text is read within the size the sender names and the
// section holds.
#include <windows.h>

#include <cstring>
#include <string>

#include "app/command_line.h"
#include "frame/hand_over.h"
#include "fuzz_support.h"

namespace {

void check_line(const std::string& line) {
  const char* rest = skip_program_name(line.c_str());
  HB_FUZZ_CHECK(rest >= line.c_str() && rest <= line.c_str() + line.size());
  const std::string key = parse_entry(rest);
  HB_FUZZ_CHECK(key.size() < line.size() || key.empty());
  if (!key.empty()) HB_FUZZ_CHECK(std::string_view(rest).find(key) != std::string_view::npos);
}

// The section a second start would write, of the size the shape byte picks;
// the message may name a larger size than the section has.
void check_hand_over(uint8_t shape, std::string_view bytes) {
  static DWORD tick = 0;
  ++tick;
  const std::string section = hand_over_section_name(tick);
  const DWORD size = static_cast<DWORD>(bytes.size() + (shape & 7));
  HANDLE mutex = CreateMutexA(nullptr, FALSE, ("mutex_" + section).c_str());
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size ? size : 1, section.c_str());
  HB_FUZZ_CHECK(mutex && mapping);
  if (void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) {
    std::memcpy(view, bytes.data(), bytes.size());
    const std::u16string units = hand_over_text(view, bytes.size());
    HB_FUZZ_CHECK(units.size() <= bytes.size() / 2);
    UnmapViewOfFile(view);
  }
  const WPARAM named = (shape & 8) ? size + 4096u * (shape >> 4) : size;
  const std::string text = read_hand_over(named, static_cast<LPARAM>(tick));
  HB_FUZZ_CHECK(text.find('\0') == std::string::npos);
  HB_FUZZ_CHECK(text.size() <= 3 * (size / 2));
  check_line(text);
  CloseHandle(mapping);
  CloseHandle(mutex);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hbfuzz::input in(data, size);
  const uint8_t shape = in.byte();
  const std::string line(in.part());
  check_line(line);
  check_hand_over(shape, in.rest());
  return 0;
}
