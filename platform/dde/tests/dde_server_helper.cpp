// A DDE server in a process of its own for the tests: it registers the
// service given, takes the topics given (refusing others) and answers each
// request with "<topic>/<item>/<n>" (n counting its answers). It says
// "ready <control window>" and each event as a line. WM_USER+1 to its
// control window ends its conversations, WM_USER+2 uninitialises and ends
// the process.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <ddeml.h>
#include <hb_testing.h>

#include "hb_helper_waits.h"

namespace {

DWORD g_inst = 0;
std::set<std::string> g_topics;
std::vector<HCONV> g_convs;
int g_answers = 0;

std::string text(HSZ hsz) {
  char buf[256] = {};
  DdeQueryStringA(g_inst, hsz, buf, sizeof buf, CP_WINANSI);
  return buf;
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

HDDEDATA CALLBACK server(UINT type, UINT fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA, ULONG_PTR data1, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT: {
      std::string topic = text(hsz1);
      auto* cc = reinterpret_cast<const CONVCONTEXT*>(data1);
      say("connect " + topic + " service=" + text(hsz2) + (cc ? " context=" + std::to_string(cc->cb) : ""));
      return reinterpret_cast<HDDEDATA>(g_topics.count(topic) ? 1 : 0);
    }
    case XTYP_CONNECT_CONFIRM:
      g_convs.push_back(conv);
      say("confirm " + text(hsz1));
      return nullptr;
    case XTYP_REQUEST: {
      std::string answer = text(hsz1) + "/" + text(hsz2) + "/" + std::to_string(++g_answers);
      say("request " + text(hsz2) + " format=" + std::to_string(fmt));
      return DdeCreateDataHandle(g_inst, reinterpret_cast<LPBYTE>(answer.data()),
                                 static_cast<DWORD>(answer.size() + 1), 0, hsz2, fmt, 0);
    }
    case XTYP_DISCONNECT:
      say("disconnect");
      return nullptr;
  }
  return nullptr;
}

LRESULT CALLBACK control(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_USER + 1) {
    for (HCONV c : g_convs) DdeDisconnect(c);
    g_convs.clear();
    return 1;
  }
  if (msg == WM_USER + 2) {
    DdeUninitialize(g_inst);
    PostQuitMessage(0);
    return 1;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  for (int i = 2; i < argc; ++i) g_topics.insert(argv[i]);
  if (DdeInitializeA(&g_inst, server, APPCLASS_STANDARD, 0) != DMLERR_NO_ERROR) return 1;
  HSZ service = DdeCreateStringHandleA(g_inst, argv[1], CP_WINANSI);
  if (!DdeNameService(g_inst, service, nullptr, DNS_REGISTER)) return 1;
  WNDCLASSA wc{};
  wc.lpfnWndProc = control;
  wc.lpszClassName = "DdeHelperControl";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "DdeHelperControl", "DdeHelperControl", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                           nullptr, nullptr);
  std::printf("ready %u\n", HbHwndToU32(w));
  std::fflush(stdout);
  // Ended by its test, or by itself once its test is long gone.
  const bool ended = hbtest::dispatch_until_quit();
  say(ended ? "ended" : "gave up on its test");
  return ended ? 0 : 3;
}
