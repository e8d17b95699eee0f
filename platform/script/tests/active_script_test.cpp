// The VBScript engine module over COM: created by its program identifier,
// run by a host as an install script host runs it, calling the host's
// object, and reporting errors to the site.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <activscp.h>
#include <windows.h>

#include "hb_waits.h"
#include "script_host.h"

namespace {

using hbtest_script::host_object;
using hbtest_script::site;

// Drives the engine through its COM interfaces with a test site and a host object whose members
// the scripts call by bare name. Each fixture test starts with an initialized engine that has the
// item `inst` but is not started, so a parsed text waits until the state is STARTED and later
// texts run inside their parse call. Results are read from the object's log and the site's list of
// errors. The teardown closes the engine and then checks that it gave back its references to both.
class ActiveScript : public ::testing::Test {
 protected:
  void SetUp() override {
    // S_OK, not S_FALSE, also shows that COM was not yet initialized on this thread, so each test
    // has to balance the call before the next one.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"VBScript", &clsid), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                               IID_IActiveScript, reinterpret_cast<void**>(&script)),
              S_OK);
    ASSERT_EQ(script->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&parser)), S_OK);
    ASSERT_EQ(script->SetScriptSite(&the_site), S_OK);
    ASSERT_EQ(script->AddNamedItem(u"inst", SCRIPTITEM_GLOBALMEMBERS), S_OK);
    ASSERT_EQ(parser->InitNew(), S_OK);
  }
  void TearDown() override {
    // An ASSERT that fails in SetUp still leads here, possibly with either pointer null.
    if (parser) parser->Release();
    if (script) {
      script->Close();
      script->Release();
    }
    // The one reference left is the test's own; a higher count means that the engine or a test
    // kept one.
    EXPECT_EQ(the_site.refs, 1u);
    EXPECT_EQ(object.refs, 1u);
    CoUninitialize();
  }

  // `cookie` comes back as the context of a reported error, and `line` is the number given to the
  // text's first line.
  HRESULT parse(const char16_t* text, DWORDLONG cookie = 0, ULONG line = 0) {
    EXCEPINFO info{};
    return parser->ParseScriptText(text, nullptr, nullptr, nullptr, cookie, line, 0, nullptr, &info);
  }
  // Parse, STARTED, CONNECTED, as the install script host runs each text.
  void execute(const char16_t* text, HRESULT parsed = S_OK) {
    // In an engine not yet started, `parsed` covers compilation only and the text runs in the next
    // call; in a started one it covers the run as well.
    EXPECT_EQ(parse(text), parsed) << last_error();
    EXPECT_EQ(script->SetScriptState(SCRIPTSTATE_STARTED), S_OK);
    EXPECT_EQ(script->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
  }
  // The last reported error, for a failure's message.
  std::string last_error() const {
    if (the_site.errors.empty()) return "no error reported";
    const auto& e = the_site.errors.back();
    std::string s;
    for (char16_t c : e.description + u" | " + e.line_text) s += char(c);
    return s + " at " + std::to_string(e.line) + ":" + std::to_string(e.position);
  }
  std::vector<std::u16string> log() const { return object.log; }

  // Declared before the site, which refers to it, and so destroyed after it.
  host_object object;
  site the_site{object};
  IActiveScript* script = nullptr;
  IActiveScriptParse* parser = nullptr;
};

using texts = std::vector<std::u16string>;

