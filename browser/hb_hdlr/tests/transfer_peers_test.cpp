// Which windows may connect and which hosts are taken.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "transfer_peers.h"

namespace {

TEST(TransferPeers, HostsAreHostNamesOfOneTo259Characters) {
  struct row {
    std::string host;
    bool valid;
  };
  // The hosts of 259 and 260 letters stand on either side of the length limit; the colon lets a
  // port through, and the UTF-8 bytes of an accented letter fall outside the ASCII ranges.
  const row rows[] = {
      {"www.example.com", true}, {"a-b_c.d:8080", true},       {"10.0.0.1", true},
      {"", false},               {"ex ample.com", false},      {"a/b", false},
      {"a\\b", false},           {"host\"quote", false},       {std::string(259, 'a'), true},
      {std::string(260, 'a'), false}, {"h\xc3\xa9te.example", false},
  };
  for (const row& r : rows) EXPECT_EQ(is_valid_host(r.host.c_str()), r.valid) << r.host;
  EXPECT_FALSE(is_valid_host(nullptr));
}

LRESULT CALLBACK plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

TEST(TransferPeers, OnlyADialogWithASideBarIsABar) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "quellor_xppane";
  RegisterClassA(&wc);
  // #32770 is the class Windows gives its dialogs, so a bare popup of it passes the class check
  // without a dialog template.
  HWND dialog = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(is_bar_dialog(dialog)) << "no side bar yet";
  CreateWindowExA(0, "quellor_xppane", "", WS_CHILD, 0, 0, 10, 10, dialog, nullptr, nullptr, nullptr);
  EXPECT_TRUE(is_bar_dialog(dialog));
  HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  // Same side bar child as the dialog's, so the parent's class alone decides here.
  CreateWindowExA(0, "quellor_xppane", "", WS_CHILD, 0, 0, 10, 10, other, nullptr, nullptr, nullptr);
  EXPECT_FALSE(is_bar_dialog(other)) << "not a dialog";
  EXPECT_FALSE(is_bar_dialog(nullptr));
  DestroyWindow(dialog);
  // The handle still has its old value, but IsWindow no longer accepts it.
  EXPECT_FALSE(is_bar_dialog(dialog)) << "gone";
  DestroyWindow(other);
}

}  // namespace
