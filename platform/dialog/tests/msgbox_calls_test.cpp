// MessageBoxA headless: the default answer of each type without a handler,
// a test's handler, and the record of every box shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <windows.h>
#include <hb_testing.h>

namespace {

// Checks which answer MessageBoxA gives when no dialog is driven, first from the default button
// and then from a test's handler. The parameterised cases pair a style with the button expected to
// answer. The second test installs a handler, shows two boxes and reads them back from the record.
// Handler and record outlive a single call, so the tests clear them around their use.
struct BoxCase {
  UINT type;
  int answer;
};
class DefaultButtons : public ::testing::TestWithParam<BoxCase> {};

TEST_P(DefaultButtons, WithoutAHandlerTheDefaultButtonAnswers) {
  HbSetMessageBoxHandler(nullptr, nullptr);
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", GetParam().type), GetParam().answer);
}

// MB_DEFBUTTON4 on a box with two buttons falls back to the first, so Retry answers. MB_HELP adds
// a button that counts as well: on an MB_OK box it is the second.
INSTANTIATE_TEST_SUITE_P(MessageBoxes, DefaultButtons,
                         ::testing::Values(BoxCase{MB_OK, IDOK}, BoxCase{MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                                           BoxCase{MB_YESNO | MB_ICONQUESTION, IDYES},
                                           BoxCase{MB_YESNO | MB_DEFBUTTON2, IDNO},
                                           BoxCase{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                                           BoxCase{MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
                                           BoxCase{MB_RETRYCANCEL | MB_DEFBUTTON4, IDRETRY},
                                           BoxCase{MB_OK | MB_HELP | MB_DEFBUTTON2, IDHELP}),
                         [](const auto& info) {
                           // Test names must be unique and made of letters, digits and
                           // underscores, so the style's hex value serves.
                           char name[32];
                           std::snprintf(name, sizeof name, "Style0x%X", info.param.type);
                           return std::string(name);
                         });

TEST(MessageBoxes, HandlerAnswersAndEveryBoxIsRecorded) {
  HbTestReset(HB_RESET_MESSAGE_BOXES);
  struct script {
    int calls = 0;
  } s;
  // The handler is a plain function pointer, so the lambda captures nothing and reaches its
  // counter through ctx. s must live until the handler is removed.
  HbSetMessageBoxHandler(
      [](void* ctx, HWND, LPCSTR text, LPCSTR, UINT) {
        ++static_cast<script*>(ctx)->calls;
        return std::string(text) == "Delete?" ? IDNO : IDOK;
      },
      &s);
  EXPECT_EQ(MessageBoxA(nullptr, "Delete?", "Harbelt", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
  HbSetMessageBoxHandler(nullptr, nullptr);
  EXPECT_EQ(s.calls, 2);
  ASSERT_EQ(HbMessageBoxCount(), 2);
  HB_MSGBOX_RECORD r{};
  ASSERT_TRUE(HbMessageBoxGet(0, &r));
  EXPECT_STREQ(r.text, "Delete?");
  EXPECT_STREQ(r.caption, "Harbelt");
  EXPECT_EQ(r.type, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(r.answer, IDNO);
  ASSERT_TRUE(HbMessageBoxGet(1, &r));
  // Null text is recorded as an empty string, a null caption as "Error".
  EXPECT_STREQ(r.text, "");
  EXPECT_STREQ(r.caption, "Error");
  // Two boxes were shown, so index 2 is past the end and the call fails.
  EXPECT_FALSE(HbMessageBoxGet(2, &r));
  HbTestReset(HB_RESET_MESSAGE_BOXES);
  EXPECT_EQ(HbMessageBoxCount(), 0);
}

}  // namespace