TEST_F(ActiveScript, TextsWaitForStartedThenRunAtOnceInOneNamespace) {
  ASSERT_EQ(parse(u"Function Twice(n)\n Twice = Add(n, n)\nEnd Function\nNote \"first\""), S_OK) << last_error();
  ASSERT_EQ(parse(u"Note Twice(4)"), S_OK) << last_error();
  // Both texts compiled, yet neither has run: the first Note is still missing.
  EXPECT_TRUE(log().empty());
  SCRIPTSTATE state{};
  EXPECT_EQ(script->GetScriptState(&state), S_OK);
  EXPECT_EQ(state, SCRIPTSTATE_INITIALIZED);
  EXPECT_EQ(script->SetScriptState(SCRIPTSTATE_STARTED), S_OK);
  // The texts run in the order they were parsed, and the second one calls the function of the
  // first: Twice(4) is Add(4, 4), 8.
  EXPECT_EQ(log(), (texts{u"first", u"8"}));
  EXPECT_EQ(script->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
  // A later text runs during its parse and sees the earlier functions; the
  // states asked again keep CONNECTED.
  execute(u"Note Pair(\"a\", Twice(1))");
  EXPECT_EQ(log(), (texts{u"first", u"8", u"a-2"}));
  execute(u"Note Echo(\"again\")");
  EXPECT_EQ(log().back(), u"again");
  EXPECT_EQ(script->GetScriptState(&state), S_OK);
  EXPECT_EQ(state, SCRIPTSTATE_CONNECTED);
  // The engine asks the site for the item once and keeps it for the later texts.
  EXPECT_EQ(the_site.item_requests, 1);
}

// The host's Bump changes its argument in place, and the script must see the new value with its
// type kept: Long 5 becomes 6, False becomes True, "a" becomes "a!". The loop ends only because
// GetNextApp writes 0 back to `pos` with the third name.
TEST_F(ActiveScript, VariablesGoByReferenceAndAreWrittenBack) {
  execute(
      u"Dim n, b, s, pos\n"
      u"n = CLng(5) : b = False : s = \"a\"\n"
      u"Bump n : Bump b : Bump s\n"
      u"Note TypeName(n) & \" \" & n & \" \" & TypeName(b) & \" \" & b & \" \" & TypeName(s) & \" \" & s\n"
      u"pos = 1\n"
      u"Do While pos <> 0\n"
      u"  Note GetNextApp(pos)\n"
      u"Loop\n");
  ASSERT_TRUE(the_site.errors.empty()) << last_error();
  EXPECT_EQ(log(), (texts{u"Long 6 Boolean True String a!", u"app1", u"app2", u"app3"}));
  // A variable goes by reference, an expression (even a parenthesised
  // variable) by value.
  execute(u"x = Pair(n, (n))");
  EXPECT_EQ(object.arg_kinds, (std::vector<VARTYPE>{VT_BYREF | VT_VARIANT, VT_I4}));
  // Each name is resolved once, however often the loop calls it.
  EXPECT_EQ(object.name_lookups[u"getnextapp"], 1);
  EXPECT_EQ(object.name_lookups[u"note"], 1);
}

TEST_F(ActiveScript, AssignmentToAGlobalMemberIsAPropertyPut) {
  execute(u"Note InstallDir\nInstallDir = \"c:\\apps\"\nNote InstallDir");
  EXPECT_EQ(log(), (texts{u"initial", u"c:\\apps"}));
  EXPECT_EQ(object.install_dir, u"c:\\apps");
  // Five calls reach the host: read InstallDir, Note, the put, read InstallDir, Note. An argument
  // is evaluated before the call that takes it, so index 0 is the read and index 2 the put.
  ASSERT_EQ(object.invoke_flags.size(), 5u);
  // A bare name in an expression may be a method or a property, so both flags are sent.
  EXPECT_EQ(object.invoke_flags[0], DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  EXPECT_EQ(object.invoke_flags[2], DISPATCH_PROPERTYPUT);
}

struct failing_call {
  const char16_t* text;
  SCODE scode;
  const char16_t* source;
  const char16_t* description;
};

// Errors the engine words itself have the script error number in the low half of the code: 0x1B6
// is 438, 0x1C2 is 450 and 0x0D is 13. The last case shows that the host's own code, source and
// description arrive unchanged.
TEST_F(ActiveScript, HostFailuresStopTheScriptWithTheirErrors) {
  const failing_call cases[] = {
      {u"Add = 3", SCODE(0x800A01B6), u"Microsoft VBScript runtime error",
       u"Object doesn't support this property or method: 'Add'"},
      {u"Note Add(1)", SCODE(0x800A01C2), u"Microsoft VBScript runtime error",
       u"Wrong number of arguments or invalid property assignment: 'Add'"},
      {u"x = Pi()", SCODE(0x800A000D), u"Microsoft VBScript runtime error", u"Type mismatch: 'Pi'"},
      {u"Fail", E_FAIL, u"Test host", u"The host refused"},
  };
  // In this state each text runs within its parse call, so the run's error shows in that call's
  // result.
  ASSERT_EQ(script->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
  for (const failing_call& c : cases) {
    the_site.errors.clear();
    object.log.clear();
    execute((std::u16string(c.text) + u"\nNote \"after\"").c_str(), SCRIPT_E_REPORTED);
    ASSERT_EQ(the_site.errors.size(), 1u) << std::string(c.text, c.text + 3);
    const auto& e = the_site.errors[0];
    EXPECT_EQ(e.scode, c.scode);
    EXPECT_EQ(e.source, c.source);
    EXPECT_EQ(e.description, c.description);
    EXPECT_EQ(e.line, 0u);
    // Only the failing line is reported, not the Note added after it.
    EXPECT_EQ(e.line_text, c.text);
    EXPECT_TRUE(log().empty());  // the script stopped at the error
  }
}

TEST_F(ActiveScript, ACompilationErrorIsReportedWithItsPlace) {
  EXPECT_EQ(parse(u"Note 1\nx = \"open", 77, 10), SCRIPT_E_REPORTED);
  ASSERT_EQ(the_site.errors.size(), 1u);
  const auto& e = the_site.errors[0];
  EXPECT_EQ(e.source, u"Microsoft VBScript compilation error");
  EXPECT_EQ(e.description, u"Unterminated string constant");
  EXPECT_EQ(e.scode, SCODE(0x800A0409));
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.context, 77u);
  EXPECT_EQ(e.line, 11u);
  // Positions count from 0: `x = ` takes 0 to 3.
  EXPECT_EQ(e.position, 4);  // the opening quote
  EXPECT_EQ(e.line_text, u"x = \"open");
  // Nothing of the text was kept.
  EXPECT_EQ(script->SetScriptState(SCRIPTSTATE_STARTED), S_OK);
  EXPECT_TRUE(log().empty());
}

// An error ends only the text it happens in: Note 2 is skipped, but the next waiting text still
// runs. The parse had already returned S_OK, so the error reaches the host through the site alone,
// and starting still succeeds.
TEST_F(ActiveScript, ARunTimeErrorInWaitingCodeStillStartsTheEngine) {
  ASSERT_EQ(parse(u"Note 1\nx = 1 / 0\nNote 2", 5), S_OK);
  ASSERT_EQ(parse(u"Note 3"), S_OK);
  EXPECT_EQ(script->SetScriptState(SCRIPTSTATE_STARTED), S_OK);
  EXPECT_EQ(log(), (texts{u"1", u"3"}));
  ASSERT_EQ(the_site.errors.size(), 1u);
  const auto& e = the_site.errors[0];
  EXPECT_EQ(e.source, u"Microsoft VBScript runtime error");
  EXPECT_EQ(e.description, u"Division by zero");
  EXPECT_EQ(e.scode, SCODE(0x800A000B));
  EXPECT_EQ(e.context, 5u);
  // With a starting line of 0, the second line is 1.
  EXPECT_EQ(e.line, 1u);
  EXPECT_EQ(e.line_text, u"x = 1 / 0");
}

TEST_F(ActiveScript, ASiteThatRefusesTheErrorGetsItAsAnException) {
  // With the site answering failure, the error has to come back through the EXCEPINFO of the parse
  // call.
  the_site.error_answer = E_FAIL;
  ASSERT_EQ(script->SetScriptState(SCRIPTSTATE_STARTED), S_OK);
  EXCEPINFO info{};
  EXPECT_EQ(parser->ParseScriptText(u"x = 1 / 0", nullptr, nullptr, nullptr, 0, 0, 0, nullptr, &info),
            DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, SCODE(0x800A000B));
  EXPECT_EQ(std::u16string(info.bstrDescription), u"Division by zero");
  // The strings in the EXCEPINFO belong to the caller, who frees them.
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
}

// The engine is not started here, so the refusal comes from compiling the text; no call is tried.
TEST_F(ActiveScript, DialogAndObjectFunctionsAreRefusedByName) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"MsgBox \"hi\"", u"MsgBox"},
      {u"x = CreateObject(\"a.b\")", u"CreateObject"},
      {u"x = InputBox(\"q\")", u"InputBox"},
      {u"x = GetObject(\"a\")", u"GetObject"},
  };
  for (const auto& [text, name] : cases) {
    the_site.errors.clear();
    EXPECT_EQ(parse(text), SCRIPT_E_REPORTED);
    ASSERT_EQ(the_site.errors.size(), 1u);
    EXPECT_EQ(the_site.errors[0].scode, SCODE(0x800A03EA));  // 1002
    EXPECT_EQ(the_site.errors[0].description, u"Syntax error (not supported: " + std::u16string(name) + u")");
  }
}

