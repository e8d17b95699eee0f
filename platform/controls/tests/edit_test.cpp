// The edit control: typing, keys, selection, limits, styles, clipboard
// keys, undo, notifications and the alignment of its lines.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include "control_test_util.h"
#include "hb_pictures.h"

using namespace ctest;

namespace {

// Tests the edit control by typing into it and sending it messages, then reading back its text,
// selection and notifications. A test calls make first, which builds the parent and a focused edit
// and empties the recording, so codes() holds only what the test causes. The type and key helpers
// queue input and pump it at once, so the effect can be checked on the next line. TearDown
// destroys the parent and with it the edit, so make belongs once in a test.
class Edit : public ::testing::Test {
 protected:
  void make(DWORD style, const char* text = "") {
    parent = make_parent();
    edit = make_control(parent, WC_EDITA, text, style, 21, 10, 10, 200, (style & ES_MULTILINE) ? 100 : 24);
    SetFocus(edit);
    HbTestReset(HB_RESET_INPUT);
    HbPumpMessages();
    recording().clear();
  }
  void TearDown() override { DestroyWindow(parent); }
  // Asks through pointers because the message's own result packs the two positions into 16 bits
  // each. The lower position comes first, whichever end the caret is at.
  std::pair<DWORD, DWORD> sel() {
    DWORD a = 0, b = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
  void type(const char* t) {
    HbInputText(t);
    HbPumpMessages();
  }
  // Modifiers go down before the key and come up after it, in reverse order. The whole sequence is
  // queued before the pump, so no modifier stays down for the next call.
  void key(UINT vk, bool shift = false, bool ctrl = false) {
    if (shift) HbInputKey(VK_SHIFT, TRUE);
    if (ctrl) HbInputKey(VK_CONTROL, TRUE);
    HbInputKeyPress(vk);
    if (ctrl) HbInputKey(VK_CONTROL, FALSE);
    if (shift) HbInputKey(VK_SHIFT, FALSE);
    HbPumpMessages();
  }
  HWND parent = nullptr, edit = nullptr;
};

struct typing_case {
  const char* name;
  DWORD style;
  const char* typed;
  const char* text;
};

class EditTyping : public Edit, public ::testing::WithParamInterface<typing_case> {};

TEST_P(EditTyping, KeepsWhatTheStyleAllows) {
  make(GetParam().style);
  type(GetParam().typed);
  EXPECT_EQ(text_of(edit), GetParam().text);
}

// A password edit masks only its display, so its text reads back as typed, while a read-only edit
// drops the input.
INSTANTIATE_TEST_SUITE_P(Styles, EditTyping,
                         ::testing::Values(typing_case{"Plain", ES_AUTOHSCROLL, "Hello, World", "Hello, World"},
                                           typing_case{"Number", ES_NUMBER, "a1b2", "12"},
                                           typing_case{"Upper", ES_UPPERCASE, "abC", "ABC"},
                                           typing_case{"Lower", ES_LOWERCASE, "AbC", "abc"},
                                           typing_case{"ReadOnly", ES_READONLY, "abc", ""},
                                           typing_case{"Password", ES_PASSWORD, "secret", "secret"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Edit, CaretKeysSelectionAndDeletion) {
  make(ES_AUTOHSCROLL);
  type("abcdef");
  EXPECT_EQ(sel(), (std::pair<DWORD, DWORD>{6, 6}));
  key(VK_LEFT);
  key(VK_LEFT, true);
  key(VK_LEFT, true);
  // Left moves the caret from 6 to 5, which becomes the anchor, and two shifted Lefts take it to
  // 3. Backspace then removes "de" as one piece.
  EXPECT_EQ(sel(), (std::pair<DWORD, DWORD>{3, 5}));
  key(VK_BACK);
  EXPECT_EQ(text_of(edit), "abcf");
  key(VK_HOME);
  key(VK_DELETE);
  EXPECT_EQ(text_of(edit), "bcf");
  key(VK_END, true);
  EXPECT_EQ(sel(), (std::pair<DWORD, DWORD>{0, 3}));
  // Typing replaces the whole selection, here all of "bcf".
  type("x");
  EXPECT_EQ(text_of(edit), "x");
}

TEST_F(Edit, SelectionMessages) {
  make(0, "Firewall");
  struct sel_case {
    int start, end;
    DWORD a, b;
  };
  // "Firewall" has 8 characters: an end of -1 or 99 means 8, reversed ends are swapped, and a
  // start of -1 drops the selection, leaving the caret at 8, where the case before ended.
  const sel_case cases[] = {{0, -1, 0, 8}, {2, 4, 2, 4}, {5, 1, 1, 5}, {3, 99, 3, 8}, {-1, 0, 8, 8}};
  SendMessageA(edit, EM_SETSEL, 8, 8);
  for (const auto& c : cases) {
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    EXPECT_EQ(sel(), (std::pair<DWORD, DWORD>{c.a, c.b})) << c.start << "," << c.end;
  }
  SendMessageA(edit, EM_SETSEL, 4, 8);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("wall"));
  EXPECT_EQ(text_of(edit), "Firewall");
  SendMessageA(edit, EM_SETSEL, 0, 4);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("Stone"));
  EXPECT_EQ(text_of(edit), "Stonewall");
  EXPECT_TRUE(SendMessageA(edit, EM_CANUNDO, 0, 0));
  // Takes back only the last replacement, "Fire" by "Stone".
  SendMessageA(edit, EM_UNDO, 0, 0);
  EXPECT_EQ(text_of(edit), "Firewall");
}

TEST_F(Edit, LimitTruncatesAndReportsMaxText) {
  make(0);
  SendMessageA(edit, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 5);
  type("abcdefg");
  EXPECT_EQ(text_of(edit), "abcde");
  int maxed = 0;
  for (int c : codes())
    if (c == EN_MAXTEXT) ++maxed;
  // Seven characters against a limit of 5 leave two refused, and each is reported separately.
  EXPECT_EQ(maxed, 2);
  // WM_SETTEXT is not held to the limit.
  SetWindowTextA(edit, "1234567");
  EXPECT_EQ(text_of(edit), "1234567");
}

TEST_F(Edit, NotificationsOfChangesAndFocus) {
  make(0);
  type("a");
  EXPECT_EQ(codes(), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  recording().clear();
  SetWindowTextA(edit, "b");
  EXPECT_EQ(codes(), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  // The typed "a" had marked the text as modified; setting the text by message clears that mark,
  // though it notifies like typing.
  EXPECT_FALSE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
  recording().clear();
  SetFocus(parent);
  SetFocus(edit);
  EXPECT_EQ(codes(), (std::vector<int>{EN_KILLFOCUS, EN_SETFOCUS}));
}

TEST_F(Edit, ReadOnlyByMessageAndClipboardKeys) {
  make(0, "copy me");
  SendMessageA(edit, EM_SETSEL, 0, 4);
  key('C', false, true);
  // End drops the selection, so the paste appends "copy" instead of replacing it.
  key(VK_END);
  key('V', false, true);
  EXPECT_EQ(text_of(edit), "copy mecopy");
  // Five characters take in the blank, which is why the clipboard must hold "copy " afterwards.
  SendMessageA(edit, EM_SETSEL, 0, 5);
  key('X', false, true);
  EXPECT_EQ(text_of(edit), "mecopy");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "copy ");
  // The clipboard owns the handle, so it is unlocked but not freed.
  GlobalUnlock(h);
  CloseClipboard();
  SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
  EXPECT_TRUE(GetWindowLongA(edit, GWL_STYLE) & ES_READONLY);
  type("zz");
  key('V', false, true);
  EXPECT_EQ(text_of(edit), "mecopy");
}

TEST_F(Edit, PasswordIsNeverCopied) {
  make(ES_PASSWORD, "secret");
  EXPECT_EQ(SendMessageA(edit, EM_GETPASSWORDCHAR, 0, 0), '*');
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Text left by an earlier copy would make the final check fail.
  EmptyClipboard();
  CloseClipboard();
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, WM_COPY, 0, 0);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(Edit, MultiLineLines) {
  make(ES_MULTILINE | ES_WANTRETURN, "one\r\ntwo\r\nthree");
  EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 2, 0), 10);
  EXPECT_EQ(SendMessageA(edit, EM_LINELENGTH, 10, 0), 5);
  EXPECT_EQ(SendMessageA(edit, EM_LINEFROMCHAR, 6, 0), 1);
  char buf[16] = {};
  *reinterpret_cast<WORD*>(buf) = sizeof buf;
  // The first WORD of the buffer gives its size, and the copied line has no terminator, so the
  // string is built from an explicit length of 3.
  EXPECT_EQ(SendMessageA(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buf)), 3);
  EXPECT_EQ(std::string(buf, 3), "two");
  SendMessageA(edit, EM_SETSEL, 6, 6);
  // Position 6 is column 1 of its line; Down keeps the column, giving 10 + 1.
  key(VK_DOWN);
  EXPECT_EQ(sel(), (std::pair<DWORD, DWORD>{11, 11}));
  // A single-line edit keeps the first line only.
  HWND single = make_control(parent, WC_EDITA, "", 0, 22, 10, 150);
  // The text is cut at the first line break.
  SetWindowTextA(single, "a\r\nb");
  EXPECT_EQ(text_of(single), "a");
}

