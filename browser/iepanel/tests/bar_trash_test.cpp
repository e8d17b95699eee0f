// The trash can in the browser stand-in: links and blocks dragged onto it
// with the mouse, handed over to a banner blocker's window in a second
// process, and the boxes of its refusals.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <hb_testing.h>

#include "bar_fixture.h"

namespace {

using bartest::BarFixture;

constexpr int trash = 1;

std::vector<std::string> boxes;
int record_box(void*, HWND, LPCSTR text, LPCSTR caption, UINT) {
  boxes.push_back(std::string(caption) + ": " + text);
  return IDOK;
}

class BarTrash : public BarFixture {
 protected:
  void SetUp() override {
    BarFixture::SetUp();
    boxes.clear();
    HbSetMessageBoxHandler(record_box, nullptr);
  }
  void TearDown() override { HbSetMessageBoxHandler(nullptr, nullptr); }

  bool start_receiver() {
    receiver_ = std::make_unique<hbtest::running_program>();
    return receiver_->start({hbtest::test_dir() + "/trash_receiver"}) && receiver_->read_until("ready");
  }
  // Opens the bar and lets the side bar's panes end their opening
  // animation, on the virtual clock, so that the trash stays where it is.
  void open_settled(hbtest::transfer_double* server) {
    open(server);
    update();
    HbClockSetVirtual(TRUE);
    for (int i = 0; i < 200; ++i) {
      HbClockAdvance(10);
      HbPumpMessages();
    }
    HbClockSetVirtual(FALSE);
  }
  // The middle of the trash window in the band window's coordinates.
  POINT trash_point() {
    HWND window = reinterpret_cast<HWND>(SendMessageA(bar_, PANEBAR_GET_PANE_WINDOW, pane(trash), 0));
    RECT r{};
    GetClientRect(window, &r);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    MapWindowPoints(window, session_.band_window(), &at, 1);
    return at;
  }

  std::unique_ptr<hbtest::running_program> receiver_;
};

TEST_F(BarTrash, ALinkDraggedFromThePageReachesTheReceiver) {
  hbtest::transfer_double server;
  ASSERT_TRUE(server.start());
  open_settled(&server);
  ASSERT_TRUE(start_receiver());
  session_.navigate("http://www.example.com/", {"http://ads.example.net/banner.gif"});
  ASSERT_TRUE(session_.drag_link(0, trash_point()));
  // A drop missed would leave the receiver's read waiting.
  ASSERT_EQ(session_.last_drag().result, DRAGDROP_S_DROP);
  EXPECT_EQ(session_.last_drag().effect, static_cast<DWORD>(DROPEFFECT_LINK));
  EXPECT_TRUE(receiver_->read_until("text 33 http://ads.examp"));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(session_.close(), S_OK);
}

TEST_F(BarTrash, DraggedBlocksAreTakenOrRefused) {
  hbtest::transfer_double server;
  ASSERT_TRUE(server.start());
  open_settled(&server);
  auto block = [](size_t size) {
    std::string b(size, 'k');
    b.back() = '\0';
    return b;
  };
  struct row {
    const char* name;
    bool receiver;
    std::optional<std::string> block;
    HRESULT result;
    DWORD effect;
    const char* seen;  // the receiver's line or the box
  };
  const row rows[] = {
      {"no text", true, std::nullopt, DRAGDROP_S_CANCEL, DROPEFFECT_NONE, nullptr},
      {"one byte", true, block(1), DRAGDROP_S_DROP, DROPEFFECT_LINK, "text 0 "},
      {"largest", true, block(524287), DRAGDROP_S_DROP, DROPEFFECT_LINK, "text 524286 kkkk"},
      {"too large", true, block(524288), DRAGDROP_S_DROP, DROPEFFECT_NONE,
       "Trashcan: This data type is not supported. Only links can be added."},
      {"no receiver", false, block(9), DRAGDROP_S_DROP, DROPEFFECT_NONE,
       "Trashcan: Firewall is not loaded. Cannot put the link into trashcan."},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    boxes.clear();
    if (r.receiver && !receiver_) {
      ASSERT_TRUE(start_receiver());
    }
    if (!r.receiver && receiver_) {
      PostMessageA(FindWindowA("defwindowclass", "trashmessagetarget"), WM_CLOSE, 0, 0);
      EXPECT_EQ(receiver_->wait(), 0);
      receiver_.reset();
    }
    ASSERT_TRUE(session_.drag_block(r.block, trash_point()));
    ASSERT_EQ(session_.last_drag().result, r.result);
    EXPECT_EQ(session_.last_drag().effect, r.effect);
    const bool boxed = r.seen && std::string(r.seen).rfind("text", 0) != 0;
    if (boxed) {
      EXPECT_EQ(boxes, std::vector<std::string>{r.seen});
    } else {
      EXPECT_TRUE(boxes.empty());
      if (r.seen) {
        EXPECT_TRUE(receiver_->read_until(r.seen));
      }
    }
  }
  EXPECT_EQ(session_.close(), S_OK);
}

TEST_F(BarTrash, WithoutAHostTheDisabledTrashTakesNothing) {
  open_settled(nullptr);
  ASSERT_TRUE(start_receiver());
  ASSERT_TRUE(session_.drag_block(std::string("http://ad\0", 10), trash_point()));
  EXPECT_EQ(session_.last_drag().result, DRAGDROP_S_CANCEL);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(session_.close(), S_OK);
}

}  // namespace
