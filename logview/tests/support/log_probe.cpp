// A program that runs hb_log's column code from its own folder, for tests
// of what depends on the executable's folder ("harbelt.ini", hb_cmn.dll
// beside it). It prints one answer per command on standard output:
//   log_probe <module folder> process-name     the name of a process the database does not list
#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>
#include <hb_testing.h>

#include "caches/lookup_caches.h"
#include "module/log_testing.h"

namespace {

int process_name() {
  const GUID unknown = {0x99999999, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  char name[256] = {};
  if (!get_process_cache().get_name(unknown, name, sizeof name, nullptr)) return 1;
  std::printf("%s\n", name);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  HbRootPath();
  std::string folder = argv[1];
  if (!folder.empty() && folder.back() != '/') folder += '/';
  log_test_set_module(GetModuleHandleA(nullptr), folder.c_str());
  const std::string command = argv[2];
  if (command == "process-name") return process_name();
  return 2;
}
