// The file dialogs answered by script: choosing, default extensions, the
// prompts, filters, folders, hooks with their CDN_ notifications and the
// errors of the record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <hb_testing.h>

#include "dialog_test_util.h"
#include "hb_pictures.h"
#include "hb_test.h"

using namespace dtest;

namespace {

// Lets a script play the user in the Open and Save dialogs, over a small temporary folder holding
// two files and a subfolder. SetUp fills one OPENFILENAMEA that points into the fixture, and a
// test adjusts it, builds a modal_script and makes the blocking call. While that call runs, the
// script's callback works on the dialog through its controls and returns TRUE to be called for
// another step, FALSE when it is done. The results are then read back from file, ofn and
// CommDlgExtendedError.
class FileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = hbtest::make_temp_dir("files");
    hbtest::write_file(dir + "/a.txt", "a");
    hbtest::write_file(dir + "/b.log", "b");
    CreateDirectoryA((dir + "/sub").c_str(), nullptr);
    hbtest::write_file(dir + "/sub/c.txt", "c");
    ofn.lStructSize = sizeof ofn;
    // Pairs of label and pattern, each ended by a NUL; the literal's own terminator supplies the
    // extra NUL that ends the list. nFilterIndex counts these pairs from 1.
    ofn.lpstrFilter = "Text files\0*.txt\0All files\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    // The record holds bare pointers into dir and file, so both must outlive the call; a temporary
    // string here would dangle.
    ofn.lpstrInitialDir = dir.c_str();
  }
  // Tells the file dialog from the message boxes it raises, since the script is called for both.
  static bool is_file_dialog(HWND d) { return GetDlgItem(d, HB_FILEDLG_LIST) != nullptr; }
  // Reads the list in display order, so comparisons check the sorting too. LB_GETTEXT takes no
  // buffer size: an entry must fit in 255 characters and its NUL.
  static std::vector<std::string> entries(HWND d) {
    std::vector<std::string> out;
    HWND list = GetDlgItem(d, HB_FILEDLG_LIST);
    int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buf[256] = {};
      SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
      out.push_back(buf);
    }
    return out;
  }
  // The click is sent, not posted, so the dialog handles OK before this returns.
  static void choose(HWND d, const char* name) {
    SetDlgItemTextA(d, HB_FILEDLG_NAME, name);
    SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
  }
  std::string dir;
  char file[512] = {};
  OPENFILENAMEA ofn{};
};

TEST_F(FileDialog, OpenListsTheFolderThroughTheFilterAndReturnsThePath) {
  std::vector<std::string> shown, all;
  std::string title;
  modal_script drive([&](HWND d, int) {
    char buf[64];
    GetWindowTextA(d, buf, sizeof buf);
    title = buf;
    shown = entries(d);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification a user's pick would cause is sent
    // by hand. Index 1 counts from 0 and is "All files", which comes back as nFilterIndex 2.
    SendDlgItemMessageA(d, HB_FILEDLG_TYPES, CB_SETCURSEL, 1, 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(HB_FILEDLG_TYPES, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(d, HB_FILEDLG_TYPES)));
    all = entries(d);
    choose(d, "b.log");
    return FALSE;
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(title, "Open");
  // The pattern *.txt hides b.log but not the folders, which are listed in brackets ahead of the
  // files.
  EXPECT_EQ(shown, (std::vector<std::string>{"[..]", "[sub]", "a.txt"}));
  EXPECT_EQ(all, (std::vector<std::string>{"[..]", "[sub]", "a.txt", "b.log"}));
  std::string want = dir + "/b.log";
  EXPECT_EQ(std::string(file), want);
  // Both offsets count from the start of the path: "b.log" is 5 characters long, and its extension
  // without the dot is 3.
  EXPECT_EQ(ofn.nFileOffset, want.size() - 5);
  EXPECT_EQ(ofn.nFileExtension, want.size() - 3);
  EXPECT_EQ(ofn.nFilterIndex, 2u);
}

TEST_F(FileDialog, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing) {
  ofn.lpstrDefExt = "txt";
  ofn.Flags = OFN_OVERWRITEPROMPT;
  ofn.lpstrTitle = "Export rules";
  std::vector<std::string> prompts;
  int answers = 0;
  modal_script drive([&](HWND d, int) {
    if (is_file_dialog(d)) {
      // With the default extension "a" becomes a.txt, which exists, so OK raises the prompt.
      // Answering No returns to the file dialog, this branch types "a" again, and the second
      // prompt gets Yes.
      choose(d, "a");
      return TRUE;
    }
    char text[512];
    GetDlgItemTextA(d, 0xFFFF, text, sizeof text);
    prompts.push_back(text);
    // No first, then yes.
    SendMessageA(GetDlgItem(d, answers++ ? IDYES : IDNO), BM_CLICK, 0, 0);
    return FALSE;
  });
  ASSERT_TRUE(GetSaveFileNameA(&ofn));
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], dir + "/a.txt already exists.\nDo you want to replace it?");
  EXPECT_EQ(std::string(file), dir + "/a.txt");
  // The flag reports an extension other than lpstrDefExt; here the added one is the default
  // itself.
  EXPECT_FALSE(ofn.Flags & OFN_EXTENSIONDIFFERENT);
}

