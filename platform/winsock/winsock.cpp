// Windows Sockets start-up, errors and gethostbyname, with its host record
// in each thread's own storage; and the test hook that holds look-ups.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <winsock.h>
#include <hb_testing.h>

#include "core/last_error.h"
#include "winsock/name_lookup.h"
#include "winsock/socket_object.h"

namespace hb::ws {
namespace {

// The major number is in the low byte and the minor in the high byte.
constexpr WORD kHighestVersion = 0x0202;  // 2.2

std::mutex g_startup_lock;
int g_startups = 0;              // under the lock
// It changes only under the lock, together with the count, while started() reads it without
// locking.
std::atomic<bool> g_running{false};  // g_startups > 0, read by every call

// The host record of one thread and the text it points into.
struct host_storage {
  std::string name;
  std::vector<std::string> aliases;
  std::vector<char*> alias_list;
  std::vector<std::array<uint8_t, 4>> addresses;
  std::vector<char*> address_list;
  hostent record{};
};
thread_local std::unique_ptr<host_storage> t_host;

// Fills a new record on the heap. The answer's text is moved in first and the pointers are taken
// afterwards, since moving a short string would leave them aimed at the old object. A null ends
// both lists.
hostent* store(host_answer&& answer) {
  auto s = std::make_unique<host_storage>();
  s->name = std::move(answer.name);
  s->aliases = std::move(answer.aliases);
  s->addresses = std::move(answer.addresses);
  for (auto& a : s->aliases) s->alias_list.push_back(a.data());
  s->alias_list.push_back(nullptr);
  for (auto& a : s->addresses) s->address_list.push_back(reinterpret_cast<char*>(a.data()));
  s->address_list.push_back(nullptr);
  s->record.h_name = s->name.data();
  s->record.h_aliases = s->alias_list.data();
  s->record.h_addrtype = 2;  // AF_INET
  s->record.h_length = 4;
  s->record.h_addr_list = s->address_list.data();
  // This frees the thread's previous record, so a hostent from an earlier look-up on this thread
  // is no longer valid. Other threads' records are untouched.
  t_host = std::move(s);
  return &t_host->record;
}

// Look-ups held by a test until it lets them go.
struct lookup_hold {
  std::mutex lock;
  std::condition_variable released;
  bool holding = false;
  uint64_t generation = 0;
  HANDLE held_event = nullptr;
};
lookup_hold& hold() {
  // Never deleted, so a thread still waiting while the process exits does not lose its lock.
  static auto* h = new lookup_hold;
  return *h;
}

void wait_while_held() {
  lookup_hold& h = hold();
  std::unique_lock<std::mutex> lk(h.lock);
  if (!h.holding) return;
  uint64_t generation = h.generation;
  if (h.held_event) SetEvent(h.held_event);
  // The generation frees a waiter even if a new hold starts before it wakes: it noted 0, the
  // release made it 1, and the difference ends the wait although holding is true again.
  h.released.wait(lk, [&] { return !h.holding || h.generation != generation; });
}

}  // namespace

bool started() { return g_running.load(std::memory_order_acquire); }

}  // namespace hb::ws

using namespace hb;

int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  BYTE major = LOBYTE(wVersionRequested), minor = HIBYTE(wVersionRequested);
  if (major < 1) return WSAVERNOTSUPPORTED;
  if (!lpWSAData) return WSAEFAULT;
  std::memset(lpWSAData, 0, sizeof *lpWSAData);
  // Anything above 2.2 is granted as 2.2, so a request for 2.5 or 3.1 gets 2.2, while 1.1 is
  // returned as asked.
  WORD granted = (major > 2 || (major == 2 && minor > 2)) ? ws::kHighestVersion : wVersionRequested;
  lpWSAData->wVersion = granted;
  lpWSAData->wHighVersion = ws::kHighestVersion;
  std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
  std::strcpy(lpWSAData->szSystemStatus, "Running");
  // From version 2 on these limits stay 0 from the memset.
  if (major == 1) {
    lpWSAData->iMaxSockets = 32767;
    lpWSAData->iMaxUdpDg = 65467;
  }
  std::lock_guard<std::mutex> g(ws::g_startup_lock);
  ++ws::g_startups;
  ws::g_running = true;
  return 0;
}

int WINAPI WSACleanup(void) {
  {
    std::lock_guard<std::mutex> g(ws::g_startup_lock);
    if (ws::g_startups == 0) return fail(WSANOTINITIALISED, SOCKET_ERROR);
    --ws::g_startups;
    ws::g_running = ws::g_startups > 0;
  }
  // The calling thread's host record goes even when other start-ups still stand.
  ws::t_host.reset();
  return 0;
}

// Socket errors share the thread's last error with the rest of the platform, so any later call
// that sets it replaces them.
int WINAPI WSAGetLastError(void) { return static_cast<int>(GetLastError()); }

void WINAPI WSASetLastError(int iError) { SetLastError(static_cast<DWORD>(iError)); }

int WINAPI WSACancelBlockingCall(void) {
  if (!ws::started()) return fail(WSANOTINITIALISED, SOCKET_ERROR);
  return fail(WSAEOPNOTSUPP, SOCKET_ERROR);
}

struct hostent* WINAPI gethostbyname(const char* name) {
  if (!ws::started()) return fail(WSANOTINITIALISED, static_cast<hostent*>(nullptr));
  if (!name) return fail(WSAEFAULT, static_cast<hostent*>(nullptr));
  // The hold comes after the checks, so a call that fails them returns at once even while look-ups
  // are held.
  ws::wait_while_held();
  ws::host_answer answer = ws::look_up(name);
  if (answer.error) return fail(static_cast<DWORD>(answer.error), static_cast<hostent*>(nullptr));
  hostent* h = ws::store(std::move(answer));
  SetLastError(ERROR_SUCCESS);
  return h;
}

// Affects look-ups that reach wait_while_held from now on; each sets the event as it begins to
// wait, which tells the test that it is there.
void HbHoldNameLookups(HANDLE held) {
  ws::lookup_hold& h = ws::hold();
  std::lock_guard<std::mutex> g(h.lock);
  h.holding = true;
  h.held_event = held;
}

void HbReleaseNameLookups(void) {
  ws::lookup_hold& h = ws::hold();
  {
    std::lock_guard<std::mutex> g(h.lock);
    h.holding = false;
    h.held_event = nullptr;
    ++h.generation;
  }
  h.released.notify_all();
}
