// The settings sheet's pages: the proxy page's enabled states, the colon
// that moves to the port, its checks and the keys it writes (the password
// scrambled, the file private, nothing traced); the update channel page.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <hb_dialog_steps.h>
#include <hb_input.h>
#include <hb_test.h>

#include <functional>
#include <vector>

#include "plugin_fw/mfc/help_join.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "update/settings/scrambler.h"
#include "update/wizard/page_base.h"
#include "update/wizard/wizard_ids.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

using hbtest::box_answers;
using hbtest::click;
using hbtest::page_of;

// Opens the real settings sheet and plays its user from inside the modal loop, then checks what
// was left in the controls, in settings(), in the settings file and in the trace. A test prepares
// the settings, hands open() a lambda that acts at idle moments, and asserts after open() returns.
// What needs live windows is read inside the lambda into locals, because the sheet is gone by
// then. settings() outlives a single sheet, so a loop over cases sees what the case before it
// stored.
class SettingsSheet : public wizard_test {
 protected:
  void SetUp() override {
    wizard_test::SetUp();
    engine_settings& s = settings();
    s.auto_proxy = false;
    s.use_proxy = false;
    s.proxy_server = "old.test";
    s.proxy_port = 8080;
  }
  // Opens the settings sheet; act runs at each idle step of its loop
  // until it returns false.
  void open(const std::function<bool(HWND sheet, int step)>& act) {
    // Counts from 0 for each sheet opened, so act can tell its first idle moment from those after
    // its input was handled.
    int step = 0;
    hbtest::modal_script script([&](HWND dialog, int) { return act(dialog, step++); });
    run_settings_sheet();
  }
  static void set_text(HWND sheet, int id, const char* text) {
    SetDlgItemTextA(page_of(sheet), id, text);
  }
  static void press_ok(HWND sheet) { click(sheet, kSheetOkId); }
};

TEST_F(SettingsSheet, TheProxyFieldsAreEnabledWithTheirChoice) {
  // The account fields need both the use-proxy choice and the authorization box: the last two rows
  // have the box checked and still expect them disabled.
  const struct {
    int choice;
    bool authorization;
    bool proxy_fields, account_fields;
  } cases[] = {{IDC_USE_PROXY, true, true, true},
               {IDC_USE_PROXY, false, true, false},
               {IDC_NO_PROXY, true, false, false},
               {IDC_AUTO_PROXY, true, false, false}};
  for (const auto& c : cases) {
    std::vector<bool> proxy, account;
    open([&](HWND sheet, int) {
      HWND page = page_of(sheet);
      // CheckDlgButton sends the page no click notification, so the box is set first and the click
      // on the choice is what lets the page work out the enabled states.
      CheckDlgButton(page, IDC_PROXY_AUTH, c.authorization ? BST_CHECKED : BST_UNCHECKED);
      click(page, c.choice);
      for (int id : {IDC_PROXY_SERVER, IDC_PROXY_PORT, IDC_PROXY_SERVER_LABEL, IDC_PROXY_PORT_LABEL,
                     IDC_PROXY_AUTH})
        proxy.push_back(IsWindowEnabled(GetDlgItem(page, id)) != 0);
      for (int id : {IDC_PROXY_USER, IDC_PROXY_PASSWORD, IDC_PROXY_USER_LABEL, IDC_PROXY_PASSWORD_LABEL})
        account.push_back(IsWindowEnabled(GetDlgItem(page, id)) != 0);
      PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
      return false;
    });
    EXPECT_EQ(proxy, std::vector<bool>(5, c.proxy_fields)) << c.choice;
    EXPECT_EQ(account, std::vector<bool>(4, c.account_fields)) << c.choice;
  }
}

