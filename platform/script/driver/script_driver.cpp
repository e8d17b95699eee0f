// The command-line driver's Print global, file decoding and text runs.
#include "script_driver.h"

#include "../src/convert.h"
#include "../src/text_util.h"

namespace hb::script {

namespace {

// Gives scripts a Print global that collects lines in memory, and decodes, runs and reports on
// script texts. The engine finds Print through print_names, whose print_global objects all append
// to its `lines` by reference, so the print_names must outlive them. run_texts shares one engine
// among the texts and stops at the first that fails, leaving `error` for error_message to format.
class print_global final : public host_name {
 public:
  explicit print_global(std::vector<std::u16string>& lines) : lines_(lines) {}
  int call(std::span<argument> args, value* result) override {
    text line;
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) line += u' ';
      append_text(line, *args[i].v);
    }
    lines_.emplace_back(line.begin(), line.end());
    if (result) *result = value();
    return 0;
  }
  // Print can be called but not assigned to: a put gives the error number 450.
  int put(const value&) override { return 450; }

 private:
  std::vector<std::u16string>& lines_;
};

}  // namespace

std::shared_ptr<host_name> print_names::find(std::u16string_view name) {
  if (!equal_text(name, u"print")) return nullptr;
  return std::make_shared<print_global>(lines);
}

std::u16string decode_script(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string text;
    // Low byte first: 41 00 gives U+0041. An odd last byte has no partner and is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += char16_t(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
  }
  return widen(bytes);
}

bool run_texts(const std::vector<std::u16string>& texts, print_names& out, script_error& error) {
  engine e(&out);
  for (const std::u16string& text : texts)
    if (!e.execute(text, 0, error)) return false;
  return true;
}

std::u16string error_message(const script_error& e) {
  return e.source() + u"\n" + e.description + u"\nLine: " + ascii(std::to_string(e.line)) + u" Position: " +
         ascii(std::to_string(e.column)) + u" Text: " + e.line_text;
}

}  // namespace hb::script
