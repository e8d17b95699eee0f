// The kit's recorder: what it copies of a notification, the answers it
// gives for a test, and the watching of a window of another class.
#include <gtest/gtest.h>

#include "hb_recording.h"

namespace {

// The header comes first, so a pointer to the whole structure also serves as the NMHDR pointer
// that WM_NOTIFY carries.
struct wide_note {
  NMHDR header;
  int payload[8];
};

TEST(KitRecording, NotificationsKeepTheWholeStructureOnlyWhereAsked) {
  hbtest::recording().reset();
  HWND parent = hbtest::make_window(WS_POPUP);
  HWND child = hbtest::make_window(WS_CHILD, parent, 7);
  // Keeping depends on both the code and the sender's class. The same child sends both codes, so
  // code 2, registered for another class, doesn't match.
  hbtest::recording().keep<wide_note>(1, hbtest::kRecordingClass);
  hbtest::recording().keep<wide_note>(2, "SomeOtherClass");
  for (UINT code : {1u, 2u}) {
    wide_note n{{child, 7, code}, {1, 2, 3, 4, 5, 6, 7, 8}};
    SendMessageA(parent, WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&n));
  }
  const auto kept = hbtest::recording().notifications(1);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].from, child);
  EXPECT_EQ(kept[0].id, 7);
  // The last element arriving intact shows that the copy reaches the end of the structure.
  EXPECT_EQ(kept[0].as<wide_note>().payload[7], 8);
  const auto plain = hbtest::recording().notifications(2);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].data.size(), sizeof(NMHDR));  // another sender class: the header alone
  // Reading a type larger than the kept data gives zeros for the rest: payload[0] was sent as 1
  // but reads 0.
  EXPECT_EQ(plain[0].as<wide_note>().payload[0], 0);
  DestroyWindow(parent);
}

TEST(KitRecording, AnswersComeBeforeTheDefaultAndWatchedWindowsKeepTheirOwnProcedure) {
  hbtest::recording().reset();
  HWND w = hbtest::make_window(WS_POPUP);
  hbtest::recording().answer(WM_USER, [](HWND, UINT, WPARAM wparam, LPARAM, LRESULT* result) {
    *result = static_cast<LRESULT>(wparam) * 2;
    return true;
  });
  // The comma expression stores 99 first and then returns true, which marks the notification as
  // answered.
  hbtest::recording().answer_notification(5, [](NMHDR*, LRESULT* result) { return *result = 99, true; });
  EXPECT_EQ(SendMessageA(w, WM_USER, 21, 0), 42);
  NMHDR header{w, 0, 5};
  EXPECT_EQ(SendMessageA(w, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 99);
  // A null handler withdraws the answer, so the next send gets the default result of 0 instead of
  // 42.
  hbtest::recording().answer(WM_USER, nullptr);
  EXPECT_EQ(SendMessageA(w, WM_USER, 21, 0), 0);
  // Both sends count, the answered one and the one left to the default.
  EXPECT_EQ(hbtest::recording().count(WM_USER, w), 2u);

  HWND edit = CreateWindowExA(0, "EDIT", "text", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(hbtest::recording().watch(edit));
  // Clearing drops what was recorded so far but leaves the watch in place, so the count below
  // comes from text_of alone.
  hbtest::recording().clear();
  EXPECT_EQ(hbtest::text_of(edit), "text");  // still the edit's own handling
  EXPECT_GE(hbtest::recording().count(WM_GETTEXT, edit), 1u);
  DestroyWindow(edit);
  DestroyWindow(w);
}

}  // namespace
