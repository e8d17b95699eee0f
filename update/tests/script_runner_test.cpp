// Install scripts taken from component archives: the "u_" entry first, one
// run per script component, the builds recorded under "Versions", both
// text forms, oversized entries refused, and call_script's fault codes.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hb_test.h>
#include <hb_testing.h>

#include <windows.h>

#include "script_fixture.h"
#include "update/core/error_list.h"
#include "update/parser/global_parser.h"
#include "update/script/script_file.h"
#include "update/settings/run_state.h"
#include "zip_fixture.h"

namespace {

using Strings = std::vector<std::string>;
using updtest::zip_entry;

// Builds the bytes of a UTF-16 script file from a UTF-8 literal: first the text is widened, then
// each unit is written low byte first behind the byte order mark.
std::string utf16_file(const std::string& text) {
  std::u16string wide;
  // The test texts are ASCII apart from "ü" and "ß".
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0xC3 && i + 1 < text.size()) {
      // After the lead byte C3 the second byte carries the low six bits of a character from U+00C0
      // to U+00FF. For "ü", C3 BC, this is C0 + 3C = FC; for "ß", C3 9F, it is C0 + 1F = DF.
      wide += static_cast<char16_t>(0xC0 + (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else {
      wide += static_cast<char16_t>(c);
    }
  }
  // FF FE marks little-endian order, which the loop below must keep to.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : wide) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// Runs scripts out of real zip files in a temporary directory. SetUp marks each application as
// found and to be updated, so that update_application does not skip it unless a test changes those
// flags.
class ScriptRunner : public updtest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    dir = hbtest::make_temp_dir("runner");
    for (auto& app : global_parser().applications) {
      app->found = true;
      app->to_update = true;
    }
  }
  // Gives the application a script component whose archive holds entries.
  update_application& with_script(size_t app_index, uint32_t comp_id, const std::vector<zip_entry>& entries) {
    CUpdateParser& parser = global_parser();
    update_component* comp = nullptr;
    // An id already present is reused with its archive, and entries is then ignored. That is how
    // two applications come to share one script; a test that wants a new archive needs a new id.
    for (auto& c : parser.components)
      if (c->id == comp_id) comp = c.get();
    if (!comp) {
      parser.components.push_back(std::make_unique<update_component>());
      comp = parser.components.back().get();
      comp->id = comp_id;
      // The id goes into the file name in decimal, while the log writes it in hex: 0x700 gives
      // s1792.zip beside 00000700.
      comp->archive_name = "s" + std::to_string(comp_id) + ".zip";
      comp->local_path = dir + "/" + comp->archive_name;
      EXPECT_TRUE(updtest::write_zip(comp->local_path, entries));
    }
    update_application& app = *parser.applications[app_index];
    // A second call for the same application replaces its script id, while the component list
    // keeps growing.
    app.script = comp_id;
    app.components.push_back(comp);
    return app;
  }
  // The whole text must match, including the "!" that critical entries may carry in front.
  bool has_line(const std::string& text) const {
    for (const auto& e : error_entries())
      if (e.text == text) return true;
    return false;
  }
  std::string dir;
};

// The plain entry is written to the archive first, so taking the first match would run the wrong
// script. The second case shows that both names are matched without regard to case.
TEST_F(ScriptRunner, ThePrefixedEntryWinsInEitherCase) {
  struct kase {
    const char* prefixed;
    const char* plain;
  };
  const kase cases[] = {{"u_install.qis", "install.qis"}, {"U_INSTALL.QIS", "Install.Qis"}};
  uint32_t id = 0x500;
  for (const kase& c : cases) {
    clear_errors();
    // The id goes up with each case; with the old one, with_script would hand back the first
    // case's archive.
    update_application& app = with_script(0, ++id,
                                          {{c.plain, "DebugMessage \"plain\""}, {c.prefixed, "DebugMessage \"prefixed\""}});
    EXPECT_TRUE(host.update_application(app, "install.qis")) << c.prefixed;
    EXPECT_EQ(said(), (Strings{"prefixed"})) << c.prefixed;
  }
  clear_errors();
  update_application& plain_only = with_script(1, 0x600, {{"INSTALL.QIS", "DebugMessage InstallDir"}});
  EXPECT_TRUE(host.update_application(plain_only, "install.qis"));
  // The script prints InstallDir, which shows that the host has set it to the application's folder
  // before running.
  EXPECT_EQ(said(), (Strings{"/apps/second.exe"}));
  EXPECT_EQ(host.current_app_title(), "Title second.exe");
}

// An archive without the script and the three skips each leave a plain line, so the list of
// criticals stays empty up to the last part. There the application names a component id that does
// not exist, and that is critical.
TEST_F(ScriptRunner, SkipsAndMissingScripts) {
  update_application& app = with_script(0, 0x700, {{"other.txt", "x"}});
  EXPECT_FALSE(host.update_application(app, "install.qis"));
  EXPECT_TRUE(has_line("[update_application_error] no script found in zip 00000700/first.exe/" + dir + "/s1792.zip"));
  EXPECT_TRUE(criticals().empty());
  struct kase {
    const char* what;
    bool to_update, up_to_date, found;
    const char* line;
  };
  const kase cases[] = {{"not to update", false, false, true, "[update_application] skip:!m_bUpdate first.exe"},
                        {"up to date", true, true, true, "[update_application] skip:m_bUpToDate first.exe"},
                        {"not found", true, false, false, "[update_application] skip:m_bFound first.exe"}};
  // Each row makes one condition fail and leaves the other two good, so its line can come from
  // that condition alone.
  for (const kase& c : cases) {
    app.to_update = c.to_update;
    app.up_to_date = c.up_to_date;
    app.found = c.found;
    EXPECT_FALSE(host.update_application(app, "install.qis")) << c.what;
    EXPECT_TRUE(has_line(c.line)) << c.what;
  }
  update_application& third = *global_parser().applications[2];
  third.script = 0x999;
  EXPECT_FALSE(host.update_application(third, "install.qis"));
  EXPECT_EQ(criticals(), (Strings{"[update_application_error] no component 00000999/third.exe"}));
}

TEST_F(ScriptRunner, AnOversizedEntryIsRefusedBeforeAllocation) {
  // The entry is one byte over 16 MiB: 16 * 1048576 + 1 = 16777217, the size named in the critical
  // line. The id 0x800 gives s2048.zip.
  update_application& app = with_script(0, 0x800, {{"install.qis", std::string((16u << 20) + 1, ' ')}});
  EXPECT_FALSE(host.update_application(app, "install.qis"));
  EXPECT_EQ(criticals(), (Strings{"[update_application_error] memory allocation 16777217/" + dir + "/s2048.zip"}));
}

// One archive holds the text as UTF-16 with its mark, the other the literal's bytes as they are.
// Both must give the same line, umlauts included.
TEST_F(ScriptRunner, Utf16AndCodePageScriptsRunAlike) {
  const std::string script = "DebugMessage \"Grüße\"";
  update_application& a = with_script(0, 0x901, {{"install.qis", utf16_file(script)}});
  update_application& b = with_script(1, 0x902, {{"install.qis", script}});
  EXPECT_TRUE(host.update_application(a, "install.qis"));
  EXPECT_TRUE(host.update_application(b, "install.qis"));
  EXPECT_EQ(said(), (Strings{"Grüße", "Grüße"}));
}

// Adds the settings file where builds are recorded: the test program's own path with ".ini" after
// it. Since the file outlives a test, the keys are removed both before and after.
class ScriptRunnerVersions : public ScriptRunner {
 protected:
  void SetUp() override {
    ScriptRunner::SetUp();
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    ini = std::string(path) + ".ini";
    auto& apps = global_parser().applications;
    // Names of this test's own, as the program's settings file is shared.
    const char* names[] = {"vfirst.exe", "vsecond.exe", "vthird.exe"};
    for (size_t i = 0; i < apps.size(); ++i) {
      // Only exec changes; the folder keeps the fixture's name, so a script of vfirst.exe still
      // prints /apps/first.exe.
      apps[i]->exec = names[i];
      apps[i]->build = 600 + static_cast<int>(i);
      // A null value deletes the key, so a build left by an aborted run cannot pass for a new one.
      WritePrivateProfileStringA("Versions", names[i], nullptr, ini.c_str());
    }
  }
  void TearDown() override {
    for (const char* name : {"vfirst.exe", "vsecond.exe", "vthird.exe"})
      WritePrivateProfileStringA("Versions", name, nullptr, ini.c_str());
    ScriptRunner::TearDown();
  }
  std::string version(const char* exec) const {
    char value[32] = "";
    GetPrivateProfileStringA("Versions", exec, "<none>", value, sizeof value, ini.c_str());
    return value;
  }
  std::string ini;
};

// The first two applications share component 0xA00, so the empty entries given for the second are
// ignored. Its script runs for the first and is skipped for the second with a warning, yet all
// three builds, 600 to 602, are written.
TEST_F(ScriptRunnerVersions, OneComponentsScriptRunsOnceAndEveryBuildIsRecorded) {
  with_script(0, 0xA00, {{"install.qis", "DebugMessage \"ran \" & InstallDir"}});
  with_script(1, 0xA00, {});
  // The third is up to date: skipped, and its build still recorded.
  with_script(2, 0xA01, {{"install.qis", "DebugMessage \"never\""}}).up_to_date = true;
  EXPECT_TRUE(host.execute_scripts());
  EXPECT_EQ(said(), (Strings{"ran /apps/first.exe"}));
  EXPECT_TRUE(has_line("[update_script_warning] invoke skipped, because already called install.qis/" + dir +
                       "/s2560.zip"));
  EXPECT_EQ(version("vfirst.exe"), "600");
  EXPECT_EQ(version("vsecond.exe"), "601");
  EXPECT_EQ(version("vthird.exe"), "602");
}

// GetNextApp 0 in the second script adds a critical entry. The first build was written before that
// and stays; the second application's build is not written, and the third script does not run.
TEST_F(ScriptRunnerVersions, ACriticalErrorStopsTheRunBeforeTheNextBuildIsRecorded) {
  with_script(0, 0xB00, {{"install.qis", "DebugMessage \"one\""}});
  with_script(1, 0xB01, {{"install.qis", "GetNextApp 0"}});
  with_script(2, 0xB02, {{"install.qis", "DebugMessage \"three\""}});
  EXPECT_FALSE(host.execute_scripts());
  EXPECT_TRUE(has_line("[update_application] error list not empty, skip"));
  EXPECT_EQ(said(), (Strings{"one"}));
  EXPECT_EQ(version("vfirst.exe"), "600");
  EXPECT_EQ(version("vsecond.exe"), "<none>");
  EXPECT_EQ(version("vthird.exe"), "<none>");
}

// No application is given a script component here, so execute_scripts finds nothing to run,
// answers false and records no build.
TEST_F(ScriptRunnerVersions, NoScriptAtAllIsAWarning) {
  EXPECT_FALSE(host.execute_scripts());
  EXPECT_TRUE(has_line("[execute_scripts_warning: no install.qis found/app count 0"));
  EXPECT_EQ(version("vfirst.exe"), "<none>");
}

// call_script's faults, each from a file on disk.
class CallScript : public ::testing::Test {
 protected:
  // There is no host or model here, as run_script_file is called on its own. It writes to the
  // global error list, which is why that is cleared for each test.
  void SetUp() override {
    dir = hbtest::make_temp_dir("call");
    clear_errors();
    HbTestReset(HB_RESET_MESSAGE_BOXES);
  }
  std::string file(const char* name, const std::string& bytes) const {
    std::string path = dir + "/" + name;
    EXPECT_TRUE(hbtest::write_file(path, bytes));
    return path;
  }
  std::string dir;
};

TEST_F(CallScript, FaultCodes) {
  struct kase {
    const char* what;
    std::string path;
    int fault;
  };
  // The files are written while the table is built, so they exist before the loop starts. One byte
  // is refused with fault 3, but a file of just the two mark bytes counts as an empty script and
  // gives 0.
  const kase cases[] = {
      {"missing", dir + "/none.qis", 1},
      {"one byte", file("one.qis", "x"), 3},
      {"code page", file("cp.qis", "DebugMessage \"Grüße\""), 0},
      {"utf-16", file("wide.qis", utf16_file("DebugMessage \"Grüße\"")), 0},
      {"empty utf-16", file("bom.qis", "\xFF\xFE"), 0},
  };
  for (const kase& c : cases) EXPECT_EQ(run_script_file(c.path.c_str()), c.fault) << c.what;
  Strings said;
  for (const auto& e : error_entries())
    if (e.text.rfind("   ", 0) == 0) said.push_back(e.text.substr(3));
  // The list is not cleared between rows, so the two lines are those of the code page file and the
  // UTF-16 file together.
  EXPECT_EQ(said, (Strings{"Grüße", "Grüße"}));
  bool logged = false;
  for (const auto& e : error_entries()) logged |= e.text == "[-] execute external script fault:3 (" + dir + "/one.qis)";
  EXPECT_TRUE(logged);
}

TEST_F(CallScript, ASyntaxErrorShowsTheBoxAndGivesFault9) {
  int seen = 0;
  // The handler counts its calls through the context pointer; the count must agree with the one
  // box on record.
  HbSetMessageBoxHandler(
      [](void* ctx, HWND, LPCSTR, LPCSTR, UINT) {
        ++*static_cast<int*>(ctx);
        return IDOK;
      },
      &seen);
  const std::string path = file("bad.qis", "a = 1\nb = (2 +\n");
  EXPECT_EQ(run_script_file(path.c_str()), 9);
  HbSetMessageBoxHandler(nullptr, nullptr);
  EXPECT_EQ(seen, 1);
  HB_MSGBOX_RECORD r{};
  ASSERT_EQ(HbMessageBoxCount(), 1);
  ASSERT_TRUE(HbMessageBoxGet(0, &r));
  const std::string text = r.text;
  EXPECT_NE(text.find("\nLine: 1 Position: "), std::string::npos) << text;
  EXPECT_NE(text.find(" Text: b = (2 +"), std::string::npos) << text;
  EXPECT_EQ(r.type & 0xF, static_cast<UINT>(MB_OK));
}

TEST_F(CallScript, WithoutTheEngineTheHostSaysSoAndRunsNothing) {
  // The engine is looked up by its name through this key, so without it the object cannot be
  // created. The fault is again 9, as for a syntax error; the box's text tells the two apart.
  ASSERT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "VBScript\\CLSID"), ERROR_SUCCESS);
  HbSetMessageBoxHandler([](void*, HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }, nullptr);
  EXPECT_EQ(run_script_file(file("ok.qis", "x = 1").c_str()), 9);
  HbSetMessageBoxHandler(nullptr, nullptr);
  HB_MSGBOX_RECORD r{};
  ASSERT_EQ(HbMessageBoxCount(), 1);
  ASSERT_TRUE(HbMessageBoxGet(0, &r));
  EXPECT_STREQ(r.text, "Cannot create VBScript engine.");
  Strings lines;
  // Each line is cut at its first comma, which keeps details after it out of the comparison. A
  // line without a comma stays whole, because find then gives npos.
  for (const auto& e : error_entries()) lines.push_back(e.text.substr(0, e.text.find(',')));
  // The three lines are read by index below, so the test must stop here if there are fewer;
  // further lines are allowed.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[SCRIPT_INIT] creating script engine...");
  EXPECT_EQ(lines[1], "[SCRIPT_INIT_ERR] CreateInstance fault");
  EXPECT_EQ(lines[2], "![execute] m_ptrAS not initialized");
}

// Calls the function as another program would, through the built library, and checks one good and
// one failing result. The export has to carry the plain name call_script, or GetProcAddress gives
// null.
TEST_F(CallScript, TheModuleExportsIt) {
  HMODULE module = LoadLibraryA((hbtest::out_dir() + "/qupdate.dll").c_str());
  ASSERT_NE(module, nullptr);
  using call_fn = int (*)(const char*);
  // The step through void* avoids the compiler's warning about casting between unlike function
  // types; call_fn must match the exported signature.
  auto call = reinterpret_cast<call_fn>(reinterpret_cast<void*>(GetProcAddress(module, "call_script")));
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call(file("ok.qis", "x = 1").c_str()), 0);
  EXPECT_EQ(call((dir + "/none.qis").c_str()), 1);
  // The pointer in call leads into the module, so the library is freed after the last call.
  FreeLibrary(module);
}

}  // namespace