TEST_F(ActiveScript, TheEngineAnswersOnlyWhatItSupports) {
  EXPECT_EQ(script->AddNamedItem(u"other", SCRIPTITEM_ISVISIBLE), E_INVALIDARG);
  // Differs from the fixture's item only in case, and is refused.
  EXPECT_EQ(script->AddNamedItem(u"INST", SCRIPTITEM_GLOBALMEMBERS), E_INVALIDARG);
  GUID lib{};
  EXPECT_EQ(script->AddTypeLib(lib, 1, 0, 0), E_NOTIMPL);
  // A pointer that is not null, so that the check below proves the engine clears it even when it
  // fails.
  IDispatch* d = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(script->GetScriptDispatch(nullptr, &d), E_NOTIMPL);
  EXPECT_EQ(d, nullptr);
  SCRIPTTHREADID id = 0;
  EXPECT_EQ(script->GetCurrentScriptThreadID(&id), S_OK);
  EXPECT_EQ(id, GetCurrentThreadId());
  IActiveScriptSiteWindow* window = nullptr;
  EXPECT_EQ(script->GetScriptSite(IID_IActiveScriptSiteWindow, reinterpret_cast<void**>(&window)), S_OK);
  ASSERT_NE(window, nullptr);
  // The interface comes with a reference of its own, which would otherwise upset the count after
  // Close.
  window->Release();
  // Closed: the site and the item are let go, and nothing more runs.
  EXPECT_EQ(script->SetScriptState(SCRIPTSTATE_STARTED), S_OK);
  // Using a member makes the engine fetch the item, so there is something for Close to let go.
  execute(u"Note InstallDir");
  EXPECT_EQ(script->Close(), S_OK);
  EXPECT_EQ(the_site.refs, 1u);
  EXPECT_EQ(object.refs, 1u);
  EXPECT_EQ(parse(u"Note 1"), E_UNEXPECTED);
}

}  // namespace

