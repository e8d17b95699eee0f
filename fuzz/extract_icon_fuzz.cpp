// Fuzz target: icons read from any file, as the log viewer reads them from
// the process paths its records name (ExtractIconExA over module files of
// either form and ".ico" files). The input is the file. Counting, every
// index and the ids the file may hold give icons only within the count,
// and every icon made is freed again.
#include <hb_testing.h>
#include <shellapi.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"

namespace {

const std::string& file_path() {
  static const std::string path = std::string(std::getenv("HARBELT_ROOT")) + "/icon.exe";
  return path;
}

UINT extract(int index, UINT wanted) {
  HICON large[4] = {}, small[4] = {};
  const UINT got = ExtractIconExA(file_path().c_str(), index, large, small, wanted);
  HB_FUZZ_CHECK(got <= wanted);
  for (UINT i = 0; i < 4; ++i) {
    if (i >= wanted) HB_FUZZ_CHECK(!large[i] && !small[i]);
    if (large[i]) DestroyIcon(large[i]);
    if (small[i]) DestroyIcon(small[i]);
  }
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(file_path().c_str(), "wb");
  HB_FUZZ_CHECK(f != nullptr);
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const int icons_before = HbGdiObjectCount(HbGdiIconType());
  const UINT count = ExtractIconExA(file_path().c_str(), -1, nullptr, nullptr, 0);
  for (int index = 0; index < static_cast<int>(std::min<UINT>(count, 3)) + 1; ++index) {
    const UINT got = extract(index, 4);
    HB_FUZZ_CHECK(static_cast<UINT>(index) + got <= count || got == 0);
  }
  for (int id : {1, 7, 32767}) extract(-id, 1);
  HB_FUZZ_CHECK(HbGdiObjectCount(HbGdiIconType()) == icons_before);
  return 0;
}
