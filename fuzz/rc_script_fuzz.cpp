// Fuzz target: the resource compiler over a script: preprocessing, every
// statement and the area. The input is the script up to the first NUL; the
// rest is the content of every file a statement names (icons, cursors,
// bitmaps, raw data). A compile error is an answer; anything else thrown is
// a finding.
#include <string>
#include <vector>

#include "area.h"
#include "fuzz_support.h"
#include "parser.h"
#include "preprocess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hbfuzz::input in(data, size);
  const std::string script(in.part());
  const std::string_view file = in.rest();
  const std::vector<uint8_t> file_bytes(file.begin(), file.end());
  try {
    // A folder that does not exist: relative includes find nothing.
    hb::rc::preprocessor pp({});
    pp.run_text(script, "/nonexistent-hbfuzz/fuzz.rc");
    hb::rc::token_list tokens = pp.take_tokens();
    hb::rc::file_loader load = [&](const std::string&, const hb::rc::location&) { return file_bytes; };
    hb::rc::build_area(hb::rc::parse_script(tokens, load));
  } catch (const hb::rc::compile_error&) {
  }
  return 0;
}
