// Windows Sockets' TCP sockets against a loopback peer of the test's own:
// connect, send, receive, close and reset, non-blocking connects awaited
// with select, time-outs on the layer's clock, shutdown, bad handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include <winsock2.h>
#include <hb_testing.h>

#include "hb_waits.h"
#include "loopback_peer.h"

namespace {

// A call's return value with the error read straight after it on the same thread, since the last
// error is kept per thread. The error is 0 when the call succeeded.
struct call_result {
  int rc;
  int error;
};

class Sockets : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 0), &data), 0);
  }
  void TearDown() override {
    // A test that closes the socket itself sets s_ to INVALID_SOCKET, so it is not closed twice
    // here. The clock goes back to real time so that a virtual one does not reach the next test.
    if (s_ != INVALID_SOCKET) closesocket(s_);
    HbClockSetVirtual(FALSE);
    WSACleanup();
  }
  // Blocking calls of the socket under test wait as long as their peer
  // takes: one that never ends ends the run instead of holding it.
  hbtest::wait_guard guard_{hbtest::kWaitMs, "the end of a test of blocking socket calls"};

  static sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    return a;
  }
  void open_socket() {
    s_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(s_, INVALID_SOCKET);
  }
  call_result connect_to(uint16_t port) {
    sockaddr_in a = loopback(port);
    int rc = connect(s_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return {rc, rc == 0 ? 0 : WSAGetLastError()};
  }
  void set_non_blocking(bool on) {
    u_long mode = on ? 1 : 0;
    ASSERT_EQ(ioctlsocket(s_, FIONBIO, &mode), 0);
  }
  // Appends what arrived to into, so a loop can gather a stream piece by piece. An rc of 0, the
  // end of the stream, counts as success and carries no error.
  call_result receive(std::string& into, int len, int flags = 0) {
    std::string buf(static_cast<size_t>(len), '\0');
    int rc = recv(s_, buf.data(), len, flags);
    if (rc > 0) into.append(buf.data(), static_cast<size_t>(rc));
    return {rc, rc >= 0 ? 0 : WSAGetLastError()};
  }
  call_result send_text(const std::string& text) {
    int rc = send(s_, text.data(), static_cast<int>(text.size()), 0);
    return {rc, rc >= 0 ? 0 : WSAGetLastError()};
  }
  int pending_error() {
    // The -1 start value keeps a call that writes nothing from passing for "no error", which is 0.
    int error = -1, size = sizeof error;
    EXPECT_EQ(getsockopt(s_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size), 0);
    EXPECT_EQ(size, static_cast<int>(sizeof error));
    return error;
  }

  SOCKET s_ = INVALID_SOCKET;
};

TEST_F(Sockets, ConnectSendReceiveInPiecesAndAnOrderlyClose) {
  peer::listener server;
  open_socket();
  BOOL on = TRUE;
  ASSERT_EQ(setsockopt(s_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&on), sizeof on), 0);
  int got = 0, size = sizeof got;
  ASSERT_EQ(getsockopt(s_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&got), &size), 0);
  EXPECT_EQ(got, 1);
  ASSERT_EQ(connect_to(server.port()).rc, 0);
  peer::connection c = server.accept();

  EXPECT_EQ(send_text("hello server").rc, 12);
  EXPECT_EQ(c.receive_exactly(12), "hello server");

  c.send_all("0123456789");
  std::string arrived;
  ASSERT_EQ(receive(arrived, 1, MSG_PEEK).rc, 1);  // waits for the data; leaves it
  u_long ready = 0;
  // The peek took nothing from the queue, so all ten bytes still count as ready.
  ASSERT_EQ(ioctlsocket(s_, FIONREAD, &ready), 0);
  EXPECT_EQ(ready, 10u);
  arrived.clear();
  // At most 4 bytes come per call, so ten need at least three receives, such as 4, 4 and 2. The
  // loop also accepts smaller pieces, as a stream promises no particular split.
  while (arrived.size() < 10) {
    call_result r = receive(arrived, 4);
    ASSERT_GT(r.rc, 0);
    ASSERT_LE(r.rc, 4);
  }
  EXPECT_EQ(arrived, "0123456789");

  c.close();
  EXPECT_EQ(receive(arrived, 16).rc, 0) << "the peer's close reads as 0";
  // The end of the stream is a lasting state: a second receive reports 0 again and does not wait.
  EXPECT_EQ(receive(arrived, 16).rc, 0);
}

