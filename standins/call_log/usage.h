// The answer of a stand-in's command line to wrong use: its usage for
// --help, and one line for an option it does not know, before it starts
// anything.
#pragma once

#include <cstdio>
#include <cstring>

namespace hb::host {

// 0 after printing the usage for --help or -h; 2 after naming the first
// argument that begins with "-" and is not one of known (null-ended); -1
// when the program goes on.
inline int answer_wrong_use(const char* program, const char* usage, int argc, char** argv,
                            const char* const* known = nullptr) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-') continue;
    bool found = false;
    for (const char* const* k = known; k && *k && !found; ++k) found = std::strcmp(argv[i], *k) == 0;
    if (!found) {
      std::fprintf(stderr, "%s: unknown option '%s' (%s --help says how to run it)\n", program, argv[i], program);
      return 2;
    }
  }
  return -1;
}

}  // namespace hb::host