TEST_F(SettingsSheet, AServerTypedWithAColonGoesOnInThePortBox) {
  std::string server;
  bool port_focused = false;
  open([&](HWND sheet, int step) {
    HWND page = page_of(sheet);
    if (step == 0) {
      // The server box is enabled only with this choice, it must be rid of the stored server, and
      // typed text goes to the focused window, so these steps come before the typing.
      click(page, IDC_USE_PROXY);
      SetDlgItemTextA(page, IDC_PROXY_SERVER, "");
      SetFocus(GetDlgItem(page, IDC_PROXY_SERVER));
      HbInputText("proxy.test:");
      return true;
    }
    // Read one idle step after the typing, when the loop has handled the keys.
    char text[128] = {};
    GetDlgItemTextA(page, IDC_PROXY_SERVER, text, sizeof text);
    server = text;
    port_focused = GetFocus() == GetDlgItem(page, IDC_PROXY_PORT);
    PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    return false;
  });
  EXPECT_EQ(server, "proxy.test");
  EXPECT_TRUE(port_focused);
}

TEST_F(SettingsSheet, TheServerAndPortAreCheckedBeforeTheSheetCloses) {
  // stored_port and stored_use count only where message is null. Without a proxy the text x passes
  // and the old 8080 is written, yet 70000 is refused; with one, 65535 is the last port taken and
  // 65536 the first refused above it.
  const struct {
    int choice;
    const char* server;
    const char* port;
    const char* message;  // null: taken
    const char* stored_port;
    const char* stored_use;
  } cases[] = {
      {IDC_NO_PROXY, "", "", nullptr, "8080", "0"},
      {IDC_NO_PROXY, "", "x", nullptr, "8080", "0"},
      {IDC_NO_PROXY, "", "70000", "Invalid port number. Please enter an integer between 1 and 65535.", "", ""},
      {IDC_USE_PROXY, "", "3128", "Please enter the proxy server address or domain name.", "", ""},
      {IDC_USE_PROXY, "p.test", "", "The port number is incorrect or was not specified.", "", ""},
      {IDC_USE_PROXY, "p.test", "31x", "The port number is incorrect or was not specified.", "", ""},
      {IDC_USE_PROXY, "p.test", "0", "Invalid port number. Please enter an integer between 1 and 65535.", "", ""},
      {IDC_USE_PROXY, "p.test", "65536", "Invalid port number. Please enter an integer between 1 and 65535.", "", ""},
      {IDC_USE_PROXY, "p.test", "65535", nullptr, "65535", "1"},
  };
  for (const auto& c : cases) {
    // A taken case leaves its keys in the file and may change the port in memory; without this
    // reset a refused case could not show that it wrote no Port key.
    DeleteFileA(settings().settings_path.c_str());
    settings().proxy_port = 8080;
    box_answers boxes({IDOK});
    bool stayed = false;
    open([&](HWND sheet, int step) {
      HWND page = page_of(sheet);
      if (step == 0) {
        click(page, c.choice);
        set_text(sheet, IDC_PROXY_SERVER, c.server);
        set_text(sheet, IDC_PROXY_PORT, c.port);
        press_ok(sheet);
        return true;
      }
      // Reached only if the sheet outlived its OK press, since a closed sheet gets no second idle
      // step.
      stayed = true;
      PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
      return false;
    });
    const std::string name = std::string(c.server) + ":" + c.port;
    EXPECT_EQ(stayed, c.message != nullptr) << name;
    if (c.message) {
      ASSERT_EQ(boxes.texts.size(), 1u) << name;
      EXPECT_NE(boxes.texts[0].find(c.message), std::string::npos) << boxes.texts[0];
      EXPECT_EQ(ini("Proxy", "Port"), "<none>") << name;
    } else {
      EXPECT_TRUE(boxes.texts.empty()) << name;
      EXPECT_EQ(ini("Proxy", "Port"), c.stored_port) << name;
      EXPECT_EQ(ini("Proxy", "UseProxy"), c.stored_use) << name;
    }
  }
}