TEST_F(Sockets, APeerResetIsReported) {
  peer::listener server;
  open_socket();
  ASSERT_EQ(connect_to(server.port()).rc, 0);
  peer::connection c = server.accept();
  c.reset();
  std::string arrived;
  call_result r = receive(arrived, 16);
  EXPECT_EQ(r.rc, SOCKET_ERROR);
  EXPECT_EQ(r.error, WSAECONNRESET);
}

// A non-blocking connect, awaited as the corporate client does: for
// writability, with the exception set beside it.
TEST_F(Sockets, ANonBlockingConnectToAListeningPortBecomesWritable) {
  peer::listener server;
  open_socket();
  set_non_blocking(true);
  call_result r = connect_to(server.port());
  EXPECT_EQ(r.rc, SOCKET_ERROR);
  EXPECT_EQ(r.error, WSAEWOULDBLOCK);
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(s_, &writable);
  FD_SET(s_, &failed);
  // With no time given, select waits without limit, and guard_ bounds the test. The socket sits in
  // two sets but is ready in one, hence the count of 1. The first argument is ignored by Windows
  // Sockets.
  EXPECT_EQ(select(0, nullptr, &writable, &failed, nullptr), 1);
  EXPECT_TRUE(FD_ISSET(s_, &writable));
  // On return select leaves only the ready sockets in each set, so an empty set means that the
  // connect did not fail.
  EXPECT_EQ(failed.fd_count, 0u);
  EXPECT_EQ(pending_error(), 0);
  set_non_blocking(false);
  // The system completes the connection into the listener's queue by itself, which is why the
  // socket could become writable before this accept.
  peer::connection c = server.accept();
  EXPECT_EQ(send_text("ok").rc, 2);
  EXPECT_EQ(c.receive_exactly(2), "ok");
}

TEST_F(Sockets, ANonBlockingConnectToAClosedPortFailsInTheExceptionSet) {
  peer::refusing_port closed;
  open_socket();
  set_non_blocking(true);
  // The call only starts the connect, so even a port that refuses first answers WSAEWOULDBLOCK.
  // The refusal shows up later, through select and SO_ERROR.
  EXPECT_EQ(connect_to(closed.port()).error, WSAEWOULDBLOCK);
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(s_, &writable);
  FD_SET(s_, &failed);
  EXPECT_EQ(select(0, nullptr, &writable, &failed, nullptr), 1);
  EXPECT_EQ(writable.fd_count, 0u) << "never writable";
  EXPECT_TRUE(FD_ISSET(s_, &failed));
  // Asked for writability alone, it stays not ready until the time is up.
  FD_SET(s_, &writable);
  // A zero time makes select poll and return at once. The socket had to be added again because the
  // previous select removed it from the writable set.
  timeval now{0, 0};
  EXPECT_EQ(select(0, nullptr, &writable, nullptr, &now), 0);
  EXPECT_EQ(writable.fd_count, 0u);
  // Neither select used up the failure: it stays with the socket until SO_ERROR is read, which
  // also resets it to 0.
  EXPECT_EQ(pending_error(), WSAECONNREFUSED);
  EXPECT_EQ(pending_error(), 0) << "reading the error clears it";
}

