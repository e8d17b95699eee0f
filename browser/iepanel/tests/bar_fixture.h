// The real iepanel.dll and panebar.dll copied into a folder of the test's
// own (so that the bar's .ini file is the test's), registered, opened in the
// browser stand-in against the transfer server's double.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "band_session.h"
#include "bar_registry.h"
#include "hb_test.h"
#include "interfaces/browser_transfer.h"
#include "interfaces/panebar.h"
#include "transfer_double_process.h"

namespace bartest {

inline constexpr UINT update_items_message = WM_APP + 2;

class BarFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = hbtest::make_temp_dir("bar");
    for (const char* name : {"iepanel.dll", "panebar.dll"})
      ASSERT_TRUE(CopyFileA((hbtest::out_dir() + "/" + name).c_str(), (folder_ + "/" + name).c_str(),
                            FALSE));
    ASSERT_TRUE(hb::host::install_browser());
    ASSERT_EQ(hb::host::register_module(folder_ + "/iepanel.dll", false), S_OK);
  }
  std::string ini() const { return folder_ + "/iepanel.ini"; }
  void write_ini(const char* section, const char* key, const char* value) {
    WritePrivateProfileStringA(section, key, value, ini().c_str());
  }
  std::string read_ini(const char* section, const char* key) {
    char text[64] = {};
    GetPrivateProfileStringA(section, key, "<none>", text, sizeof text, ini().c_str());
    return text;
  }

  // Opens the bar and, with a server, waits until it connected.
  void open(hbtest::transfer_double* server) {
    ASSERT_EQ(session_.open(browser_bar_clsid), S_OK);
    bar_ = session_.side_bar_window();
    ASSERT_NE(bar_, nullptr);
    if (server) {
      ASSERT_TRUE(server->wait_for("connect sender " +
                                   std::to_string(reinterpret_cast<uintptr_t>(session_.band_window()))));
    }
  }
  // What the idle tick asks of the dialog, now.
  void update() { SendMessageA(session_.band_window(), update_items_message, 0, 0); }

  LPARAM pane(int index) {
    LPARAM p = SendMessageA(bar_, PANEBAR_GET_FIRST_PANE, 0, 0);
    for (int i = 0; p && i < index; ++i) p = SendMessageA(bar_, PANEBAR_GET_NEXT_PANE, p, 0);
    return p;
  }
  std::vector<LPARAM> items(int pane_index) {
    std::vector<LPARAM> all;
    const LPARAM p = pane(pane_index);
    for (LPARAM b = SendMessageA(bar_, PANEBAR_GET_FIRST_BUTTON, p, 0); b;
         b = SendMessageA(bar_, PANEBAR_GET_NEXT_BUTTON, p, b))
      all.push_back(b);
    return all;
  }
  panebar_button_info info(LPARAM item, char* text = nullptr, int size = 0) {
    panebar_button_info i{};
    i.mask = BUTTON_INFO_ID | BUTTON_INFO_STATE | BUTTON_INFO_IMAGE | BUTTON_INFO_STYLE |
             BUTTON_INFO_INDENT | (text ? BUTTON_INFO_TEXT : 0);
    i.text = text;
    i.text_size = size;
    SendMessageA(bar_, PANEBAR_GET_BUTTON_INFO, item, reinterpret_cast<LPARAM>(&i));
    return i;
  }
  std::string text(LPARAM item) {
    char buffer[128] = {};
    info(item, buffer, sizeof buffer);
    return buffer;
  }
  // "1" per enabled item of the pane, else "0".
  std::string enabled(int pane_index) {
    std::string bits;
    for (LPARAM item : items(pane_index)) bits += (info(item).state & 1) ? '1' : '0';
    return bits;
  }
  std::string checked(int pane_index) {
    std::string bits;
    for (LPARAM item : items(pane_index)) bits += (info(item).state & 2) ? '1' : '0';
    return bits;
  }
  // The user clicks a check item: the side bar toggles it, then commands.
  void click(int pane_index, int item_index) {
    const LPARAM item = items(pane_index).at(static_cast<size_t>(item_index));
    panebar_button_info i = info(item);
    if (i.style & 1) {
      i.mask = BUTTON_INFO_STATE;
      i.state ^= 2;
      SendMessageA(bar_, PANEBAR_SET_BUTTON_INFO, item, reinterpret_cast<LPARAM>(&i));
    }
    SendMessageA(session_.band_window(), WM_COMMAND, static_cast<WPARAM>(i.command_id), 0);
  }

  std::string folder_;
  hb::host::band_session session_;
  HWND bar_ = nullptr;
};

}  // namespace bartest