TEST_F(FileDialog, MissingFileIsRefusedAndCancelReturnsFalse) {
  ofn.Flags = OFN_FILEMUSTEXIST;
  int boxes = 0;
  modal_script drive([&](HWND d, int step) {
    if (!is_file_dialog(d)) {
      ++boxes;
      EndDialog(d, IDOK);
      return FALSE;
    }
    // Step 0 names a file that does not exist. The refusal box is closed above, and the file
    // dialog, still open, is then cancelled at a later step.
    if (step == 0) choose(d, "nothing.txt");
    else SendMessageA(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0);
    return TRUE;
  });
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(boxes, 1);
  // FALSE with error 0 means the user cancelled; a failed call would leave a nonzero code.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialog, TypingAFolderNameOpensIt) {
  std::string shown_folder;
  std::vector<std::string> inside;
  modal_script drive([&](HWND d, int step) {
    if (step == 0) {
      // OK on a folder name moves into the folder instead of ending the dialog, so the script asks
      // for another step to look inside.
      choose(d, "sub");
      return TRUE;
    }
    char buf[512];
    GetDlgItemTextA(d, HB_FILEDLG_FOLDER, buf, sizeof buf);
    shown_folder = buf;
    inside = entries(d);
    choose(d, "c.txt");
    return FALSE;
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(shown_folder, dir + "/sub");
  EXPECT_EQ(inside, (std::vector<std::string>{"[..]", "c.txt"}));
  EXPECT_EQ(std::string(file), dir + "/sub/c.txt");
}

// The file dialog's hook: the kit's recorder, answering as the test asked.
UINT_PTR CALLBACK hook_proc(HWND hook, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Zero tells the dialog to go on with its own processing, so a message no test has answered
  // passes through.
  LRESULT result = 0;
  return recording().receive(hook, msg, wparam, lparam, &result) ? static_cast<UINT_PTR>(result) : 0;
}

TEST_F(FileDialog, HookGetsTheRecordAndNotificationsAndMayRefuse) {
  recording().reset();
  HWND hook_parent = nullptr;
  recording().answer(WM_INITDIALOG, [&](HWND hook, UINT, WPARAM, LPARAM, LRESULT* result) {
    // The hook is given a window of its own, a child of the file dialog, so its parent is compared
    // with the dialog the script sees.
    hook_parent = GetParent(hook);
    *result = TRUE;
    return true;
  });
  int refusals = 1;
  recording().answer(WM_NOTIFY, [&](HWND hook, UINT, WPARAM, LPARAM lparam, LRESULT* result) {
    // The code is tested first, so other notifications do not use up the refusal. The first
    // CDN_FILEOK finds refusals at 1 and is refused; the second finds 0 and is let through.
    if (reinterpret_cast<NMHDR*>(lparam)->code != CDN_FILEOK || refusals-- <= 0) return false;
    // A dialog procedure's return value says just that the message was handled. The answer itself
    // goes into DWLP_MSGRESULT, where nonzero keeps the dialog open.
    SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
    *result = TRUE;
    return true;
  });
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK;
  ofn.lpfnHook = hook_proc;
  HWND dialog = nullptr;
  modal_script drive([&](HWND d, int step) {
    dialog = d;
    if (step == 0) {
      // Index 2 is a.txt, after "[..]" and "[sub]". As with the combo box, selecting by message
      // sends no notification, so LBN_SELCHANGE follows by hand.
      SendDlgItemMessageA(d, HB_FILEDLG_LIST, LB_SETCURSEL, 2, 0);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(HB_FILEDLG_LIST, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(GetDlgItem(d, HB_FILEDLG_LIST)));
      char name[64];
      GetDlgItemTextA(d, HB_FILEDLG_NAME, name, sizeof name);
      EXPECT_STREQ(name, "a.txt");
      SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);  // refused by the hook
      return TRUE;
    }
    SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
    return FALSE;
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  const auto init = recording().received(WM_INITDIALOG);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].lparam, reinterpret_cast<LPARAM>(&ofn));
  EXPECT_EQ(hook_parent, dialog);
  std::vector<UINT> codes;
  for (const auto& n : recording().received(WM_NOTIFY)) codes.push_back(n.code);
  // CDN_FILEOK comes twice: once refused, once accepted.
  EXPECT_EQ(codes, (std::vector<UINT>{CDN_INITDONE, CDN_FOLDERCHANGE, CDN_SELCHANGE, CDN_FILEOK, CDN_FILEOK}));
  EXPECT_EQ(std::string(file), dir + "/a.txt");
}

TEST_F(FileDialog, RecordErrors) {
  // A copy takes the wrong size, so the fixture's record stays valid for the second half.
  OPENFILENAMEA bad = ofn;
  bad.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameA(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  char tiny[4] = {};
  ofn.lpstrFile = tiny;
  ofn.nMaxFile = sizeof tiny;
  modal_script drive([&](HWND d, int) {
    choose(d, "a.txt");
    return FALSE;
  });
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // When the buffer is too small, its first two bytes receive the size needed: dir, a slash, the 5
  // characters of "a.txt" and the NUL, hence dir.size() + 7. memcpy avoids reading a WORD from a
  // char array that may not be aligned for it.
  WORD need;
  std::memcpy(&need, tiny, sizeof need);
  EXPECT_EQ(need, dir.size() + 7);
}

TEST_F(FileDialog, PictureOfTheOpenDialog) {
  bool compared = false;
  modal_script drive([&](HWND d, int) {
    // The folder lies in this run's machine root, whose name changes from
    // run to run: the picture shows a fixed name in its place.
    SetDlgItemTextA(d, HB_FILEDLG_FOLDER, "/home/user/files");
    EXPECT_TRUE(hbtest::matches_reference(d, "open_file"));
    compared = true;
    EndDialog(d, IDCANCEL);
    return FALSE;
  });
  GetOpenFileNameA(&ofn);
  // The call's result is ignored, so this flag is what shows that the script ran and the picture
  // was compared.
  EXPECT_TRUE(compared);
}

}  // namespace