// As the corporate client waits: writability alone, for 2 seconds of the
// layer's clock; a refused connect never becomes writable.
TEST_F(Sockets, AWriteOnlySelectOnARefusedConnectWaitsOutItsTime) {
  peer::refusing_port closed;
  open_socket();
  set_non_blocking(true);
  EXPECT_EQ(connect_to(closed.port()).error, WSAEWOULDBLOCK);
  // The clock turns virtual before the start is noted and before the wait begins, so the select's
  // 2 seconds are measured on the clock that the test moves.
  HbClockSetVirtual(TRUE);
  ULONGLONG start = HbClockNow();
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(s_, &writable);
  int ready = -1;
  // The select needs a thread of its own, since it sleeps until this thread moves the clock.
  std::thread t([&] {
    timeval two_seconds{2, 0};
    ready = select(0, nullptr, &writable, nullptr, &two_seconds);
  });
  // The clock may move only once the other thread sleeps. Advanced earlier, it would already stand
  // at start + 2000 when select began, and the wait would then run to start + 4000, which nothing
  // here reaches.
  EXPECT_TRUE(hbtest::spin_until([] { return HbSocketWaitsAsleep() != 0; }, hbtest::kWaitMs,
                                 "the other thread asleep on the socket"));
  HbClockAdvance(2000);
  t.join();
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(writable.fd_count, 0u);
  EXPECT_EQ(HbClockNow() - start, 2000u);
  // A select that timed out leaves the refusal in place, still to be read as the pending error.
  EXPECT_EQ(pending_error(), WSAECONNREFUSED);
}

// Closing a socket ends a receive that another thread sleeps in.
TEST_F(Sockets, ClosingASocketEndsAReceiveAsleepOnIt) {
  peer::listener server;
  open_socket();
  ASSERT_EQ(connect_to(server.port()).rc, 0);
  peer::connection c = server.accept();
  std::string arrived;
  call_result waited{};
  std::thread t([&] { waited = receive(arrived, 8); });
  EXPECT_TRUE(hbtest::spin_until([] { return HbSocketWaitsAsleep() != 0; }, hbtest::kWaitMs,
                                 "the other thread asleep on the socket"));
  // The close comes only after the other thread is seen asleep, so it meets a receive already
  // under way and not one that starts on a closed socket.
  EXPECT_EQ(closesocket(s_), 0);
  // The sleeping receive was given the handle when it was called, so clearing s_ does not disturb
  // it; it keeps TearDown from closing the socket again.
  s_ = INVALID_SOCKET;
  t.join();
  EXPECT_EQ(waited.rc, SOCKET_ERROR);
  EXPECT_EQ(waited.error, WSAEINTR);
}

TEST_F(Sockets, ABlockingConnectToAClosedPortIsRefused) {
  peer::refusing_port closed;
  open_socket();
  // A blocking connect waits for the outcome and reports the refusal itself, with no select or
  // SO_ERROR in between.
  EXPECT_EQ(connect_to(closed.port()).error, WSAECONNREFUSED);
}

TEST_F(Sockets, ReceiveTimesOutOnTheLayersClockAndWouldBlockWhenNonBlocking) {
  peer::listener server;
  open_socket();
  ASSERT_EQ(connect_to(server.port()).rc, 0);
  peer::connection c = server.accept();
  std::string arrived;

  // The peer has sent nothing, so the queue is empty: a non-blocking receive must fail at once,
  // while the blocking one further down has to wait out its time.
  set_non_blocking(true);
  call_result r = receive(arrived, 8);
  EXPECT_EQ(r.rc, SOCKET_ERROR);
  EXPECT_EQ(r.error, WSAEWOULDBLOCK);
  set_non_blocking(false);

  // Windows takes this time-out as a DWORD of milliseconds, where Linux's option of the same name
  // takes a timeval.
  DWORD ms = 2000;
  ASSERT_EQ(setsockopt(s_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&ms), sizeof ms), 0);
  HbClockSetVirtual(TRUE);
  ULONGLONG start = HbClockNow();
  call_result waited{};
  std::thread t([&] { waited = receive(arrived, 8); });
  EXPECT_TRUE(hbtest::spin_until([] { return HbSocketWaitsAsleep() != 0; }, hbtest::kWaitMs,
                                 "the other thread asleep on the socket"));
  // Advancing by exactly the time-out is enough to end the wait, and the elapsed 2000 checked
  // below shows that nothing else moved the clock.
  HbClockAdvance(2000);
  t.join();
  EXPECT_EQ(waited.rc, SOCKET_ERROR);
  EXPECT_EQ(waited.error, WSAETIMEDOUT);
  EXPECT_EQ(HbClockNow() - start, 2000u);
}