TEST_F(SettingsSheet, TheProxyKeysAreWrittenInOrderWithTheScrambledPasswordNeverTraced) {
  const char* secret = "s3cret!pw";
  open([&](HWND sheet, int) {
    HWND page = page_of(sheet);
    click(page, IDC_USE_PROXY);
    click(page, IDC_PROXY_AUTH);
    set_text(sheet, IDC_PROXY_SERVER, "proxy.test");
    set_text(sheet, IDC_PROXY_PORT, "3128");
    set_text(sheet, IDC_PROXY_USER, "alice");
    set_text(sheet, IDC_PROXY_PASSWORD, secret);
    press_ok(sheet);
    return false;
  });
  const std::string text = hbtest::read_file(settings().settings_path);
  const size_t section = text.find("[Proxy]");
  ASSERT_NE(section, std::string::npos) << text;
  size_t last = section;
  // Each search starts at the section rather than at the last key, so a key out of place is
  // reported as out of order and not as missing.
  for (const char* key : {"AutoProxy=0", "Port=3128", "UseProxy=1", "Server=proxy.test",
                          "ProxyAuthorization=1", "ProxyUser=alice", "ProxyPasswd="}) {
    const size_t at = text.find(key, section);
    ASSERT_NE(at, std::string::npos) << key << " in " << text;
    EXPECT_GT(at, last) << key;
    last = at;
  }
  const std::string stored = ini("Proxy", "ProxyPasswd");
  EXPECT_EQ(text.find(secret), std::string::npos);
  EXPECT_EQ(unscramble_text(stored), secret);
  struct stat info {};
  ASSERT_EQ(stat(settings().settings_path.c_str(), &info), 0);
  // No permission for group or others: 0600 & 077 is 0, while 0640 & 077 would leave 040.
  EXPECT_EQ(info.st_mode & 077, 0u);
  EXPECT_EQ(log().find(secret), std::string::npos);
  const engine_settings& s = settings();
  EXPECT_TRUE(s.use_proxy);
  EXPECT_FALSE(s.auto_proxy);
  EXPECT_EQ(s.proxy_server, "proxy.test");
  EXPECT_EQ(s.proxy_port, 3128);
  EXPECT_TRUE(s.proxy_authorization);
  EXPECT_EQ(s.proxy_user, "alice");
  EXPECT_EQ(s.proxy_password, secret);
}

TEST_F(SettingsSheet, NoProxyKeepsTheServerAndPortAsTheyWere) {
  // These differ from SetUp's values and from the typed ones, so the file shows which of the three
  // was written: 1080, not 8080 or 3128.
  settings().proxy_server = "kept.test";
  settings().proxy_port = 1080;
  open([&](HWND sheet, int) {
    click(page_of(sheet), IDC_NO_PROXY);
    set_text(sheet, IDC_PROXY_SERVER, "typed.test");
    set_text(sheet, IDC_PROXY_PORT, "3128");
    press_ok(sheet);
    return false;
  });
  EXPECT_FALSE(settings().use_proxy);
  EXPECT_EQ(ini("Proxy", "Server"), "kept.test");
  EXPECT_EQ(ini("Proxy", "Port"), "1080");
}

TEST_F(SettingsSheet, TheChannelPagePicksTheDescription) {
  const struct {
    int choice;
    const char* stable;
    const char* description;
  } cases[] = {{IDC_CURRENT, "0", "update3.qus"}, {IDC_STABLE, "1", "update2.qus"}};
  for (const auto& c : cases) {
    // The channel page is the second tab, index 1 below, and is there because this key is 1.
    set_ini("General", "ShowTypePage", "1");
    open([&](HWND sheet, int step) {
      if (step == 0) {
        (void)PropSheet_SetCurSel(sheet, nullptr, 1);
        return true;
      }
      HWND page = page_of(sheet);
      // The page must open on the stored channel. In the second case that is the first case's
      // result: stable is false, so IDC_CURRENT is checked.
      EXPECT_EQ(IsDlgButtonChecked(page, settings().stable ? IDC_STABLE : IDC_CURRENT),
                UINT(BST_CHECKED));
      click(page, c.choice);
      press_ok(sheet);
      return false;
    });
    EXPECT_EQ(ini("General", "Stable"), c.stable);
    EXPECT_EQ(settings().stable, c.choice == IDC_STABLE);
    EXPECT_EQ(current_run().description_name, c.description);
  }
}

}  // namespace
}  // namespace wizardtest
