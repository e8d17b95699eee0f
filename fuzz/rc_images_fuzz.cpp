// Fuzz target: the resource compiler's readers of icon, cursor and bitmap
// files, through the statement that names the file. The first byte of the
// input chooses the statement; the rest is the file.
#include <string>
#include <vector>

#include "area.h"
#include "fuzz_support.h"
#include "parser.h"
#include "preprocess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const statements[] = {"1 ICON \"image\"", "1 CURSOR \"image\"", "1 BITMAP \"image\""};
  hbfuzz::input in(data, size);
  const char* statement = statements[in.byte() % 3];
  const std::string_view file = in.rest();
  const std::vector<uint8_t> file_bytes(file.begin(), file.end());
  try {
    hb::rc::token_list tokens = hb::rc::lex_text(statement, {"images.rc", 1});
    tokens.emplace_back();  // the end
    hb::rc::file_loader load = [&](const std::string&, const hb::rc::location&) { return file_bytes; };
    hb::rc::build_area(hb::rc::parse_script(tokens, load));
  } catch (const hb::rc::compile_error&) {
  }
  return 0;
}
