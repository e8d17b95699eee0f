// Fuzz target: a text log read back as the grid reads it (the file a node's
// "TxtFile" names). Every row has at most the columns of the first line,
// no cell holds a TAB, and the cells kept never outnumber the file's bytes.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "grid/text_log_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> bytes(data, data + size);
  FILE* file = bytes.empty() ? std::fopen("/dev/null", "rb") : fmemopen(bytes.data(), bytes.size(), "rb");
  HB_FUZZ_CHECK(file != nullptr);
  text_log_contents contents;
  read_text_log_contents(file, contents);
  std::fclose(file);
  size_t cells = 0;
  for (const auto& row : contents.rows) {
    HB_FUZZ_CHECK(row != nullptr);
    HB_FUZZ_CHECK(row->texts.size() <= contents.captions.size());
    HB_FUZZ_CHECK(row->icons.size() == row->texts.size());
    for (const std::string& text : row->texts) HB_FUZZ_CHECK(text.find('\t') == std::string::npos);
    cells += row->texts.size();
  }
  HB_FUZZ_CHECK(cells <= size);
  return 0;
}
