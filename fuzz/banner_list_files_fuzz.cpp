// Fuzz target: any bytes as the banner blocker's list files, read from
// memory: as an ".ad" file (keyword and size sections) added to lists that
// hold entries already, written back and read into empty lists, which then
// hold the same entries; and as a plain keyword list (".ctl"). Every entry
// keeps its line bound, and no entry is listed twice.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "ads_list_files.h"
#include "base/trace_log.h"
#include "fuzz_support.h"

namespace {

std::set<std::string> texts(const string_list_ex& list, size_t bound) {
  std::set<std::string> out;
  for (auto* n = list.first; n; n = n->next) {
    HB_FUZZ_CHECK(std::strlen(n->data) <= bound);
    HB_FUZZ_CHECK(out.insert(n->data).second);
  }
  return out;
}

std::set<uint32_t> values(const unsigned_list& list) {
  std::set<uint32_t> out;
  for (auto* n = list.first; n; n = n->next) HB_FUZZ_CHECK(out.insert(n->data).second);
  return out;
}

std::FILE* reading(const uint8_t* data, size_t size) {
  // fmemopen does not take an empty buffer everywhere.
  static char none = 0;
  return fmemopen(size ? const_cast<uint8_t*>(data) : reinterpret_cast<uint8_t*>(&none), size, "rb");
}

void ad_file(const uint8_t* data, size_t size) {
  string_list_ex keywords;
  unsigned_list sizes;
  keywords.append("banner");
  sizes.add(468u << 16 | 60);
  std::FILE* in = reading(data, size);
  HB_FUZZ_CHECK(in != nullptr);
  HB_FUZZ_CHECK(import_ads_list(in, keywords, sizes) >= 0);
  std::fclose(in);
  const std::set<std::string> words = texts(keywords, 253);
  const std::set<uint32_t> sides = values(sizes);

  // The export writes through the platform's file handle: into one file of
  // the private root, read back from there.
  const std::string exported = hbfuzz::root_folder() + "exported.ad";
  HANDLE out = CreateFileA(exported.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HB_FUZZ_CHECK(out != INVALID_HANDLE_VALUE);
  int written = 0;
  HB_FUZZ_CHECK(export_ads_list(out, keywords, sizes, &written) == 0);
  CloseHandle(out);
  HB_FUZZ_CHECK(static_cast<size_t>(written) == words.size() + sides.size());
  string_list_ex keywords_again;
  unsigned_list sizes_again;
  in = std::fopen(exported.c_str(), "rb");
  HB_FUZZ_CHECK(in != nullptr);
  import_ads_list(in, keywords_again, sizes_again);
  std::fclose(in);
  HB_FUZZ_CHECK(texts(keywords_again, 253) == words);
  HB_FUZZ_CHECK(values(sizes_again) == sides);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  trace_log::set_flags(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ad_file(data, size);
  string_list_ex keywords;
  keywords.append("replaced");
  std::FILE* in = reading(data, size);
  import_keyword_list(in, keywords);
  std::fclose(in);
  for (auto* n = keywords.first; n; n = n->next) HB_FUZZ_CHECK(std::strlen(n->data) <= 99);
  return 0;
}