// Each line of an aligned edit stands on its own: centred or against the
// right margin, and a click finds the character under it there.
TEST_F(Edit, AlignedLines) {
  make(ES_MULTILINE | ES_CENTER | WS_BORDER, "0\r\n000000\r\n000");
  HWND right = make_control(parent, WC_EDITA, "0\r\n000000\r\n000", ES_MULTILINE | ES_RIGHT | WS_BORDER, 22,
                            220, 10, 200, 100);
  EXPECT_TRUE(hbtest::matches_reference(parent, "edit_aligned_lines"));

  // Each click lands on the first line, at y = 5. The middle of a centred "00" falls after one
  // character, that of "0000" after two. In a left-aligned edit the middle lies beyond "00", so
  // the caret stops at the end of that line, 2, and doesn't run on into the next. Near the right
  // edge it lands after the last character.
  struct click_case {
    DWORD style;
    const char* text;
    bool at_middle;  // else a few pixels inside the right edge
    DWORD caret;
  } const cases[] = {
      {ES_MULTILINE | ES_CENTER, "00\r\n0000", true, 1},
      {ES_MULTILINE | ES_CENTER, "0000\r\n00", true, 2},
      {ES_MULTILINE | ES_RIGHT, "00\r\n0000", false, 2},
      {ES_MULTILINE, "00\r\n0000", true, 2},
      {ES_CENTER, "0000", true, 2},
      {ES_RIGHT, "0000", false, 4},
  };
  for (const click_case& c : cases) {
    SCOPED_TRACE(c.text);
    HWND edit_under_test = make_control(parent, WC_EDITA, c.text, c.style, 23, 10, 120, 200, 40);
    RECT client{};
    GetClientRect(edit_under_test, &client);
    const POINT at = hbtest::screen_point(edit_under_test, POINT{c.at_middle ? client.right / 2 : client.right - 4, 5});
    HbInputClick(VK_LBUTTON, at.x, at.y);
    HbPumpMessages();
    DWORD start = 0, end = 0;
    SendMessageA(edit_under_test, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, c.caret);
    EXPECT_EQ(end, c.caret);
    // The next case puts its edit in the same place, so this one must be gone before the next
    // click.
    DestroyWindow(edit_under_test);
  }
  DestroyWindow(right);
}

TEST_F(Edit, DialogCodes) {
  make(0);
  EXPECT_EQ(SendMessageA(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

}  // namespace
