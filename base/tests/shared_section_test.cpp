// Shared sections between processes, with and without their mutex.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include <windows.h>

#include "base/module.h"
#include "hb_test.h"

TEST(SharedSection, WithoutMutexNothingLocks) {
  shared_section s;
  int data = 0;
  s.view = &data;
  EXPECT_EQ(s.lock(0), nullptr);
  EXPECT_FALSE(s.unlock());
}

TEST(SharedSection, LockWaitsForOtherProcessAndTakesAnAbandonedMutex) {
  std::string tag = std::to_string(GetCurrentProcessId());
  std::string mutex_name = "mutex_section_" + tag, ready_name = "ready_" + tag, go_name = "go_" + tag;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, mutex_name.c_str());
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, ready_name.c_str());
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, go_name.c_str());
  ASSERT_TRUE(mutex && ready && go);
  int data = 42;
  shared_section s;
  s.view = &data;
  s.mutex = mutex;
  EXPECT_EQ(s.lock(0), &data);
  EXPECT_TRUE(s.unlock());

  // The helper takes the mutex, reports, and dies holding it when told.
  hbtest::running_program helper;
  ASSERT_TRUE(helper.start({hbtest::test_dir() + "/base_trace_helper", "hold", mutex_name, ready_name, go_name}));
  ASSERT_TRUE(hbtest::wait_signalled(ready, 30000, "the helper holding the mutex")) << helper.output();
  EXPECT_EQ(s.lock(0), nullptr);  // held by the other process: fails at once
  SetEvent(go);
  EXPECT_EQ(helper.wait(), 0) << helper.output();  // the helper has ended without releasing
  EXPECT_EQ(s.lock(hbtest::kWaitMs), &data);
  EXPECT_TRUE(s.unlock());
  CloseHandle(go);
  CloseHandle(ready);
  CloseHandle(mutex);
}

// The server creates, a client opens the same memory; a second server finds
// the channel taken, holds no view and never takes the mutex.
TEST(SharedSection, ASecondServerFailsAndItsSectionNeverLocks) {
  const std::string name = "channel_" + std::to_string(GetCurrentProcessId());
  shared_section server, client, second;
  ASSERT_TRUE(server.create(name.c_str(), 64));
  ASSERT_TRUE(client.open(name.c_str(), 64, false));
  EXPECT_EQ(server.size, 64u);
  std::strcpy(static_cast<char*>(server.lock(0)), "hello");
  EXPECT_TRUE(server.unlock());
  EXPECT_STREQ(static_cast<const char*>(client.lock(0)), "hello");
  EXPECT_TRUE(client.unlock());

  EXPECT_FALSE(second.create(name.c_str(), 64));
  EXPECT_EQ(second.view, nullptr);
  EXPECT_EQ(second.lock(0), nullptr);
  void* seen = nullptr;
  std::thread other([&] {
    seen = client.lock(0);
    if (seen) client.unlock();
  });
  other.join();
  EXPECT_NE(seen, nullptr);  // the mutex stayed free

  EXPECT_FALSE(second.create(std::string(246, 'n').c_str(), 64));
  EXPECT_FALSE(second.create(nullptr, 64));
  second.close();
  client.close();
  server.close();
}
