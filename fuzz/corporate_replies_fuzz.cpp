// Fuzz target: any bytes as what the corporate update server sends, from its
// greeting on: the client connects to a loopback server that sends the
// input, opens, starts its session and downloads a file. The download's
// result is one the client names, the file it keeps holds no more than the
// server sent, and the client is left without a connection or closes it.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/trace_log.h"
#include "fuzz_support.h"
#include "loopback_server.h"
#include "update/corporate/update_client.h"
#include "update/settings/engine_settings.h"

namespace {

hbfuzz::loopback_server& server() {
  static hbfuzz::loopback_server s;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  trace_log::set_flags(0);
  settings().write_log = false;
  const uint8_t loopback[4] = {127, 0, 0, 1};
  std::copy(loopback, loopback + 4, settings().aus_addr);
  settings().aus_port = server().port();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string local = hbfuzz::root_folder() + "update2.qus";
  server().answer(std::string_view(reinterpret_cast<const char*>(data), size));
  update_client client;
  if (!client.connect()) {
    HB_FUZZ_CHECK(!client.connected());
    return 0;
  }
  client.open();
  client.start_session();
  // Half of what the server sends may be kept: the bound is reached too.
  client.size_limit = size / 2 + 1;
  const int result = client.download_file("files\\update2.qus", local.c_str());
  HB_FUZZ_CHECK(result == -1 || result == 0 || (result >= 3 && result <= 8 && result != 7));
  std::error_code ec;
  const auto kept = std::filesystem::file_size(local, ec);
  HB_FUZZ_CHECK(ec || kept <= client.size_limit);
  if (result == -1) HB_FUZZ_CHECK(!client.connected());
  client.close();
  return 0;
}
