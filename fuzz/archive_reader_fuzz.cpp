// Fuzz target: any bytes as a component archive (from the network), opened
// and indexed as the file task queue does, every entry located by its name
// (in another case too), checked as a target, its times taken and its
// content read to a bound. An entry that may be written names a file, and
// the index finds every name the directory lists.
#include <windows.h>

#include <minizip/unzip.h>

#include <cctype>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "update/files/files_internal.h"

namespace {

constexpr unsigned kMostRead = 1u << 16;

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

void read_entry(unzFile zip) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return;
  std::vector<char> buffer(4096);
  unsigned total = 0;
  for (int n; total < kMostRead && (n = unzReadCurrentFile(zip, buffer.data(), 4096)) > 0;)
    total += static_cast<unsigned>(n);
  unzCloseCurrentFile(zip);
}

void check_entry(archive_reader& reader, const std::string& name) {
  HB_FUZZ_CHECK(reader.locate(name));
  HB_FUZZ_CHECK(reader.locate(upper(name)));
  unz_file_info info{};
  if (unzGetCurrentFileInfo(reader.handle(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return;
  if (is_file_entry(name, info)) {
    const std::string last = entry_last_part(name);
    HB_FUZZ_CHECK(!last.empty() && last != "." && last != "..");
    HB_FUZZ_CHECK(last.find_first_of("/\\") == std::string::npos);
  }
  entry_file_time(info.tmu_date);
  HB_FUZZ_CHECK(entry_time_key(info.tmu_date).size() < 64);
  read_entry(reader.handle());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = hbfuzz::input_file("core.zip", data, size);
  archive_reader reader;
  if (!reader.open(path)) return 0;
  // The names the directory lists, read apart from the reader's index.
  std::vector<std::string> names;
  char name[1024];
  unzFile zip = reader.handle();
  for (int at = unzGoToFirstFile(zip); at == UNZ_OK && names.size() < 256; at = unzGoToNextFile(zip)) {
    unz_file_info info{};
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    if (info.size_filename < sizeof name) names.emplace_back(name);
  }
  for (const std::string& n : names) check_entry(reader, n);
  HB_FUZZ_CHECK(!reader.locate(std::string(300, 'x')));
  reader.close();
  return 0;
}
