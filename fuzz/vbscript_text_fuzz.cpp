// Fuzz target: the script engine's lexer, parser and evaluator over any
// text, whole and cut short: each input runs or stops with one error that
// has a number, a text and a place inside the input.
#include <hbscript/engine.h>

#include <string>

#include "fuzz_support.h"

namespace {

class no_names final : public hb::script::resolver {
 public:
  std::shared_ptr<hb::script::host_name> find(std::u16string_view) override { return nullptr; }
};

void run_one(std::u16string_view text) {
  no_names names;
  hb::script::engine engine(&names);
  engine.set_step_limit(20000);
  hb::script::script_error error;
  if (engine.execute(text, 0, error)) return;
  if (error.number == 0) {
    HB_FUZZ_CHECK(error.runtime);  // the step limit
    return;
  }
  HB_FUZZ_CHECK(!error.description.empty());
  HB_FUZZ_CHECK(error.line >= 0 && error.column >= 0);
  HB_FUZZ_CHECK(error.line_text.size() <= text.size());
  HB_FUZZ_CHECK(error.runtime || (error.number >= 1000 && error.number < 1100));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes as the code page's characters, one each: every byte sequence is a text.
  std::u16string text(data, data + size);
  run_one(text);
  // The same text cut short, as a truncated script file.
  run_one(std::u16string_view(text).substr(0, text.size() / 2));
  return 0;
}
