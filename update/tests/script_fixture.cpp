// The install script tests' fixture.
#include "script_fixture.h"

#include <hb_testing.h>

#include <memory>

#include "update/core/error_list.h"
#include "update/parser/global_parser.h"
#include "update/script/script_texts.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace updtest {

namespace {

// Applications: first.exe (components A, B), second.exe (component C), and
// third.exe with an empty list; A requires B and C.
void fill_description() {
  // Every test shares this one global model, so it is emptied first. What an earlier test added or
  // changed would otherwise shift the positions, as scripts count applications from 1 in the order
  // they are added here.
  CUpdateParser& parser = global_parser();
  parser.clear();
  const char* archives[] = {"a.zip", "b.zip", "c.zip"};
  for (uint32_t i = 0; i < 3; ++i) {
    auto c = std::make_unique<update_component>();
    c->id = 0x100 + i;
    c->archive_name = archives[i];
    c->file_name = archives[i];
    parser.components.push_back(std::move(c));
  }
  auto& comps = parser.components;
  // The links are plain pointers into objects owned by parser.components. They survive the
  // vector's growth, because only the unique_ptrs move, but not a clear().
  comps[0]->required = {comps[1].get(), comps[2].get()};
  const char* execs[] = {"first.exe", "second.exe", "third.exe"};
  for (uint32_t i = 0; i < 3; ++i) {
    auto a = std::make_unique<update_application>();
    a->id = 0x10 + i;
    a->exec = execs[i];
    a->title = std::string("Title ") + execs[i];
    a->folder = std::string("/apps/") + execs[i];
    parser.applications.push_back(std::move(a));
  }
  auto& apps = parser.applications;
  apps[0]->components = {comps[0].get(), comps[1].get()};
  apps[0]->found = true;
  apps[1]->components = {comps[2].get()};
}

}  // namespace

// Settings, run state, error list, box records and model are global, so they are put in order
// before the host starts its engine. A failed ASSERT here makes gtest skip the test body.
void ScriptTest::SetUp() {
  settings().write_log = false;
  current_run() = run_state{};
  clear_errors();
  HbTestReset(HB_RESET_MESSAGE_BOXES);
  fill_description();
  ASSERT_TRUE(host.init_script_engine());
}

void ScriptTest::TearDown() {
  global_parser().clear();
  settings().write_log = true;
}

bool ScriptTest::run(const std::string& script) { return host.execute(widen(script.c_str()), "test_script"); }

std::vector<std::string> ScriptTest::said() const {
  std::vector<std::string> out;
  // DebugMessage lines are told from the other entries by three leading blanks: "   one" gives
  // "one".
  for (const error_entry& e : error_entries())
    if (e.text.rfind("   ", 0) == 0) out.push_back(e.text.substr(3));
  return out;
}

std::vector<std::string> ScriptTest::boxes() const {
  std::vector<std::string> out;
  for (int i = 0; i < HbMessageBoxCount(); ++i) {
    HB_MSGBOX_RECORD r{};
    if (HbMessageBoxGet(i, &r)) out.push_back(r.text);
  }
  return out;
}

std::vector<std::string> ScriptTest::criticals() const {
  std::vector<std::string> out;
  for (const error_entry& e : error_entries())
    if (e.critical) out.push_back(e.text.substr(e.text.rfind('!', 0) == 0 ? 1 : 0));
  return out;
}

}  // namespace updtest