namespace {

// An item added after code ran answers the names that code could not find.
TEST(ActiveScriptItems, AnItemAddedLaterAnswersNamesTheScriptsUse) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  host_object object;
  site the_site{object};
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"VBScript", &clsid), S_OK);
  IActiveScript* script = nullptr;
  IActiveScriptParse* parser = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                             reinterpret_cast<void**>(&script)),
            S_OK);
  ASSERT_EQ(script->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&parser)), S_OK);
  ASSERT_EQ(script->SetScriptSite(&the_site), S_OK);
  ASSERT_EQ(parser->InitNew(), S_OK);
  ASSERT_EQ(script->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
  auto parse = [&](const char16_t* text) {
    return parser->ParseScriptText(text, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr);
  };
  // No item exists yet, so InstallDir is an undeclared variable and its type name is "Empty".
  ASSERT_EQ(parse(u"Function Kind()\n Kind = TypeName(InstallDir)\nEnd Function\nfirst = Kind()"), S_OK);
  EXPECT_EQ(the_site.item_requests, 0);
  ASSERT_EQ(script->AddNamedItem(u"inst", SCRIPTITEM_GLOBALMEMBERS), S_OK);
  ASSERT_EQ(parse(u"Note first\nNote Kind()"), S_OK);
  // `first` keeps the old answer, while the same compiled function now finds the host's member. A
  // name once taken for a variable therefore has to be looked up again after an item is added.
  EXPECT_EQ(object.log, (std::vector<std::u16string>{u"Empty", u"String"}));
  EXPECT_EQ(the_site.item_requests, 1);
  parser->Release();
  EXPECT_EQ(script->Release(), 0u);  // the last reference closes the engine
  EXPECT_EQ(the_site.refs, 1u);
  EXPECT_EQ(object.refs, 1u);
  CoUninitialize();
}