TEST_F(Sockets, ShutdownOfTheSendingSideThenDraining) {
  peer::listener server;
  open_socket();
  ASSERT_EQ(connect_to(server.port()).rc, 0);
  peer::connection c = server.accept();
  EXPECT_EQ(send_text("last words").rc, 10);
  // Shutting down the sending side tells the peer that the stream has ended, which lets
  // receive_to_end return. The other direction stays open for the peer's answer.
  ASSERT_EQ(shutdown(s_, SD_SEND), 0);
  EXPECT_EQ(c.receive_to_end(), "last words");
  // The peer closes right after sending, yet the queued bytes must all be read before the end
  // shows. 100 bytes in pieces of at most 32 take at least four receives, such as 32, 32, 32 and
  // 4, and then one that returns 0.
  c.send_all(std::string(100, 'r'));
  c.close();
  std::string drained;
  call_result r;
  while ((r = receive(drained, 32)).rc > 0) ASSERT_LE(r.rc, 32);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(drained, std::string(100, 'r'));
  EXPECT_EQ(send_text("more").error, WSAESHUTDOWN);
  // The valid directions are 0, 1 and 2 (receive, send, both), so 7 is refused as an argument.
  EXPECT_EQ(shutdown(s_, 7), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(Sockets, AReceivingSideShutDownRefusesReceives) {
  peer::listener server;
  open_socket();
  ASSERT_EQ(connect_to(server.port()).rc, 0);
  peer::connection c = server.accept();
  ASSERT_EQ(shutdown(s_, SD_RECEIVE), 0);
  std::string arrived;
  EXPECT_EQ(receive(arrived, 8).error, WSAESHUTDOWN);
  // Only the receiving half is shut, so sending still works and the peer gets the five bytes.
  EXPECT_EQ(send_text("still").rc, 5);
  EXPECT_EQ(c.receive_exactly(5), "still");
}

TEST_F(Sockets, CallsOnSocketsNeverConnectedSayNotConnected) {
  open_socket();
  std::string arrived;
  EXPECT_EQ(receive(arrived, 8).error, WSAENOTCONN);
  EXPECT_EQ(send_text("x").error, WSAENOTCONN);
  EXPECT_EQ(shutdown(s_, SD_BOTH), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
}

// A closed or made-up SOCKET is no socket, even when its number is one of
// the process's descriptors or another kind of handle.
TEST_F(Sockets, BadAndClosedSocketsAreNoSockets) {
  peer::listener server;
  open_socket();
  // The old number is kept for the list below, where it must no longer name a socket.
  SOCKET closed = s_;
  ASSERT_EQ(closesocket(closed), 0);
  s_ = INVALID_SOCKET;
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The listener's descriptor is a real socket to Linux, so a layer that handed the number
  // straight to the system would not fail on it as required. The event is a valid handle of
  // another kind.
  const SOCKET bad[] = {closed, 0, INVALID_SOCKET, static_cast<SOCKET>(server.fd()), 0x12345678,
                        reinterpret_cast<SOCKET>(event)};
  for (SOCKET b : bad) {
    SCOPED_TRACE(b);
    char buf[4] = {};
    int n = 0, size = sizeof n;
    u_long arg = 1;
    sockaddr_in a = loopback(server.port());
    fd_set set;
    FD_ZERO(&set);
    FD_SET(b, &set);
    timeval now{0, 0};
    const std::function<int()> calls[] = {
        [&] { return send(b, "x", 1, 0); },
        [&] { return recv(b, buf, sizeof buf, 0); },
        [&] { return connect(b, reinterpret_cast<sockaddr*>(&a), sizeof a); },
        [&] { return shutdown(b, SD_BOTH); },
        [&] { return ioctlsocket(b, FIONBIO, &arg); },
        [&] { return setsockopt(b, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&n), sizeof n); },
        [&] { return getsockopt(b, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&n), &size); },
        [&] { return select(0, &set, nullptr, nullptr, &now); },
        [&] { return closesocket(b); }};
    for (size_t i = 0; i < std::size(calls); ++i) {
      // Clearing the error first keeps a WSAENOTSOCK left by the previous call from passing for
      // this one's.
      WSASetLastError(0);
      EXPECT_EQ(calls[i](), SOCKET_ERROR) << "call " << i;
      EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK) << "call " << i;
    }
  }
  // The event must still be open here: the refused closesocket may not have closed a handle that
  // is not a socket.
  EXPECT_TRUE(CloseHandle(event));
}

