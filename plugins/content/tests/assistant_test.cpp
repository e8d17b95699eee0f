// contentguard.hfp's rule assistants on the stand-in host's queue thread,
// driven as a person would: the answer each path gives (once), the rule it
// pushes and the settings it keeps, the refused Cancel, DisableDefaultOK,
// the host assistant with its site dialog, the kept placement, and the
// dialogs ended from the host's thread at stop without an answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "content_host.h"
#include "interfaces/host_event_record.h"

namespace {

// What a person does, in order, over the dialogs that come.
struct action {
  enum kind_t { click, command, wait } kind;
  int id;
};

struct person {
  std::mutex lock;
  std::vector<action> actions;
  size_t next = 0;
  std::vector<std::string> titles;  // the dialog of each action
  RECT first_rect{};
  HANDLE waiting = CreateEventA(nullptr, TRUE, FALSE, nullptr);

  static BOOL drive(void* context, HWND dialog, int step) {
    auto* self = static_cast<person*>(context);
    std::lock_guard held(self->lock);
    if (self->titles.empty() && step == 0) GetWindowRect(dialog, &self->first_rect);
    if (self->next >= self->actions.size()) return FALSE;
    const action a = self->actions[self->next++];
    char title[128] = {};
    GetWindowTextA(dialog, title, sizeof title);
    self->titles.push_back(title);
    switch (a.kind) {
      case action::click: SendMessageA(GetDlgItem(dialog, a.id), BM_CLICK, 0, 0); return TRUE;
      case action::command: PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(a.id, BN_CLICKED), 0); return TRUE;
      case action::wait: SetEvent(self->waiting); return FALSE;
    }
    return FALSE;
  }
};

std::vector<std::string> journal_since(size_t& seen, const char* prefix) {
  std::istringstream in(hbtest::read_file(hbtest::root_dir() + "/harbelt.log"));
  std::vector<std::string> lines;
  size_t at = 0;
  for (std::string line; std::getline(in, line); ++at)
    if (at >= seen && line.rfind(prefix, 0) == 0) lines.push_back(line);
  seen = at;
  return lines;
}

std::string answer_line(uint32_t request, int flag, bool allow) {
  char text[96];
  std::snprintf(text, sizeof text, "engine_service answer 2128 12 %02x%02x%02x%02x%02x000000%02x000000", request & 0xFF,
                (request >> 8) & 0xFF, (request >> 16) & 0xFF, request >> 24, flag, allow ? 1 : 0);
  return text;
}

std::string ini_value(const std::string& ini, const char* section, const char* key) {
  char text[256] = {};
  GetPrivateProfileStringA(section, key, "", text, sizeof text, ini.c_str());
  return text;
}

class ContentguardAssistants : public cgtest::ContentguardHost {
 protected:
  void SetUp() override {
    ContentguardHost::SetUp();
    host_ini = get_host_ini_path();
    for (const char* section : {"Interface", "Windows"})
      WritePrivateProfileStringA(section, nullptr, nullptr, host_ini.c_str());
    idle = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    host.assistants.on_idle = [this] { SetEvent(idle); };
    start(false);
    folder = hbtest::make_temp_dir("settings");
    host_file = folder + "/harbelt.exe";
    ini = folder + "/harbelt.ini";
    HbSetDialogHandler(&person::drive, &someone);
  }
  void TearDown() override {
    HbSetDialogHandler(nullptr, nullptr);
    for (const char* section : {"Interface", "Windows"})
      WritePrivateProfileStringA(section, nullptr, nullptr, host_ini.c_str());
    ContentguardHost::TearDown();
  }
  // The settings file's "host_list", loaded.
  void load_settings(const std::string& lines) {
    std::ofstream(ini) << "[host_list]\n" << lines;
    ASSERT_EQ(send(plugin_command::load_ini_settings, host_file.data()), 1);
  }
  std::string stored(const char* key) {
    send(plugin_command::store_ini_settings, host_file.data());
    return ini_value(ini, "host_list", key);
  }
  // A question about site; true once the queue has done with it.
  bool ask(uint8_t code, uint32_t request, const char* site, std::vector<action> actions) {
    {
      std::lock_guard held(someone.lock);
      someone.actions = std::move(actions);
      someone.next = 0;
      someone.titles.clear();
    }
    host.requests.add(request, site);
    alignas(host_event_record) char bytes[32] = {};
    auto* event = new (bytes) host_event_record;
    event->category = 6;
    event->code = code;
    event->request_id = request;
    send(plugin_command::host_event, event);
    return WaitForSingleObject(idle, 20000) == WAIT_OBJECT_0;
  }

