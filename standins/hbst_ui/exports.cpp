// The shared text library's export: the log password check, answered from
// HB_LOG_PASSWORD or the machine root's "hbst_ui.password" (a number; 1
// without either), each call written to "hbst_ui.log".
#include <cstdlib>
#include <string>

#include <windows.h>

#include "call_log.h"

namespace {

constexpr BYTE kDefaultAnswer = 1;

// A decimal number from 0 to 255, blanks around it allowed.
bool read_answer(const std::string& text, BYTE& answer) {
  size_t start = text.find_first_not_of(" \t\r\n");
  size_t end = text.find_last_not_of(" \t\r\n");
  if (start == std::string::npos || end - start > 2) return false;
  int value = 0;
  for (size_t i = start; i <= end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  if (value > 255) return false;
  answer = static_cast<BYTE>(value);
  return true;
}

std::string file_text(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[16];
    size_t n = std::fread(buffer, 1, sizeof buffer, f);
    text.assign(buffer, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

HB_EXPORT BYTE QueryLogPassword() {
  BYTE answer = kDefaultAnswer;
  const char* from = "default";
  if (const char* value = std::getenv("HB_LOG_PASSWORD"); value && read_answer(value, answer)) {
    from = "HB_LOG_PASSWORD";
  } else if (read_answer(file_text(hb::host::root_file("hbst_ui.password")), answer)) {
    from = "hbst_ui.password";
  }
  hb::host::log_callf("hbst_ui.log", "QueryLogPassword -> %u (%s)", answer, from);
  return answer;
}
