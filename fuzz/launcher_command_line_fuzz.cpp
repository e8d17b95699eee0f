// Fuzz target: any text as qupdrun's command line, turned into the engine's
// run mode. The answer is one of the modes (or the help), and a switch
// given is never passed over for a weaker one.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "interfaces/update_interface.h"
#include "update_launcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const char* text = line.c_str();
  const int mode = mode_from_switches(text);
  HB_FUZZ_CHECK(mode == help_requested || mode == update_mode_interactive || mode == update_mode_download ||
                mode == update_mode_install || mode == update_mode_makeinfo || mode == update_mode_restore ||
                mode == update_mode_check);
  if (std::strstr(text, "/restore")) HB_FUZZ_CHECK(mode == update_mode_restore);
  if (mode == update_mode_interactive)
    for (const char* s : {"/restore", "/?", "/h", "/check", "/install", "/download", "/makeinfo"})
      HB_FUZZ_CHECK(std::strstr(text, s) == nullptr);
  return 0;
}
