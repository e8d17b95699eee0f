// Two writers racing each other to a slow server in another process: every
// record reaches the server under its own message, none under another's.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "interfaces/browser_transfer.h"
#include "transfer_connection.h"
#include "transfer_double_process.h"

namespace {

constexpr int kChanges = 20;

void write_all(UINT message, const std::string& prefix) {
  transfer_connection connection;
  ASSERT_TRUE(connection.search());
  for (int i = 0; i < kChanges; ++i) {
    const std::string host = prefix + std::to_string(i);
    connection.send(message, host.c_str(), static_cast<DWORD>(host.size() + 1), 0);
  }
}

}  // namespace

TEST(RacingWriters, EveryChangeArrivesUnderItsOwnMessage) {
  hbtest::transfer_double server;
  ASSERT_TRUE(server.start({"--slow", "3"}));
  std::thread hosts(write_all, tm_active_host, "hosts.example");
  std::thread excepts(write_all, tm_add_to_except, "excepts.example");
  hosts.join();
  excepts.join();
  for (int i = 0; i < kChanges; ++i) {
    EXPECT_EQ(server.count("host hosts.example" + std::to_string(i)), 1u) << i;
    EXPECT_EQ(server.count("except excepts.example" + std::to_string(i)), 1u) << i;
  }
  for (const std::string& line : server.lines()) {
    EXPECT_EQ(line.find("host excepts"), std::string::npos) << line;
    EXPECT_EQ(line.find("except hosts"), std::string::npos) << line;
  }
  EXPECT_TRUE(server.close());
}
