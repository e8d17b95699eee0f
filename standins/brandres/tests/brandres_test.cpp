// The brand library as the log viewer uses it: a start page renderer in a
// view window, clicked through the input driver, and the About box's logo.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"
#include "hb_test.h"
#include "interfaces/brandres.h"

namespace {

struct brand_library {
  brand_library() {
    module = LoadLibraryA((hbtest::out_dir() + "/" + brandres_module_name).c_str());
    create_render = reinterpret_cast<create_render_fn>(
        reinterpret_cast<void*>(GetProcAddress(module, "create_render")));
    get_about_bmp = reinterpret_cast<get_about_bmp_fn>(
        reinterpret_cast<void*>(GetProcAddress(module, "get_about_bmp")));
  }
  HMODULE module = nullptr;
  create_render_fn create_render = nullptr;
  get_about_bmp_fn get_about_bmp = nullptr;
};

std::vector<std::string> log_lines() {
  std::istringstream text(hbtest::read_file(hbtest::root_dir() + "/brandres.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// The WM_COMMAND ids the notify window received, in order.
std::vector<int> commands(HWND notify) {
  std::vector<int> ids;
  for (const auto& m : hbtest::recording().received(WM_COMMAND, notify))
    ids.push_back(LOWORD(m.wparam));
  return ids;
}

// A view window as the viewer's start page gives it, inside a parent that
// receives the page's commands.
class StartPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(lib.create_render, nullptr);
    notify = hbtest::make_parent(RECT{20, 20, 440, 300});
    view = hbtest::make_window(WS_CHILD | WS_VISIBLE, notify, 1001, "hb_log_inet_view", 0, 0, 400,
                               240);
  }
  void click_link(start_page_renderer* page, int index) {
    RECT r{};
    ASSERT_TRUE(page->get_link_rect(index, &r));
    hbtest::click(view, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    hbtest::pump();  // the posted command
  }
  brand_library lib;
  HWND notify = nullptr;
  HWND view = nullptr;
};

TEST_F(StartPage, EachLinkPostsItsCommandToTheNotifyWindow) {
  start_page_renderer* page = lib.create_render(render_kind::other);
  ASSERT_NE(page, nullptr);
  UINT repair = 1426;
  EXPECT_TRUE(page->set_property(render_property::repair_command, &repair, 4));
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1224, "Email Attachments");
  AppendMenuA(menu, MF_STRING, 1225, "Active Content");
  AppendMenuA(menu, MF_STRING, 1226, "DNS Cache");
  EXPECT_TRUE(page->set_menu(menu));
  DestroyMenu(menu);  // as the viewer does, before the page is shown
  page->set_notify_window(notify);
  EXPECT_TRUE(page->attach(view));
  EXPECT_TRUE(hbtest::matches_reference(view, "start_page"));
  hbtest::recording().clear();
  for (int i = 0; i < 4; ++i) click_link(page, i);
  EXPECT_EQ(commands(notify), (std::vector<int>{1224, 1225, 1226, 1426}));
  // Beside the links nothing is posted.
  hbtest::click(view, POINT{390, 230});
  hbtest::pump();
  EXPECT_EQ(commands(notify).size(), 4u);
  RECT r{};
  EXPECT_FALSE(page->get_link_rect(4, &r));
  page->destroy();
  // The view has its own procedure back.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(view, GWLP_WNDPROC)),
            &hbtest::recording_proc);
  auto lines = log_lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
            (std::vector<std::string>{"create_render 3", "set_property 1 4 1426", "set_menu 3",
                                      "set_notify_window", "attach"}));
  EXPECT_EQ(lines.back(), "destroy");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "post 1426"), 1);
}

TEST_F(StartPage, WithoutTheRepairPropertyTheRepairLinkPostsNothing) {
  start_page_renderer* page = lib.create_render(render_kind::root);
  ASSERT_NE(page, nullptr);
  UINT value = 7;
  EXPECT_FALSE(page->set_property(2, &value, 4));
  EXPECT_FALSE(page->set_property(render_property::repair_command, &value, 2));
  EXPECT_FALSE(page->attach(nullptr));
  page->set_notify_window(notify);
  EXPECT_TRUE(page->attach(view));
  EXPECT_TRUE(hbtest::matches_reference(view, "start_page_root"));
  hbtest::recording().clear();
  click_link(page, 0);  // the repair link: the page has no menu
  EXPECT_TRUE(commands(notify).empty());
  // The view may go first: the page lets it go.
  DestroyWindow(view);
  page->destroy();
}

TEST(AboutLogo, IsANewBitmapTheCallerDeletes) {
  brand_library lib;
  ASSERT_NE(lib.get_about_bmp, nullptr);
  HBITMAP first = lib.get_about_bmp();
  HBITMAP second = lib.get_about_bmp();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  BITMAP info{};
  ASSERT_EQ(GetObjectA(first, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 180);
  EXPECT_EQ(info.bmHeight, 64);
  HWND parent = hbtest::make_parent(RECT{20, 20, 240, 120});
  HWND logo = hbtest::make_control(parent, "Static", "", SS_BITMAP, 1015, 10, 10, 180, 64);
  SendMessageA(logo, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first));
  EXPECT_TRUE(hbtest::matches_reference(logo, "about_logo"));
  DestroyWindow(logo);
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_TRUE(DeleteObject(second));
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"get_about_bmp", "get_about_bmp"}));
}

}  // namespace
