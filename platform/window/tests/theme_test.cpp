// The visual-style functions: the classic look by default, the test visual
// style's answers and WM_THEMECHANGED at every window of the process.
#include <gtest/gtest.h>

#include <string>

#include <hb_testing.h>
#include <uxtheme.h>
#include "hb_recording.h"

using namespace hbtest;

namespace {

// Names are kept as strings because the test looks them up at run time; a direct call would only
// prove that the linker finds them.
const char* const kNames[] = {
    "OpenThemeData", "CloseThemeData", "DrawThemeBackground", "DrawThemeText",
    "GetThemeBackgroundExtent", "GetThemePartSize", "GetThemeTextExtent", "GetThemeTextMetrics",
    "GetThemeBackgroundRegion", "HitTestThemeBackground", "DrawThemeEdge", "DrawThemeIcon",
    "IsThemePartDefined", "IsThemeBackgroundPartiallyTransparent", "GetThemeColor",
    "GetThemeMetric", "GetThemeString", "GetThemeBool", "GetThemeInt", "GetThemeEnumValue",
    "GetThemePosition", "GetThemeFont", "GetThemeRect", "GetThemeMargins", "GetThemeIntList",
    "GetThemePropertyOrigin", "SetWindowTheme", "GetThemeFilename", "GetThemeSysColor",
    "GetThemeSysColorBrush", "GetThemeSysBool", "GetThemeSysSize", "GetThemeSysFont",
    "GetThemeSysString", "GetThemeSysInt", "IsThemeActive", "IsAppThemed", "GetWindowTheme",
    "EnableThemeDialogTexture", "IsThemeDialogTextureEnabled", "GetThemeAppProperties",
    "SetThemeAppProperties", "GetCurrentThemeName", "GetThemeDocumentationProperty",
    "DrawThemeParentBackground", "EnableTheming"};

TEST(Theme, TheLibraryExportsEveryNameByName) {
  // GetModuleHandleA finds a module only if it is already loaded and takes no reference, so there
  // is nothing to free afterwards.
  HMODULE ux = GetModuleHandleA("uxtheme.dll");
  ASSERT_NE(ux, nullptr);
  // Ties the list to its expected length: adding or dropping a name stops the build until the
  // number is changed too.
  static_assert(sizeof kNames / sizeof kNames[0] == 46);
  for (const char* name : kNames) EXPECT_NE(GetProcAddress(ux, name), nullptr) << name;
}

TEST(Theme, TheMachineHasTheClassicLook) {
  EXPECT_FALSE(IsThemeActive());
  EXPECT_FALSE(IsAppThemed());
  EXPECT_EQ(GetThemeAppProperties(), 0u);
  WCHAR file[MAX_PATH] = u"x", scheme[MAX_PATH] = u"y";
  EXPECT_EQ(GetCurrentThemeName(file, MAX_PATH, scheme, MAX_PATH, nullptr, 0), E_FAIL);
  // With no theme active there is no handle to give, and the drawing calls below are made with
  // that same null handle.
  EXPECT_EQ(OpenThemeData(nullptr, u"BUTTON"), nullptr);
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(DrawThemeBackground(nullptr, nullptr, 1, 1, &r, nullptr), E_NOTIMPL);
  EXPECT_FALSE(IsThemePartDefined(nullptr, 1, 1));
}

// The theme is state of the whole process, so this test must end with the classic look that the
// test above expects to find.
TEST(Theme, ATestThemeIsAnsweredAndToldToEveryWindowUntilTheClassicLookReturns) {
  register_recording_classes();
  recording().reset();
  // Three nested levels show that the notice reaches descendants and not just top-level windows.
  HWND top = CreateWindowExA(0, kRecordingClass, "top", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
  HWND child = CreateWindowExA(0, kRecordingClass, "child", WS_CHILD, 0, 0, 50, 50, top, nullptr,
                               nullptr, nullptr);
  HWND grandchild = CreateWindowExA(0, kRecordingClass, "grandchild", WS_CHILD, 0, 0, 20, 20, child,
                                    nullptr, nullptr, nullptr);
  // Checking the last window covers the chain, since a WS_CHILD window cannot be created without a
  // parent.
  ASSERT_NE(grandchild, nullptr);

  HbSetTestTheme(u"/themes/Luna/Luna.msstyles", u"NormalColor");
  EXPECT_TRUE(IsThemeActive());
  EXPECT_TRUE(IsAppThemed());
  EXPECT_EQ(GetThemeAppProperties(), STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS);
  WCHAR file[MAX_PATH], scheme[MAX_PATH], cut[6];
  ASSERT_EQ(GetCurrentThemeName(file, MAX_PATH, scheme, MAX_PATH, nullptr, 0), S_OK);
  // Wrapped in strings because comparing the arrays directly would compare addresses.
  EXPECT_EQ(std::u16string(file), u"/themes/Luna/Luna.msstyles");
  EXPECT_EQ(std::u16string(scheme), u"NormalColor");
  // The size counts characters including the terminator, so 6 leaves room for the five of "/them".
  // Cutting the name still counts as success, and the null buffers of size 0 are passed over.
  ASSERT_EQ(GetCurrentThemeName(cut, 6, nullptr, 0, nullptr, 0), S_OK);
  EXPECT_EQ(std::u16string(cut), u"/them");
  // Nothing has been pumped, so each window must have received the message before HbSetTestTheme
  // returned.
  for (HWND w : {top, child, grandchild}) EXPECT_EQ(recording().count(WM_THEMECHANGED, w), 1u);

  HbSetTestTheme(nullptr, nullptr);
  EXPECT_FALSE(IsThemeActive());
  EXPECT_EQ(GetThemeAppProperties(), 0u);
  EXPECT_EQ(GetCurrentThemeName(file, MAX_PATH, scheme, MAX_PATH, nullptr, 0), E_FAIL);
  // The recorder was not cleared in between, so the count is cumulative: one for setting the theme
  // and one for removing it.
  for (HWND w : {top, child, grandchild}) EXPECT_EQ(recording().count(WM_THEMECHANGED, w), 2u);
  // Destroying the top window destroys its child and grandchild with it.
  DestroyWindow(top);
}

}  // namespace
