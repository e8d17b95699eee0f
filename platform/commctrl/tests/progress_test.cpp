// The progress bar: 16- and 32-bit ranges, positions clamped to them with
// the previous value answered, repainting only when the fill's drawn width
// changes, and pictures at 0, 37 and 100 percent.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <hb_testing.h>

#include "hb_pictures.h"
#include "hb_recording.h"

namespace {

// Checks a progress bar through the messages it answers, its update region and pictures. SetUp
// pumps the messages once, so the paint owed for creation is done before a test looks at anything.
// needs_paint reads the update region without validating it, so the paint stays pending until the
// test pumps again. TearDown destroys only the parent, which takes the child bar with it.
class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = hbtest::make_parent(RECT{0, 0, 240, 60}, WS_POPUP | WS_VISIBLE);
    bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 200, 18, parent,
                          reinterpret_cast<HMENU>(1004), nullptr, nullptr);
    HbPumpMessages();
  }
  void TearDown() override { DestroyWindow(parent); }
  LRESULT send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageA(bar, msg, wp, lp); }
  bool needs_paint() {
    RECT r{};
    return GetUpdateRect(bar, &r, FALSE) != FALSE;
  }
  HWND parent = nullptr, bar = nullptr;
};

TEST_F(Progress, RangesClampThePositionAndEachChangeAnswersTheOldValue) {
  struct step {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT answer;
    int pos_after;
  };
  // The rows share one bar, so each starts from the position and range the row before left. With
  // 30 set, a delta of -40 gives -10, which is held at 0; the range 10 to 20 then lifts that 0 to
  // 10.
  const step steps[] = {
      {PBM_GETRANGE, TRUE, 0, 0, 0},
      {PBM_GETRANGE, FALSE, 0, 100, 0},
      {PBM_SETPOS, 50, 0, 0, 50},
      {PBM_SETPOS, 150, 0, 50, 100},
      {PBM_SETPOS, static_cast<WPARAM>(-5), 0, 100, 0},
      {PBM_DELTAPOS, 30, 0, 0, 30},
      {PBM_DELTAPOS, static_cast<WPARAM>(-40), 0, 30, 0},
      {PBM_SETRANGE, 0, MAKELPARAM(10, 20), MAKELONG(0, 100), 10},
      {PBM_SETRANGE, 0, MAKELPARAM(0, 65535), MAKELONG(10, 20), 10},  // 16 bits, unsigned
      {PBM_GETRANGE, FALSE, 0, 65535, 10},
      {PBM_SETRANGE32, static_cast<WPARAM>(-1000), 200000, MAKELONG(0, 65535), 10},
      {PBM_SETPOS, 150000, 0, 10, 150000},
      {PBM_SETPOS, 250000, 0, 150000, 200000},
      {PBM_GETRANGE, TRUE, 0, -1000, 200000},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(send(s.msg, s.wp, s.lp), s.answer) << std::hex << s.msg << " " << s.wp;
    EXPECT_EQ(send(PBM_GETPOS), s.pos_after) << std::hex << s.msg << " " << s.wp;
  }
  PBRANGE range{};
  send(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iLow, -1000);
  EXPECT_EQ(range.iHigh, 200000);
}

TEST_F(Progress, RepaintsOnlyWhenTheDrawnFillChanges) {
  send(PBM_SETRANGE32, 0, 1000);
  HbPumpMessages();
  struct step {
    int pos;
    bool repaint;
  };
  // 194 inner pixels in blocks of 8 and a gap of 2: 10 pixels a block.
  const step steps[] = {{1, false}, {10, true}, {30, false}, {52, false}, {57, true}, {57, false}, {0, true}, {1000, true}};
  // The expected values fit a width cut to whole pixels, then rounded up to blocks: 52 gives 194 *
  // 52 / 1000 = 10 pixels, still one block, and 57 gives 11, so a second. Position 1 gives 0
  // pixels and draws none.
  for (const auto& s : steps) {
    send(PBM_SETPOS, static_cast<WPARAM>(s.pos));
    EXPECT_EQ(needs_paint(), s.repaint) << s.pos;
    HbPumpMessages();
  }
}

TEST_F(Progress, BlocksAtNoneSomeAndAll) {
  const std::pair<int, const char*> shots[] = {{0, "progress_0"}, {37, "progress_37"}, {100, "progress_100"}};
  for (const auto& shot : shots) {
    send(PBM_SETPOS, static_cast<WPARAM>(shot.first));
    EXPECT_TRUE(hbtest::matches_reference(parent, shot.second)) << shot.first;
  }
}

}  // namespace
