// hbdrop: what the browser bar's trash can does with a dropped link, from the command line: the
// text in a section "ad_string" of its size, message 2258 to the window "trashmessagetarget",
// the section closed once the message has been handled.
//
//   hbdrop <text>       the text with its NUL
//   hbdrop --bare <text>  the text without a NUL, the section exactly its size
//   hbdrop --size N     N bytes of "x" (no NUL), for oversized sections
//
// Exit codes: 0 sent, 1 no receiver window, 2 usage, 3 no section.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

namespace {

constexpr UINT kAdStringMessage = 2258;

const char kUsage[] =
    "usage: hbdrop <text> | --bare <text> | --size N\n"
    "Hands a dropped link to the banner blocker's receiver (the window\n"
    "\"trashmessagetarget\" of a harbelt running bannerguard.hfp), as the browser\n"
    "bar's trash can does. Exit codes: 0 sent, 1 no receiver window, 2 usage,\n"
    "3 no section.\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string block;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc >= 2 && argv[1][0] == '-' && std::strcmp(argv[1], "--bare") != 0 && std::strcmp(argv[1], "--size") != 0) {
    std::fprintf(stderr, "hbdrop: unknown option '%s' (hbdrop --help says how to run it)\n", argv[1]);
    return 2;
  }
  if (argc == 2 && argv[1][0] != '-') {
    block.assign(argv[1], std::strlen(argv[1]) + 1);
  } else if (argc == 3 && std::strcmp(argv[1], "--bare") == 0) {
    block = argv[2];
  } else if (argc == 3 && std::strcmp(argv[1], "--size") == 0) {
    char* end = nullptr;
    const unsigned long size = std::strtoul(argv[2], &end, 10);
    if (*end || size == 0 || size > (64ul << 20)) return usage();
    block.assign(size, 'x');
  } else {
    return usage();
  }
  HWND receiver = FindWindowA("defwindowclass", "trashmessagetarget");
  if (!receiver) {
    std::fputs("hbdrop: the firewall is not loaded\n", stderr);
    return 1;
  }
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      static_cast<DWORD>(block.size()), "ad_string");
  if (!section) {
    std::fputs("hbdrop: can't create memory mapped file\n", stderr);
    return 3;
  }
  void* view = MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (!view) {
    CloseHandle(section);
    std::fputs("hbdrop: can't lock memory mapped file\n", stderr);
    return 3;
  }
  std::memcpy(view, block.data(), block.size());
  UnmapViewOfFile(view);
  SendMessageA(receiver, kAdStringMessage, 0, reinterpret_cast<LPARAM>(section));
  CloseHandle(section);
  std::printf("hbdrop: %zu bytes handed over\n", block.size());
  return 0;
}
