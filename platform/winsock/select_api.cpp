// Windows Sockets' select over the platform's descriptor sets: a failed
// non-blocking connect is in the exception set, never writable.
#include <vector>

#include <winsock.h>

#include "core/clock.h"
#include "core/last_error.h"
#include "winsock/socket_object.h"

namespace hb::ws {
namespace {

enum which_set { kRead, kWrite, kExcept };

struct entry {
  std::shared_ptr<socket_object> socket;
  which_set set;
  bool ready = false;
};

// What to poll for an entry; fd -1 leaves out one that cannot become ready
// (Linux reports hang-ups whatever is asked, which would never let it
// sleep).
pollfd poll_of(const entry& e) {
  const socket_object& s = *e.socket;
  switch (s.state.load()) {
    case link_state::connecting:
      return {s.fd, static_cast<short>(POLLOUT | (e.set == kRead ? POLLIN : 0)), 0};
    case link_state::connected:
      if (e.set == kExcept) break;
      return {s.fd, static_cast<short>(e.set == kRead ? POLLIN : POLLOUT), 0};
    case link_state::failed:
      if (e.set == kExcept) return {s.fd, 0, 0};
      break;
    case link_state::fresh: break;
  }
  return {-1, 0, 0};
}

bool ready_now(const entry& e, short revents) {
  switch (e.socket->state.load()) {
    case link_state::connected:
      if (e.set == kRead) return revents & (POLLIN | POLLERR | POLLHUP);
      if (e.set == kWrite) return revents & (POLLOUT | POLLERR | POLLHUP);
      return false;
    case link_state::failed: return e.set == kExcept;
    default: return false;
  }
}

uint64_t deadline_of(const timeval* timeout) {
  constexpr uint64_t kLongest = uint64_t{1} << 40;  // ms; far beyond any caller's wait
  if (!timeout) return kNoDeadline;
  uint64_t seconds = static_cast<uint64_t>(timeout->tv_sec);
  if (seconds >= kLongest / 1000) return kNoDeadline;
  return clock_now_ms() + seconds * 1000 + (static_cast<uint64_t>(timeout->tv_usec) + 999) / 1000;
}

// The sockets of the three sets, in order; false (error set) for a bad one.
bool gather(fd_set* const sets[3], std::vector<entry>& out) {
  for (int k = 0; k < 3; ++k) {
    if (!sets[k]) continue;
    for (u_int i = 0; i < sets[k]->fd_count; ++i) {
      auto object = socket_of(sets[k]->fd_array[i]);
      if (!object) return false;
      out.push_back({std::move(object), static_cast<which_set>(k)});
    }
  }
  return true;
}

int wait_and_mark(std::vector<entry>& entries, uint64_t deadline) {
  std::vector<pollfd> fds(entries.size());
  // A failed connect asked about in the exception set answers at once.
  for (const entry& e : entries)
    if (e.set == kExcept && e.socket->state == link_state::failed) deadline = clock_now_ms();
  for (;;) {
    for (size_t i = 0; i < entries.size(); ++i) fds[i] = poll_of(entries[i]);
    wait_end end = wait_for(fds.data(), fds.size(), deadline, nullptr);
    int count = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      settle_from(*entries[i].socket, fds[i].revents);
      entries[i].ready = ready_now(entries[i], fds[i].revents);
      count += entries[i].ready ? 1 : 0;
    }
    if (count > 0 || end != wait_end::ready) return count;
  }
}

void keep_ready(fd_set* const sets[3], const std::vector<entry>& entries) {
  size_t next = 0;
  for (int k = 0; k < 3; ++k) {
    if (!sets[k]) continue;
    u_int kept = 0;
    for (u_int i = 0, n = sets[k]->fd_count; i < n; ++i, ++next)
      if (entries[next].ready) sets[k]->fd_array[kept++] = sets[k]->fd_array[i];
    sets[k]->fd_count = kept;
  }
}

}  // namespace
}  // namespace hb::ws

using namespace hb;

int WINAPI select(int, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const struct timeval* timeout) {
  if (!ws::started()) return fail(WSANOTINITIALISED, SOCKET_ERROR);
  fd_set* const sets[3] = {readfds, writefds, exceptfds};
  for (fd_set* set : sets)
    if (set && set->fd_count > FD_SETSIZE) return fail(WSAEINVAL, SOCKET_ERROR);
  if (timeout && (timeout->tv_sec < 0 || timeout->tv_usec < 0)) return fail(WSAEINVAL, SOCKET_ERROR);
  std::vector<ws::entry> entries;
  if (!ws::gather(sets, entries)) return SOCKET_ERROR;
  if (entries.empty()) return fail(WSAEINVAL, SOCKET_ERROR);
  int count = ws::wait_and_mark(entries, ws::deadline_of(timeout));
  ws::keep_ready(sets, entries);
  SetLastError(ERROR_SUCCESS);
  return count;
}

int WINAPI __WSAFDIsSet(SOCKET s, fd_set* set) {
  if (!set) return 0;
  for (u_int i = 0, n = hb_ws_fd_used(set); i < n; ++i)
    if (set->fd_array[i] == s) return 1;
  return 0;
}