// Another thread stops a script that loops, as a host's watchdog does, with
// the texts it gives; a thread that runs nothing has nothing to stop.
TEST_F(ActiveScript, InterruptScriptThreadStopsARunningScriptFromAnotherThread) {
  // The event resets itself after one wait, so the watchdog of each case waits for the Note of its
  // own script.
  object.noted = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_EQ(script->SetScriptState(SCRIPTSTATE_STARTED), S_OK);
  const DWORD runner = GetCurrentThreadId();
  // Names the running thread in three ways: all threads, the base thread and its actual id. The
  // middle case passes no texts, to get the engine's default error.
  const struct {
    SCRIPTTHREADID id;
    bool texts;
  } cases[] = {{SCRIPTTHREADID_ALL, true}, {SCRIPTTHREADID_BASE, false}, {runner, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    the_site.errors.clear();
    // A script the interruption misses loops on: the run ends all the same.
    hbtest::wait_guard guard(hbtest::kWaitMs, "the end of a script stopped from another thread");
    std::thread watchdog([&] {
      // Waiting for the note makes sure the script is running before it is interrupted; an earlier
      // request would stop nothing.
      EXPECT_TRUE(hbtest::wait_signalled(object.noted, hbtest::kWaitMs, "the script's note"));
      SCRIPTTHREADSTATE state{};
      EXPECT_EQ(script->GetScriptThreadState(SCRIPTTHREADID_ALL, &state), S_OK);
      EXPECT_EQ(state, SCRIPTTHREADSTATE_RUNNING);
      EXCEPINFO info{};
      info.bstrSource = SysAllocString(u"Watchdog");
      info.bstrDescription = SysAllocString(u"The script ran too long");
      info.scode = E_ABORT;
      EXPECT_EQ(script->InterruptScriptThread(c.id, c.texts ? &info : nullptr,
                                              SCRIPTINTERRUPT_RAISEEXCEPTION),
                S_OK);
      // Freed at once, although the error may be reported later, so the engine needs copies of its
      // own.
      SysFreeString(info.bstrSource);
      SysFreeString(info.bstrDescription);
    });
    // The loop has no exit, so this call returns only through the interruption.
    EXPECT_EQ(parse(u"x = 0\nNote \"in\"\nDo\n  x = x + 1\nLoop"), SCRIPT_E_REPORTED);
    // Joined before the case ends, because the thread uses `c` and the fixture by reference.
    watchdog.join();
    ASSERT_EQ(the_site.errors.size(), 1u);
    const auto& e = the_site.errors[0];
    if (c.texts) {
      EXPECT_EQ(e.source, u"Watchdog");
      EXPECT_EQ(e.description, u"The script ran too long");
      EXPECT_EQ(e.scode, E_ABORT);
    } else {
      EXPECT_EQ(e.source, u"Microsoft VBScript runtime error");
      EXPECT_EQ(e.description, u"Script stopped");
      EXPECT_EQ(e.scode, SCODE(0x800A0000));
    }
    // As Note returns (line 1) or in the loop (lines 2 to 4).
    EXPECT_GE(e.line, 1u);
    EXPECT_LE(e.line, 4u);
  }
  // Nothing runs: the request stops nothing, now or later.
  EXPECT_EQ(script->InterruptScriptThread(SCRIPTTHREADID_ALL, nullptr, 0), S_OK);
  // Shows that the request made while idle left no mark that would stop this later run.
  EXPECT_EQ(parse(u"Note \"after\""), S_OK) << last_error();
  EXPECT_EQ(log().back(), u"after");
  EXPECT_EQ(script->InterruptScriptThread(SCRIPTTHREADID_ALL, nullptr, 4), E_INVALIDARG);
  CloseHandle(object.noted);
  object.noted = nullptr;
  script->Close();
  EXPECT_EQ(script->InterruptScriptThread(SCRIPTTHREADID_ALL, nullptr, 0), E_UNEXPECTED);
}

TEST_F(ActiveScript, TheValuesMemoryBoundIsAPropertyOfTheEngine) {
  IActiveScriptProperty* property = nullptr;
  ASSERT_EQ(script->QueryInterface(IID_IActiveScriptProperty, reinterpret_cast<void**>(&property)),
            S_OK);
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(property->GetProperty(SCRIPTPROP_HB_VALUEMEMORY, nullptr, &v), S_OK);
  EXPECT_EQ(V_VT(&v), VT_UI4);
  // The default bound is 256 * 1048576 = 268435456 bytes.
  EXPECT_EQ(V_UI4(&v), 256u << 20);
  V_VT(&v) = VT_I4;
  V_I4(&v) = 1 << 20;
  EXPECT_EQ(property->SetProperty(SCRIPTPROP_HB_VALUEMEMORY, nullptr, &v), S_OK);
  // A refused value leaves the bound as it was: the message below still names 1048576.
  V_I4(&v) = -1;
  EXPECT_EQ(property->SetProperty(SCRIPTPROP_HB_VALUEMEMORY, nullptr, &v), E_INVALIDARG);
  EXPECT_EQ(property->SetProperty(0x1000, nullptr, &v), E_NOTIMPL);
  property->Release();
  // At two bytes a character x holds 400000 bytes, which fits. `x & x` needs 800000 more, and the
  // 1200000 together pass the bound, so the third line fails and the last Note is not reached.
  execute(u"x = Space(200000)\nNote Len(x)\ny = x & x\nNote \"not here\"");
  EXPECT_EQ(log(), (texts{u"200000"}));
  ASSERT_EQ(the_site.errors.size(), 1u);
  EXPECT_EQ(the_site.errors[0].scode, SCODE(0x800A0007));
  EXPECT_EQ(the_site.errors[0].description,
            u"Out of memory (the script's values would pass their bound of 1048576 bytes)");
  EXPECT_EQ(the_site.errors[0].line, 2u);
}

}  // namespace
