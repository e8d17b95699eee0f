// The command-line driver's parts: its Print global, the script files'
// decoding, and running texts one after another in one engine. Used by the
// program vbsrun and the engine's tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <hbscript/engine.h>

namespace hb::script {

// Answers the name "Print": every call writes its arguments' texts,
// separated by blanks, as one line into `lines`.
class print_names final : public resolver {
 public:
  std::vector<std::u16string> lines;
  std::shared_ptr<host_name> find(std::u16string_view name) override;
};

// A script file's bytes as text: UTF-16LE after the bytes FF FE, otherwise
// text in the code page (UTF-8).
std::u16string decode_script(std::string_view bytes);

// Runs the texts in order in one engine, each numbered from line 0; stops
// at the first error. True when every text ran.
bool run_texts(const std::vector<std::u16string>& texts, print_names& out, script_error& error);

// The error as the script host shows it: "source\ndescription\nLine: n
// Position: n Text: line".
std::u16string error_message(const script_error& e);

}  // namespace hb::script