  void each_path_answers_once_and_keeps_what_was_chosen();
  void a_requested_address_finds_the_listed_site();
  void the_placement_is_kept_and_brought_inside_the_desktop();
  void stopping_the_queue_ends_the_dialog_from_another_thread_without_an_answer();

  std::string host_ini, folder, host_file, ini;
  HANDLE idle = nullptr;
  person someone;
};

const char* const kSettings =
    "s.example=0000000000000\n_default=2311111121111\n_mailnews=1111111111111\n"
    "_new_site_flag=no\n_enable_www_filtering=yes\n_enable_mail_filtering=yes\n";

void ContentguardAssistants::each_path_answers_once_and_keeps_what_was_chosen() {
  const struct {
    const char* what;
    uint8_t code;  // 16 JavaScript (flag 1), 21 Cookies (flag 0), 24 the host
    const char* site;
    bool disable_default_ok;
    std::vector<action> actions;
    int flag;
    bool allow;
    size_t pushed;      // rule records sent
    bool stored_again;  // the plug-in stored its settings (code 97)
    const char* site_key;
    const char* site_line;  // the site's line afterwards ("" none)
    const char* default_line;
    std::vector<std::string> titles;
  } cases[] = {
      {"allow for the site", 16, "s.example", false, {{action::click, IDOK}}, 1, true, 1, true, "s.example",
       "0000000010000", "2311111121111", {"JavaScript Rule Assistant"}},
      {"block for every site", 16, "b.example", false,
       {{action::click, 1019}, {action::click, 1016}, {action::click, IDOK}}, 1, false, 3, true, "b.example", "",
       "2311111131111", {"JavaScript Rule Assistant", "JavaScript Rule Assistant", "JavaScript Rule Assistant"}},
      {"now answered by the default: no dialog", 16, "c.example", false, {}, 1, false, 0, false, "c.example", "",
       "2311111131111", {}},
      {"allow once keeps nothing", 21, "c.example", false, {{action::click, 1013}}, 0, true, 0, false, "c.example",
       "", "2311111131111", {"Cookies Rule Assistant"}},
      {"Cancel is refused with a message", 21, "new.example", false,
       {{action::command, IDCANCEL}, {action::click, IDOK}, {action::click, IDOK}}, 0, true, 1, true,
       "new.example", "1000000000000", "2311111131111",
       {"Cookies Rule Assistant", "Active Content", "Cookies Rule Assistant"}},
      {"Enter does nothing with DisableDefaultOK", 21, "d.example", true,
       {{action::command, IDOK}, {action::command, IDCANCEL}, {action::click, 1000}}, 0, true, 1, true,
       "d.example", "1000000000000", "2311111131111",
       {"Cookies Rule Assistant", "Cookies Rule Assistant", "Cookies Rule Assistant"}},
      {"the host assistant blocks a whole site", 24, "h.example", false,
       {{action::click, 1019}, {action::click, IDOK}}, 0, true, 1, true, "h.example", "3333333333333",
       "2311111131111", {"Host Rule Assistant", "Host Rule Assistant"}},
      {"a listed site's host question is answered at once", 24, "h.example", false, {}, 0, true, 0, false,
       "h.example", "3333333333333", "2311111131111", {}},
      // The site dialog runs inside the assistant's own turn: OK is posted.
      {"the host assistant's own rules, after a cancelled site dialog", 24, "e.example", false,
       {{action::click, 1020},
        {action::command, IDOK},
        {action::click, IDCANCEL},
        {action::command, IDOK},
        {action::click, IDOK}},
       0, true, 1, true, "e.example", "0000000000000", "2311111131111",
       {"Host Rule Assistant", "Host Rule Assistant", "Edit Properties for E.EXAMPLE", "Host Rule Assistant",
        "Edit Properties for E.EXAMPLE"}},
  };
  size_t seen = 0;
  journal_since(seen, "");
  uint32_t request = 0x100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WritePrivateProfileStringA("Interface", "DisableDefaultOK", c.disable_default_ok ? "yes" : "0",
                               host_ini.c_str());
    ASSERT_TRUE(ask(c.code, ++request, c.site, c.actions));
    EXPECT_EQ(someone.next, c.actions.size());
    EXPECT_EQ(someone.titles, c.titles);
    size_t at = seen;
    EXPECT_EQ(journal_since(at, "engine_service answer"), std::vector<std::string>{answer_line(request, c.flag, c.allow)});
    at = seen;
    EXPECT_EQ(journal_since(at, "engine_service send_record 6 22").size(), c.pushed);
    at = seen;
    EXPECT_EQ(journal_since(at, "get_plugin configuration service").empty(), !c.stored_again);
    seen = at;
    EXPECT_EQ(stored(c.site_key), c.site_line);
    EXPECT_EQ(stored("_default"), c.default_line);
    journal_since(seen, "");
    // Read each time and written back in its own spelling.
    EXPECT_EQ(ini_value(host_ini, "Interface", "DisableDefaultOK"), c.disable_default_ok ? "yes" : "0");
  }
}

