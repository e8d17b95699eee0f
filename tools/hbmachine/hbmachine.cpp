// hbmachine: the emulated machine's restart, services, event logs and the
// restarts its programs asked for, for people and tests.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>
#include <hb_testing.h>

namespace {

enum exit_code { ok = 0, usage_error = 2 };

const char kUsage[] =
    "usage: hbmachine [--root DIR | --root=DIR] COMMAND\n"
    "  restart        restarts the machine: plays the renames and deletions left\n"
    "                 for the restart, brings every service to the state its start\n"
    "                 type gives (automatic ones running), removes the services\n"
    "                 marked for deletion\n"
    "  services       lists the services with their states\n"
    "  events [LOG]   prints a log's events with their texts (Application unless named)\n"
    "  requests       lists the restarts programs asked for (ExitWindowsEx)\n"
    "The root is HARBELT_ROOT unless --root names one (an existing folder).\n";

int usage() {
  std::fputs(kUsage, stderr);
  return usage_error;
}

bool use_root(const char* folder) {
  struct stat st {};
  const char* why = nullptr;
  if (!*folder) why = "no folder named";
  else if (::stat(folder, &st) != 0) why = errno == ENOENT ? "no such folder" : std::strerror(errno);
  else if (!S_ISDIR(st.st_mode)) why = "not a folder";
  if (why) {
    std::fprintf(stderr, "hbmachine: --root %s: %s\n", folder, why);
    return false;
  }
  // Before any call of the layer that reads the root.
  ::setenv("HARBELT_ROOT", folder, 1);
  return true;
}

template <class Describe>
void print_text(Describe describe) {
  DWORD n = describe(nullptr, 0);
  std::string text(n + 1, '\0');
  describe(text.data(), n + 1);
  text.resize(n);
  std::fputs(text.c_str(), stdout);
}

int run(int argc, char** argv) {
  if (argc < 1) return usage();
  std::string command = argv[0];
  if (command == "restart" && argc == 1) {
    int renamed = HbRestartMachine();
    std::printf("restarted: %d pending file operation%s played\n", renamed, renamed == 1 ? "" : "s");
    print_text(HbDescribeServices);
    return ok;
  }
  if (command == "services" && argc == 1) {
    // An empty list would look like a failure: a fresh root says it has none.
    if (HbDescribeServices(nullptr, 0) == 0) std::puts("no services are installed");
    else print_text(HbDescribeServices);
    return ok;
  }
  if (command == "events" && argc <= 2) {
    const char* log = argc == 2 ? argv[1] : nullptr;
    print_text([log](LPSTR buffer, DWORD size) { return HbDescribeEventLog(log, buffer, size); });
    return ok;
  }
  if (command == "requests" && argc == 1) {
    UINT flags = 0;
    DWORD reason = 0;
    int count = HbExitWindowsRequest(0, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
      HbExitWindowsRequest(i, &flags, &reason);
      std::printf("ExitWindowsEx flags 0x%x reason 0x%x%s\n", flags, reason, (flags & EWX_REBOOT) ? " (restart)" : "");
    }
    std::printf("%d restart%s played\n", HbRestartCount(), HbRestartCount() == 1 ? "" : "s");
    return ok;
  }
  return usage();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return ok;
  }
  int first = 1;
  if (argc > 1 && std::strncmp(argv[1], "--root=", 7) == 0) {
    if (!use_root(argv[1] + 7)) return usage_error;
    first = 2;
  } else if (argc > 1 && std::strcmp(argv[1], "--root") == 0) {
    if (argc < 3) return usage();
    if (!use_root(argv[2])) return usage_error;
    first = 3;
  }
  if (first < argc && argv[first][0] == '-') {
    std::fprintf(stderr, "hbmachine: unknown option '%s' (hbmachine --help lists the commands)\n", argv[first]);
    return usage_error;
  }
  return run(argc - first, argv + first);
}
