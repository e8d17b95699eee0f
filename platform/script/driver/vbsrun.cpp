// vbsrun: runs script files one after another in one script engine, with a
// Print global that writes lines to the standard output.
//
//   vbsrun file...
//
// Exit code 0 when every file ran, 1 after a script error (shown on the
// standard error as the script host shows it), 2 when a file cannot be read.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "../src/text_util.h"
#include "script_driver.h"

int main(int argc, char** argv) {
  using namespace hb::script;
  static const char kUsage[] =
      "usage: vbsrun FILE...\n"
      "Runs the VBScript files one after another in one script engine; Print\n"
      "writes a line to the standard output. Exit codes: 0 every file ran, 1 a\n"
      "script error (on the standard error), 2 a file cannot be read.\n";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && argv[i][1]) {
      std::fprintf(stderr, "vbsrun: unknown option '%s' (vbsrun --help says how to run it)\n", argv[i]);
      return 2;
    }
  }
  std::vector<std::u16string> texts;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "vbsrun: cannot read %s\n", argv[i]);
      return 2;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    texts.push_back(decode_script(bytes.str()));
  }
  print_names out;
  script_error error;
  engine e(&out);
  size_t printed = 0;
  for (const std::u16string& text : texts) {
    bool ok = e.execute(text, 0, error);
    for (; printed < out.lines.size(); ++printed) std::cout << narrow(out.lines[printed]) << '\n';
    if (!ok) {
      std::cout.flush();
      std::cerr << narrow(error_message(error)) << '\n';
      return 1;
    }
  }
  return 0;
}
