// Cut, copy and paste of an edit control through the clipboard of the
// root, with a second process on the other side.
#include <gtest/gtest.h>

#include <string>

#include "dialog_ids.h"
#include "dialog_test_util.h"
#include "hb_test.h"

using namespace dtest;

namespace {

std::string run_helper(const std::string& args, int* rc) {
  const hbtest::program_result ran = hbtest::run_shell("'" + hbtest::test_dir() + "/dialog_clip_helper' " + args);
  *rc = ran.code;
  return ran.output;
}

TEST(ClipboardAcrossProcesses, EditCopiesForAnotherProcessAndPastesWhatItPut) {
  recording().reset();
  HWND dlg = CreateDialogParamA(self(), MAKEINTRESOURCEA(IDD_SAMPLE), nullptr, recording_dialog_proc, 0);
  ASSERT_NE(dlg, nullptr);
  HWND edit = GetDlgItem(dlg, IDC_NAME);
  SetWindowTextA(edit, "block 10.0.0.1");
  SendMessageA(edit, EM_SETSEL, 6, -1);
  SendMessageA(edit, WM_COPY, 0, 0);
  int rc = -1;
  EXPECT_EQ(run_helper("get", &rc), "10.0.0.1");
  EXPECT_EQ(rc, 0);

  run_helper("set 'allow 192.168.1.5'", &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, WM_PASTE, 0, 0);
  char buf[64];
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "allow 192.168.1.5");
  DestroyWindow(dlg);
}

}  // namespace
