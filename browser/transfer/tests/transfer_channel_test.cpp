// One request on the channel: the receiver takes only the record its
// message announced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "hb_waits.h"
#include "transfer_channel.h"
#include "transfer_section.h"

namespace {

shared_section* receiver_section = nullptr;
std::vector<std::string> received;

LRESULT CALLBACK receiver_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_USER + 20) return DefWindowProcA(window, message, wparam, lparam);
  transfer_snapshot s;
  const char* host = nullptr;
  if (!take_transfer_record(*receiver_section, lparam, &s) || !snapshot_text(s, &host)) return 0;
  received.emplace_back(host);
  return 1;
}

HWND make_receiver() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = receiver_proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "channel_receiver";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "channel_receiver", "", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

}  // namespace

TEST(TransferChannel, ReceiverTakesOnlyTheRecordItsMessageAnnounced) {
  shared_section server, bar;
  ASSERT_TRUE(create_transfer_section(server, "chan_tags"));
  ASSERT_TRUE(open_transfer_section(bar, "chan_tags"));
  receiver_section = &server;
  HWND window = make_receiver();
  ASSERT_NE(window, nullptr);
  transfer_tagger tagger(1);

  const UINT message = WM_USER + 20;
  const uint32_t mine = tagger.next(message);
  ASSERT_TRUE(put_transfer_record(bar, mine, 0x55, "a.example", 10));
  bool answered = false;
  EXPECT_EQ(send_transfer_message(window, message, mine, 5000, &answered), 1);
  EXPECT_TRUE(answered);

  // Another writer replaced the record before the receiver read it.
  const uint32_t stale = tagger.next(message);
  ASSERT_TRUE(put_transfer_record(bar, stale, 0x55, "b.example", 10));
  ASSERT_TRUE(put_transfer_record(bar, tagger.next(message), 0x66, "c.example", 10));
  EXPECT_EQ(send_transfer_message(window, message, stale, 0, &answered), 0);
  EXPECT_TRUE(answered) << "a live window answered and refused";

  // An untagged sender's record is taken as it stands.
  EXPECT_EQ(send_transfer_message(window, message, 0, 0, &answered), 1);

  EXPECT_EQ(received, (std::vector<std::string>{"a.example", "c.example"}));
  DestroyWindow(window);
  bar.close();
  server.close();
}

TEST(TransferChannel, NothingIsWrittenWithoutTheMutexOrPastTheRecord) {
  shared_section none;
  EXPECT_FALSE(put_transfer_record(none, 1, 0, "x", 2));

  shared_section server;
  ASSERT_TRUE(create_transfer_section(server, "chan_limits"));
  std::string longer(261, 'x');
  EXPECT_FALSE(put_transfer_record(server, 1, 0, longer.c_str(), 261));
  auto* record = static_cast<transfer_record*>(server.lock(250));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->length, 0u) << "the refused write left the fresh record alone";
  server.unlock();

  // A holder of the mutex makes the next writer give up after its wait.
  HbClockSetVirtual(TRUE);
  ASSERT_NE(server.lock(250), nullptr);
  struct writer {
    shared_section* section;
    bool result = true;
    static DWORD WINAPI run(LPVOID p) {
      auto* self = static_cast<writer*>(p);
      self->result = put_transfer_record(*self->section, 2, 0, "y", 2);
      return 0;
    }
  } w{&server};
  HANDLE thread = CreateThread(nullptr, 0, writer::run, &w, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(hbtest::spin_until([&] { return HbWaitsAsleepOn(server.mutex) != 0; }, hbtest::kWaitMs,
                                 "the writer asleep on the mutex"));
  HbClockAdvance(transfer_lock_wait);
  ASSERT_TRUE(hbtest::wait_signalled(thread, hbtest::kWaitMs, "the writer's end"));
  CloseHandle(thread);
  EXPECT_FALSE(w.result);
  server.unlock();
  server.close();
}

// A record read under another writer's message is still taken under its
// own, once, and only for a while.
TEST(TransferChannel, ReaderTakesARecordSeenEarlierUnderItsOwnMessageOnce) {
  shared_section server, bar;
  ASSERT_TRUE(create_transfer_section(server, "chan_reader"));
  ASSERT_TRUE(open_transfer_section(bar, "chan_reader"));
  transfer_tagger tagger(7);
  transfer_reader reader;
  transfer_snapshot s;
  const char* host = nullptr;

  const uint32_t first = tagger.next(WM_USER + 20), second = tagger.next(WM_USER + 5);
  ASSERT_TRUE(put_transfer_record(bar, first, 0, "first.example", 14));
  ASSERT_TRUE(put_transfer_record(bar, second, 0, "second.example", 15));
  // The first message finds the second writer's record and refuses it.
  EXPECT_FALSE(reader.take(server, static_cast<LPARAM>(first), &s));
  // The first writer writes again before the second message is read.
  const uint32_t again = tagger.next(WM_USER + 20);
  ASSERT_TRUE(put_transfer_record(bar, again, 0, "first.example", 14));
  ASSERT_TRUE(reader.take(server, static_cast<LPARAM>(second), &s));
  ASSERT_TRUE(snapshot_text(s, &host));
  EXPECT_STREQ(host, "second.example") << "under its own message";
  EXPECT_FALSE(reader.take(server, static_cast<LPARAM>(second), &s)) << "taken once";
  ASSERT_TRUE(reader.take(server, static_cast<LPARAM>(again), &s));
  EXPECT_STREQ(reinterpret_cast<const char*>(s.payload), "first.example");

  // A record seen long ago is forgotten.
  const uint32_t old = tagger.next(WM_USER + 5);
  ASSERT_TRUE(put_transfer_record(bar, old, 0, "old.example", 12));
  EXPECT_FALSE(reader.take(server, static_cast<LPARAM>(tagger.next(WM_USER + 9)), &s));
  ASSERT_TRUE(put_transfer_record(bar, tagger.next(WM_USER + 9), 0, "x", 2));
  for (int i = 0; i < 70; ++i) reader.take(server, 0, &s);
  EXPECT_FALSE(reader.take(server, static_cast<LPARAM>(old), &s));
  bar.close();
  server.close();
}
