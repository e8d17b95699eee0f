// The transfer server's list of bars: positions kept, NULL entries left by
// disconnects, windows refused, and a full list compacted before it grows.
#include <gtest/gtest.h>

#include <vector>

#include <windows.h>

#include "client_list.h"

namespace {

HWND make_window() {
  return CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST(ClientList, KeepsPositionsAndLeavesNullOnDisconnect) {
  client_list list;
  HWND a = make_window(), b = make_window();
  EXPECT_FALSE(list.add_client(nullptr));
  EXPECT_FALSE(list.add_client(reinterpret_cast<HWND>(0x7ffffff0)));
  EXPECT_FALSE(list.has_clients());
  EXPECT_TRUE(list.add_client(a));
  EXPECT_TRUE(list.add_client(b));
  EXPECT_TRUE(list.remove_client(a));
  EXPECT_FALSE(list.remove_client(a)) << "no entry of it is left";
  EXPECT_FALSE(list.is_client(a));
  EXPECT_TRUE(list.add_client(a));
  EXPECT_EQ(list.entries(), (std::vector<HWND>{nullptr, b, a}));
  EXPECT_TRUE(list.remove_client(a));
  EXPECT_TRUE(list.remove_client(b));
  EXPECT_FALSE(list.has_clients());
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST(ClientList, AFullListDropsEmptyEntriesAndGoneWindowsBeforeGrowing) {
  client_list list;
  HWND live = make_window();
  std::vector<HWND> gone;
  ASSERT_TRUE(list.add_client(live));
  // Fill the first hundred with bars that came and went.
  while (list.entries().size() < list.capacity()) {
    HWND w = make_window();
    ASSERT_TRUE(list.add_client(w));
    gone.push_back(w);
  }
  const size_t capacity = list.capacity();
  for (size_t i = 0; i < gone.size(); ++i) {
    if (i % 2) {
      list.remove_client(gone[i]);
    }
    DestroyWindow(gone[i]);
  }
  HWND next = make_window();
  ASSERT_TRUE(list.add_client(next));
  EXPECT_EQ(list.capacity(), capacity);
  EXPECT_EQ(list.entries(), (std::vector<HWND>{live, next}));
  DestroyWindow(live);
  DestroyWindow(next);
}

}  // namespace
