// Fuzz target: what the help program "docopen" reads from others: the
// request section a launcher writes (of any size it chose to create) and
// its command line. The input is a byte for the section's size, the
// section's bytes, then after a NUL the command line. The address read
// lies within the section and holds no NUL; an address from the command
// line is a trimmed part of it. Each address's help file is looked for as
// the program does.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "help_address.h"
#include "help_objects.h"
#include "interfaces/help_program.h"

namespace {

void check_request(uint8_t shape, std::string_view bytes) {
  const DWORD size = shape == 0 ? help_request_section_size : 1 + shape % help_request_section_size;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, (std::string(help_section_mutex_prefix) + help_request_section).c_str());
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, help_request_section);
  HB_FUZZ_CHECK(mutex && section);
  if (void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, size)) {
    std::memcpy(view, bytes.data(), std::min<size_t>(bytes.size(), size));
    UnmapViewOfFile(view);
  }
  if (const auto address = hb::host::read_help_request()) {
    HB_FUZZ_CHECK(address->size() <= size);
    HB_FUZZ_CHECK(address->find('\0') == std::string::npos);
    hb::host::help_file_found(*address);
  }
  CloseHandle(section);
  CloseHandle(mutex);
}

void check_command_line(const std::string& line) {
  const auto address = hb::host::help_address_of(line);
  if (!address) return;
  HB_FUZZ_CHECK(!address->empty() && line.find(*address) != std::string::npos);
  hb::host::help_file_found(*address);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hbfuzz::input in(data, size);
  const uint8_t shape = in.byte();
  const std::string_view section = in.part();
  check_request(shape, section);
  check_command_line(std::string(in.rest()));
  return 0;
}