// The request's text is the requested address, with or without "http://"
// in any case: a listed site is found under each and keeps its states.
void ContentguardAssistants::a_requested_address_finds_the_listed_site() {
  load_settings(
      "listed.example=3000000000000\n_default=2311111121111\n_mailnews=1111111111111\n"
      "_new_site_flag=no\n_enable_www_filtering=yes\n_enable_mail_filtering=yes\n");
  const struct {
    const char* what;
    uint8_t code;  // 21 Cookies (flag 0), 24 the host
    bool listed;
    std::vector<action> actions;  // taken only when a dialog comes
    bool allow;
    const char* line;  // the site's line afterwards
  } kinds[] = {
      {"item, listed: answered by the site's block", 21, true, {{action::click, IDOK}}, false, "3000000000000"},
      {"item, not listed: allowed for the site", 21, false, {{action::click, IDOK}}, true, "1000000000000"},
      {"host, listed: allowed at once", 24, true, {{action::click, 1019}, {action::click, IDOK}}, true,
       "3000000000000"},
      {"host, not listed: blocked whole", 24, false, {{action::click, 1019}, {action::click, IDOK}}, true,
       "3333333333333"},
  };
  size_t seen = 0;
  journal_since(seen, "");
  uint32_t request = 0x200;
  int fresh = 0;
  for (const char* scheme : {"", "http://", "HTTP://"}) {
    for (const auto& k : kinds) {
      const std::string name = k.listed ? "listed.example" : "n" + std::to_string(++fresh) + ".example";
      SCOPED_TRACE(std::string(k.what) + " as " + scheme + name);
      ASSERT_TRUE(ask(k.code, ++request, (scheme + name).c_str(), k.actions));
      EXPECT_EQ(someone.next, k.listed ? 0u : k.actions.size());
      size_t at = seen;
      EXPECT_EQ(journal_since(at, "engine_service answer"),
                std::vector<std::string>{answer_line(request, 0, k.allow)});
      EXPECT_EQ(stored(name.c_str()), k.line);
      EXPECT_EQ(stored(("http://" + name).c_str()), "");
      journal_since(seen, "");
    }
  }
}

