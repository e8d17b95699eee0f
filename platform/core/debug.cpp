// Debugger output into a sink tests read, and the debugger's presence.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include <hb_testing.h>

#include "attach/attach.h"
#include "core/handles.h"

namespace hb {
namespace {

// The sink keeps the most recent output only.
constexpr size_t kSinkLimit = 4 << 20;

struct debug_sink {
  std::mutex lock;
  std::string text;
  std::string snapshot;
};
debug_sink& sink() {
  static auto* s = new debug_sink;
  return *s;
}

}  // namespace
}  // namespace hb

using namespace hb;

void WINAPI OutputDebugStringA(LPCSTR s) {
  if (!s) return;
  const char* env = std::getenv("HB_DEBUG_OUTPUT");
  if (env && std::strcmp(env, "1") == 0) {
    std::fputs(s, stderr);
    std::fflush(stderr);
  }
  auto& k = sink();
  std::lock_guard<std::mutex> g(k.lock);
  k.text += s;
  if (k.text.size() > kSinkLimit) k.text.erase(0, k.text.size() - kSinkLimit / 2);
}

LPCSTR HbDebugOutput(void) {
  auto& k = sink();
  std::lock_guard<std::mutex> g(k.lock);
  k.snapshot = k.text;
  return k.snapshot.c_str();
}

namespace hb {

void core_reset_debug_output() {
  auto& k = sink();
  std::lock_guard<std::mutex> g(k.lock);
  k.text.clear();
}

}  // namespace hb

BOOL WINAPI IsDebuggerPresent(void) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  return FALSE;
}

void WINAPI DebugBreak(void) { ::raise(SIGTRAP); }
