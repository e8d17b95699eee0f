// The progress window: the worker at the first paint, the bar by whole
// percents, the queue emptied at most every 100 ms, Esc, and OK and Cancel
// held back while the worker runs.
#include <gtest/gtest.h>

#include <hb_input.h>
#include <hb_testing.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/progress_dlg.h"
#include "hb_pictures.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// Tests the progress window through workers whose operation is a lambda. The window's first paint
// calls the lambda with the dialog as its server; it plays the long operation, notes what it sees
// in the test's locals and calls end, which closes the window and lets run_modal return. The last
// test has no worker and posts OK from a script instead. Time is virtual and is moved by hand past
// the 100 ms between two pumps.
class worker : public IProgressClient {
 public:
  explicit worker(std::function<int(IProgressServer*, int)> body) : body_(std::move(body)) {}
  int run(IProgressServer* server, int parameter) override {
    ++runs;
    return body_(server, parameter);
  }
  int runs = 0;

 private:
  std::function<int(IProgressServer*, int)> body_;
};

class ProgressDialog : public LogModule {
 protected:
  void SetUp() override {
    LogModule::SetUp();
    // With the virtual clock a pump depends on what the test advances, not on how fast the machine
    // runs.
    HbClockSetVirtual(TRUE);
    owner = CreateWindowExA(0, "STATIC", "grid", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(owner);
    HbClockSetVirtual(FALSE);
    LogModule::TearDown();
  }
  // The server that a worker gets is the dialog itself, so the cast down holds.
  static HWND dialog_of(IProgressServer* server) { return static_cast<progress_dlg*>(server)->window; }
  static int bar_position(IProgressServer* server) {
    return static_cast<int>(SendDlgItemMessageA(dialog_of(server), 1004, PBM_GETPOS, 0, 0));
  }
  HWND owner = nullptr;
};

// One percent of the range is 10 here. After 25 is shown, 16 is only 9 away and leaves the bar
// alone, while 15 is 10 away and moves it back.
TEST_F(ProgressDialog, TheBarMovesByWholePercents) {
  // Each step: the position given, the bar's position after it.
  const std::vector<std::pair<int, int>> steps = {{0, 0}, {5, 0}, {9, 0}, {10, 10}, {19, 10}, {25, 25}, {16, 25},
                                                  {15, 15}, {1000, 1000}};
  std::vector<int> shown;
  std::string operation;
  worker w([&](IProgressServer* server, int parameter) {
    EXPECT_EQ(parameter, 7);
    char text[256] = {};
    GetDlgItemTextA(dialog_of(server), 1005, text, sizeof text);
    operation = text;
    EXPECT_EQ(server->begin(), 1);
    for (const auto& step : steps) {
      EXPECT_EQ(server->step(step.first), 1);
      shown.push_back(bar_position(server));
    }
    EXPECT_TRUE(hbtest::matches_reference(dialog_of(server), "progress"));
    return server->end();
  });
  progress_dlg dialog;
  // Range, text and worker are given before run_modal, because the dialog reads them while it
  // opens and first paints.
  dialog.set_range(0, 1000);
  dialog.set_operation("Export to file");
  dialog.set_worker(&w, 7);
  EXPECT_EQ(dialog.run_modal(owner), IDOK);
  EXPECT_EQ(w.runs, 1);
  // This is the 1 from end(), which the worker returned as its own result.
  EXPECT_EQ(dialog.worker_result(), 1);
  EXPECT_EQ(operation, "Export to file");
  std::vector<int> expected;
  for (const auto& step : steps) expected.push_back(step.second);
  EXPECT_EQ(shown, expected);
}

TEST_F(ProgressDialog, EscStopsTheWorkerAtTheNextPump) {
  std::vector<int> answers;
  worker w([&](IProgressServer* server, int) {
    server->begin();
    // The key press goes to the window that has the focus.
    SetFocus(dialog_of(server));
    HbInputKeyPress(VK_ESCAPE);
    // Within 100 ms of the last pump the queue waits.
    answers.push_back(server->step(1));
    // 101 and not 100, since step pumps only when more than 100 ms have passed.
    HbClockAdvance(101);
    answers.push_back(server->step(2));
    // The -1 merely asks the worker to stop; the window stays open until end is called, and closes
    // with IDOK even after Esc.
    return server->end();
  });
  progress_dlg dialog;
  dialog.set_worker(&w, 0);
  EXPECT_EQ(dialog.run_modal(owner), IDOK);
  EXPECT_EQ(answers, (std::vector<int>{1, -1}));
}

TEST_F(ProgressDialog, OkAndCancelWaitForTheWorkersEnd) {
  bool open_after_sent = false, open_after_pump = false;
  worker w([&](IProgressServer* server, int) {
    HWND d = dialog_of(server);
    server->begin();
    // Sent messages reach the dialog's handlers directly, without waiting for a pump.
    SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    SendMessageA(d, WM_COMMAND, IDOK, 0);
    // A result of -2 is taken as the sign of a dialog that has not ended.
    open_after_sent = static_cast<progress_dlg*>(server)->result == -2;
    // A Cancel that the pump dispatches is held back as well.
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    HbClockAdvance(101);
    server->step(50);
    open_after_pump = static_cast<progress_dlg*>(server)->result == -2;
    return server->end();
  });
  progress_dlg dialog;
  dialog.set_worker(&w, 0);
  EXPECT_EQ(dialog.run_modal(owner), IDOK);
  EXPECT_TRUE(open_after_sent);
  EXPECT_TRUE(open_after_pump);
}

TEST_F(ProgressDialog, WithoutAWorkerOkCloses) {
  progress_dlg dialog;
  hbtest::modal_script script([&](HWND d, int) {
    // No worker means no begin, so closing is allowed from the start.
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    return false;
  });
  EXPECT_EQ(dialog.run_modal(owner), IDOK);
}

}  // namespace
}  // namespace logtest