void ContentguardAssistants::the_placement_is_kept_and_brought_inside_the_desktop() {
  ASSERT_TRUE(ask(21, 1, "p.example", {{action::click, IDOK}}));
  const std::string kept = ini_value(host_ini, "Windows", "ActiveContentLearning");
  int numbers[9] = {};
  ASSERT_EQ(std::sscanf(kept.c_str(), "%d (%d, %d) (%d, %d), (%d, %d, %d,%d)", &numbers[0], &numbers[1], &numbers[2],
                        &numbers[3], &numbers[4], &numbers[5], &numbers[6], &numbers[7], &numbers[8]),
            9)
      << kept;
  const int width = numbers[7] - numbers[5], height = numbers[8] - numbers[6];
  RECT desktop;
  GetClientRect(GetDesktopWindow(), &desktop);
  char kept_maximized[96];
  std::snprintf(kept_maximized, sizeof kept_maximized, "3 (30, 40) (-1, -1), (100, 120, %d,%d)", 100 + width,
                120 + height);
  const struct {
    const char* what;
    std::string placement;
    RECT expected;
    std::string kept_after;  // "": not checked
  } cases[] = {
      {"as kept", "1 (-1, -1) (-1, -1), (100, 120, 101,121)", {100, 120, 100 + width, 120 + height}, ""},
      {"past the bottom right", "1 (-1, -1) (-1, -1), (5000, 6000, 5001,6001)",
       {desktop.right - 1 - width, desktop.bottom - 1 - height, desktop.right - 1, desktop.bottom - 1}, ""},
      {"at the top left", "1 (-1, -1) (-1, -1), (0, -50, 1,1)", {1, 1, 1 + width, 1 + height}, ""},
      // Placed minimized, then restored to be seen: maximized, and the
      // minimized position kept for the next time.
      {"kept minimized", "2 (30, 40) (-1, -1), (100, 120, 101,121)", desktop, kept_maximized},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WritePrivateProfileStringA("Windows", "ActiveContentLearning", c.placement.c_str(), host_ini.c_str());
    const std::string site = "p" + std::to_string(++n) + ".example";
    ASSERT_TRUE(ask(21, 10 + n, site.c_str(), {{action::click, IDOK}}));
    EXPECT_EQ(someone.first_rect.left, c.expected.left);
    EXPECT_EQ(someone.first_rect.top, c.expected.top);
    EXPECT_EQ(someone.first_rect.right, c.expected.right);
    EXPECT_EQ(someone.first_rect.bottom, c.expected.bottom);
    if (!c.kept_after.empty()) {
      EXPECT_EQ(ini_value(host_ini, "Windows", "ActiveContentLearning"), c.kept_after);
    }
  }
}

void ContentguardAssistants::stopping_the_queue_ends_the_dialog_from_another_thread_without_an_answer() {
  size_t seen = 0;
  journal_since(seen, "");
  {
    std::lock_guard held(someone.lock);
    someone.actions = {{action::wait, 0}};
    someone.next = 0;
    someone.titles.clear();
  }
  host.requests.add(9, "z.example");
  alignas(host_event_record) char bytes[32] = {};
  auto* event = new (bytes) host_event_record;
  event->category = 6;
  event->code = 21;
  event->request_id = 9;
  send(plugin_command::host_event, event);
  ASSERT_EQ(WaitForSingleObject(someone.waiting, 20000), WAIT_OBJECT_0);
  host.assistants.stop();
  size_t at = seen;
  EXPECT_TRUE(journal_since(at, "engine_service answer").empty());
  at = seen;
  // The dialog's end and the stop's own line come in either order.
  std::vector<std::string> steps = journal_since(at, "assistant_queue ");
  std::sort(steps.begin(), steps.end());
  EXPECT_EQ(steps, (std::vector<std::string>{"assistant_queue add WEB", "assistant_queue close_dialogs -> 1",
                                             "assistant_queue destroy WEB", "assistant_queue pre_invoke WEB -> 1",
                                             "assistant_queue show_dialog WEB -> 0"}));
}

// One test: the assistants share the host program's .ini, which test
// programs running beside this one would change under it.
TEST_F(ContentguardAssistants, AnswerOnceKeepTheirPlaceAndEndAtStop) {
  load_settings(kSettings);
  {
    SCOPED_TRACE("each path");
    each_path_answers_once_and_keeps_what_was_chosen();
  }
  {
    SCOPED_TRACE("requested addresses");
    a_requested_address_finds_the_listed_site();
  }
  {
    SCOPED_TRACE("placement");
    the_placement_is_kept_and_brought_inside_the_desktop();
  }
  {
    SCOPED_TRACE("stop");
    stopping_the_queue_ends_the_dialog_from_another_thread_without_an_answer();
  }
}

}  // namespace