TEST_F(Sockets, SelectRefusesSetsItCannotTake) {
  open_socket();
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s_, &set);
  timeval now{0, 0};
  // The count claims one socket more than the set's array has room for, so select has to check it
  // before it walks the array.
  set.fd_count = FD_SETSIZE + 1;
  EXPECT_EQ(select(0, &set, nullptr, nullptr, &now), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  fd_set* none = nullptr;
  // With no sets, or with only empty ones as below, there is nothing to wait for. That is an
  // error, not a sleep until the time is up.
  EXPECT_EQ(select(0, none, none, none, &now), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  FD_ZERO(&set);
  EXPECT_EQ(select(0, &set, &set, &set, &now), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  FD_SET(s_, &set);
  timeval backwards{-1, 0};
  EXPECT_EQ(select(0, &set, nullptr, nullptr, &backwards), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

// The set's helpers stay within the set however many sockets are added.
TEST(SocketSets, HelpersStayWithinTheSet) {
  // The words after the set act as a tripwire: a helper that writes past the set's array changes a
  // 0xAB there.
  struct guarded {
    fd_set set;
    SOCKET after[4];
  } g;
  std::fill(std::begin(g.after), std::end(g.after), SOCKET(0xAB));
  FD_ZERO(&g.set);
  // Eight more sockets are offered than fit. The surplus is dropped, so the set ends up holding 1
  // to FD_SETSIZE.
  for (SOCKET s = 1; s <= FD_SETSIZE + 8; ++s) FD_SET(s, &g.set);
  FD_SET(SOCKET(1), &g.set);
  EXPECT_EQ(g.set.fd_count, static_cast<u_int>(FD_SETSIZE));
  for (SOCKET a : g.after) EXPECT_EQ(a, SOCKET(0xAB));
  EXPECT_TRUE(FD_ISSET(SOCKET(FD_SETSIZE), &g.set));
  EXPECT_FALSE(FD_ISSET(SOCKET(FD_SETSIZE + 1), &g.set));
  // Taking out an entry near the front must keep the others: 2 is gone, 3 is still found, and the
  // count drops by one.
  FD_CLR(SOCKET(2), &g.set);
  EXPECT_EQ(g.set.fd_count, static_cast<u_int>(FD_SETSIZE - 1));
  EXPECT_FALSE(FD_ISSET(SOCKET(2), &g.set));
  EXPECT_TRUE(FD_ISSET(SOCKET(3), &g.set));
  // The count now lies beyond the array. As 9999 is not in the set, a search for it runs to its
  // limit, which must be the array's size and not this count.
  g.set.fd_count = 1000;  // what a careless caller leaves
  EXPECT_FALSE(FD_ISSET(SOCKET(9999), &g.set));
  FD_CLR(SOCKET(9999), &g.set);
  for (SOCKET a : g.after) EXPECT_EQ(a, SOCKET(0xAB));
}

TEST_F(Sockets, OptionsAndTheirChecks) {
  open_socket();
  DWORD ms = 1500, got = 0;
  int size = sizeof got;
  ASSERT_EQ(setsockopt(s_, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<char*>(&ms), sizeof ms), 0);
  ASSERT_EQ(getsockopt(s_, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<char*>(&got), &size), 0);
  EXPECT_EQ(got, 1500u);
  BOOL on = TRUE;
  EXPECT_EQ(setsockopt(s_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<char*>(&on), sizeof on), 0);
  // Two bytes are too few for the DWORD that the option takes, so the length is checked before the
  // value is read.
  EXPECT_EQ(setsockopt(s_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&ms), 2), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(setsockopt(s_, SOL_SOCKET, 0x7777, reinterpret_cast<char*>(&on), sizeof on), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
  // On the way in, size tells how much room the caller's buffer has, and 2 bytes cannot hold the
  // int that SO_ERROR returns.
  size = 2;
  EXPECT_EQ(getsockopt(s_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&got), &size), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  u_long arg = 0;
  EXPECT_EQ(ioctlsocket(s_, 0x1234, &arg), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

// Sockets stay in the process: a program it starts inherits none.
TEST_F(Sockets, ASocketIsNotInheritedByStartedPrograms) {
  // The descriptors from before are left out, so sockets that the test program already held do not
  // count. What remains is the one behind the new SOCKET.
  std::set<int> before = peer::socket_descriptors();
  open_socket();
  int fresh = 0;
  for (int fd : peer::socket_descriptors())
    if (!before.count(fd)) {
      ++fresh;
      EXPECT_TRUE(peer::closed_on_exec(fd)) << fd;
    }
  // Exactly one new descriptor also proves that the loop above had something to check.
  EXPECT_EQ(fresh, 1);
}

// This uses no fixture because its first calls need a process in which no start-up stands.
TEST(SocketStartUp, VersionsAndCallsBeforeStartUp) {
  EXPECT_EQ(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  struct {
    WORD asked;
    int rc;
    WORD granted;
  } const cases[] = {{MAKEWORD(1, 0), 0, MAKEWORD(1, 0)},
                     {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
                     {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
                     {MAKEWORD(0, 9), WSAVERNOTSUPPORTED, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    WSADATA data{};
    EXPECT_EQ(WSAStartup(c.asked, &data), c.rc);
    if (c.rc != 0) continue;
    EXPECT_EQ(data.wVersion, c.granted);
    EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
    // Each granted start-up is paired with a clean-up, so every case begins from the same state.
    EXPECT_EQ(WSACleanup(), 0);
  }
  // A refused start-up is not counted, so it needs no clean-up.
  EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), nullptr), WSAEFAULT);
}

TEST(SocketAddresses, DottedAddressesAndByteOrder) {
  // The last part fills all the bytes that remain: in "10.65536" the 65536 is 0x010000 over three
  // bytes, giving 0x0a010000. A leading 0x means hexadecimal and a leading 0 octal, so 017 is 15,
  // or 0x0f.
  struct {
    const char* text;
    ULONG host_order;
  } const cases[] = {
      {"127.0.0.1", 0x7f000001}, {"10.1.2.3", 0x0a010203}, {"0x7f.1", 0x7f000001}, {"10.65536", 0x0a010000},
      {"017.0.0.1", 0x0f000001}, {"4294967295", 0xffffffff}, {"0.0.0.0", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ntohl(inet_addr(c.text)), c.host_order) << c.text;
  // Among these are five parts, values over 255 in a one-byte part, a 9 in an octal number and an
  // empty part.
  for (const char* bad : {"", "1.2.3.4.5", "256.1.1.1", "1.2.3.256", "09.1.1.1", "a.b.c.d", "1..2"})
    EXPECT_EQ(inet_addr(bad), INADDR_NONE) << bad;
  EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
  in_addr a;
  a.s_addr = inet_addr("192.168.1.20");
  EXPECT_STREQ(inet_ntoa(a), "192.168.1.20");
  // The swapped values are those of a little-endian machine, where network order reverses the
  // bytes.
  EXPECT_EQ(htons(0x1234), 0x3412);
  EXPECT_EQ(ntohs(htons(8080)), 8080);
  EXPECT_EQ(htonl(0x01020304), 0x04030201u);
}

// The calls are found by the platform's names, whatever their symbols here.
TEST(SocketStartUp, FoundByTheirNamesInTheLibraries) {
  HMODULE m = LoadLibraryA("ws2_32.dll");
  ASSERT_NE(m, nullptr);
  struct {
    const char* name;
    void* fn;
  } const calls[] = {{"socket", reinterpret_cast<void*>(&socket)},
                     {"connect", reinterpret_cast<void*>(&connect)},
                     {"select", reinterpret_cast<void*>(static_cast<int (*)(int, fd_set*, fd_set*, fd_set*,
                                                                           const timeval*)>(&select))},
                     {"recv", reinterpret_cast<void*>(&recv)},
                     {"inet_addr", reinterpret_cast<void*>(&inet_addr)},
                     {"closesocket", reinterpret_cast<void*>(&closesocket)},
                     {"ioctlsocket", reinterpret_cast<void*>(&ioctlsocket)}};
  // The address found by name must equal the one linked directly, so both routes reach the same
  // function.
  for (const auto& c : calls) EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(m, c.name)), c.fn) << c.name;
  FreeLibrary(m);
}

}  // namespace
