// Windows Sockets name look-up: the root's hosts file, unknown names, the
// errors of each state, a held look-up that a cancel cannot stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

std::string dotted(const char* a) {
  auto* b = reinterpret_cast<const unsigned char*>(a);
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

struct found {
  std::string name;
  std::vector<std::string> aliases, addresses;
  int error = 0;
  bool operator==(const found&) const = default;
};

found look_up(const char* name) {
  found f;
  hostent* h = gethostbyname(name);
  if (!h) {
    f.error = WSAGetLastError();
    return f;
  }
  f.name = h->h_name;
  for (char** a = h->h_aliases; *a; ++a) f.aliases.push_back(*a);
  EXPECT_EQ(h->h_addrtype, 2);
  EXPECT_EQ(h->h_length, 4);
  for (char** a = h->h_addr_list; *a; ++a) f.addresses.push_back(dotted(*a));
  return f;
}

class Winsock : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hosts file lies in the root's Windows folder (whose "system32" the
    // root made), the names below it in other case.
    std::string etc = std::string(HbWindowsPath()) + "/system32/Drivers/ETC";
    std::filesystem::create_directories(etc);
    ASSERT_TRUE(hbtest::write_file(etc + "/HOSTS",
                                   "# the test machine's names\n"
                                   "127.0.0.1   localhost\n"
                                   "10.1.2.3    Firewall.Example.Test fw   # the first line names it\n"
                                   "10.1.2.4\tfirewall.example.test\n"
                                   "fe80::1     v6only.example.test\n"
                                   "not-an-address  broken.example.test\n"));
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  }
  void TearDown() override { WSACleanup(); }
};

TEST_F(Winsock, NamesFromTheHostsFile) {
  EXPECT_EQ(look_up("firewall.example.test"),
            (found{"Firewall.Example.Test", {"fw"}, {"10.1.2.3", "10.1.2.4"}, 0}));
  // An alias, in other case: only the line that names it.
  EXPECT_EQ(look_up("FW"), (found{"Firewall.Example.Test", {"fw"}, {"10.1.2.3"}, 0}));
  EXPECT_EQ(look_up("localhost").addresses, std::vector<std::string>{"127.0.0.1"});
  EXPECT_EQ(look_up("192.168.1.7"), (found{"192.168.1.7", {}, {"192.168.1.7"}, 0}));
}

TEST_F(Winsock, UnknownNamesAndNamesWithoutAnAddress) {
  EXPECT_EQ(look_up("no-such-host.invalid").error, WSAHOST_NOT_FOUND);
  EXPECT_EQ(look_up("invalid").error, WSAHOST_NOT_FOUND);
  EXPECT_EQ(look_up("").error, WSAHOST_NOT_FOUND);
  EXPECT_EQ(look_up(std::string(300, 'a').c_str()).error, WSAHOST_NOT_FOUND);
  EXPECT_EQ(look_up("v6only.example.test").error, WSANO_DATA);
  EXPECT_EQ(look_up("broken.example.test").error, WSANO_DATA);
  EXPECT_EQ(gethostbyname(nullptr), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

TEST(WinsockStates, ErrorsBeforeStartUpAndAfterCleanUp) {
  EXPECT_EQ(gethostbyname("localhost"), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  WSADATA data{};
  EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &data), WSAVERNOTSUPPORTED);
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
  EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_NE(gethostbyname("127.0.0.1"), nullptr) << "one start-up still stands";
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(gethostbyname("127.0.0.1"), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  WSASetLastError(WSAEINTR);
  EXPECT_EQ(WSAGetLastError(), WSAEINTR);
}

// The functions are found by name in both of the platform's libraries.
TEST(WinsockStates, FoundByNameInItsLibraries) {
  for (const char* library : {"ws2_32.dll", "WSOCK32.DLL"}) {
    HMODULE m = LoadLibraryA(library);
    ASSERT_NE(m, nullptr) << library;
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(m, "gethostbyname")),
              reinterpret_cast<void*>(&gethostbyname))
        << library;
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(m, "WSAStartup")), reinterpret_cast<void*>(&WSAStartup));
    FreeLibrary(m);
  }
}

// A look-up held by the test: cancelling the blocking call fails, as on
// Windows Sockets 2, and the answer still arrives once it is let go.
TEST_F(Winsock, AHeldLookUpIsNotCancelled) {
  HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HbHoldNameLookups(held);
  found answer;
  std::thread lookup([&] { answer = look_up("firewall.example.test"); });
  ASSERT_EQ(WaitForSingleObject(held, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(WSACancelBlockingCall(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEOPNOTSUPP);
  HbReleaseNameLookups();
  lookup.join();
  EXPECT_EQ(answer.addresses, (std::vector<std::string>{"10.1.2.3", "10.1.2.4"}));
  CloseHandle(held);
}

// The record stays until the thread's next call.
TEST_F(Winsock, TheRecordBelongsToTheThread) {
  hostent* mine = gethostbyname("fw");
  ASSERT_NE(mine, nullptr);
  std::thread other([] { EXPECT_NE(gethostbyname("localhost"), nullptr); });
  other.join();
  EXPECT_STREQ(mine->h_name, "Firewall.Example.Test");
}

}  // namespace
