// Module states: two MFC modules side by side, each with its own
// application, resources and message-box title; the state switched and
// restored on every way out; start-up that fails the load; windows that run
// under the state of the module that made or subclassed them.
#include <hb_testing.h>
#include <gtest/gtest.h>

#include <afxwin.h>

#include <stdexcept>
#include <string>

#include "hb_test.h"
#include "module_ids.h"

namespace {

// Holds a loaded module for one scope. A failed load leaves a null handle, which tests must check
// before asking for an export. Copying is off because each copy would free the library once more.
class test_module {
 public:
  explicit test_module(const std::string& file) : handle_(LoadLibraryA(path(file).c_str())) {}
  ~test_module() {
    if (handle_) FreeLibrary(handle_);
  }
  test_module(const test_module&) = delete;
  test_module& operator=(const test_module&) = delete;

  static std::string path(const std::string& file) { return hbtest::test_dir() + "/mfc_modules/" + file; }
  HMODULE handle() const { return handle_; }
  // FN has to match the export's real signature, since nothing checks the cast. An unknown name
  // gives a null pointer, which must not be called.
  template <class FN>
  FN fn(const char* name) const {
    return reinterpret_cast<FN>(reinterpret_cast<void*>(GetProcAddress(handle_, name)));
  }
  AFX_MODULE_STATE* state() const { return fn<AFX_MODULE_STATE* (*)()>("module_state")(); }

 private:
  HMODULE handle_;
};

// Answers every box at once, so that a test never waits for a user.
int answer_ok(void*, HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }

// Needs at least one recorded box, because the newest one is found at the count minus one.
HB_MSGBOX_RECORD last_box() {
  HB_MSGBOX_RECORD r{};
  HbMessageBoxGet(HbMessageBoxCount() - 1, &r);
  return r;
}

class ModuleStates : public testing::Test {
 protected:
  void SetUp() override {
    HbSetMessageBoxHandler(answer_ok, nullptr);
    // Clears the records of earlier tests, so the last box and the exact debug text belong to this
    // test alone.
    HbTestReset(HB_RESET_MESSAGE_BOXES);
    HbTestReset(HB_RESET_DEBUG_OUTPUT);
  }
  void TearDown() override {
    HbSetMessageBoxHandler(nullptr, nullptr);
    // The dialog test hands its handler a pointer to a local string, so the handler must not
    // outlive that test.
    HbSetDialogHandler(nullptr, nullptr);
  }
};

struct module_case {
  const char* file;
  const char* app_name;
  const char* hello;
  const char* dialog_caption;
};

// The order matters: the loops below take index 0 for module A and index 1 for module B.
const module_case kModules[] = {
    {"mfc_module_a.dll", "Alpha Tool", "Hello from module A", "Alpha dialog"},     // title from its string table
    {"mfc_module_b.dll", "Beta Heap Name", "Hello from module B", "Beta dialog"},  // renamed at start-up
};

TEST_F(ModuleStates, EachModuleHasItsApplicationResourcesAndTitle) {
  test_module a("mfc_module_a.dll"), b("mfc_module_b.dll");
  ASSERT_NE(a.handle(), nullptr) << HbDebugOutput();
  ASSERT_NE(b.handle(), nullptr) << HbDebugOutput();
  // Taken before any export is called, as the state that has to be current again after each of
  // them.
  AFX_MODULE_STATE* process = AfxGetModuleState();
  EXPECT_EQ(AfxGetApp(), nullptr);  // the test program is no MFC module
  EXPECT_NE(a.state(), b.state());
  for (const test_module* m : {&a, &b}) {
    AFX_MODULE_STATE* state = m->state();
    const module_case& c = kModules[m == &a ? 0 : 1];
    SCOPED_TRACE(c.file);
    EXPECT_NE(state, process);
    EXPECT_EQ(state->m_hCurrentInstanceHandle, m->handle());
    EXPECT_EQ(state->m_hCurrentResourceHandle, m->handle());
    ASSERT_NE(state->m_pCurrentWinApp, nullptr);
    EXPECT_EQ(state->m_pCurrentWinApp->m_hInstance, m->handle());
    EXPECT_STREQ(m->fn<LPCTSTR (*)()>("module_app_name")(), c.app_name);

    // Both modules use the same id, so the differing texts prove that each looked it up in its own
    // resources.
    EXPECT_EQ(m->fn<int (*)(UINT)>("module_string_box")(IDS_HELLO), IDOK);
    EXPECT_STREQ(last_box().text, c.hello);
    EXPECT_STREQ(last_box().caption, c.app_name);
    EXPECT_EQ(AfxGetModuleState(), process);
  }
}

TEST_F(ModuleStates, DialogsComeFromTheirModulesResources) {
  test_module a("mfc_module_a.dll"), b("mfc_module_b.dll");
  std::string caption;
  // The lambda captures nothing, because it must convert to a plain function pointer; the string
  // for the caption travels through the context argument instead.
  HbSetDialogHandler(
      [](void* ctx, HWND dialog, int) -> BOOL {
        char text[64] = {};
        GetWindowTextA(dialog, text, sizeof text);
        *static_cast<std::string*>(ctx) = text;
        // Ends the modal loop from inside the handler. Without it DoModal would not come back with
        // the IDOK expected below.
        EndDialog(dialog, IDOK);
        return FALSE;
      },
      &caption);
  for (const test_module* m : {&a, &b}) {
    EXPECT_EQ(m->fn<INT_PTR (*)(HWND)>("module_run_dialog")(nullptr), IDOK);
    EXPECT_EQ(caption, kModules[m == &a ? 0 : 1].dialog_caption);
  }
}

TEST_F(ModuleStates, StateIsRestoredOnEveryWayOut) {
  test_module a("mfc_module_a.dll"), b("mfc_module_b.dll");
  AFX_MODULE_STATE* process = AfxGetModuleState();
  {
    // The macro declares a guard that puts back the previous state when its block ends. The inner
    // block therefore returns to A, not to the process's state.
    AFX_MANAGE_STATE(a.state());
    EXPECT_EQ(AfxGetModuleState(), a.state());
    EXPECT_EQ(AfxGetApp(), a.state()->m_pCurrentWinApp);
    EXPECT_EQ(AfxGetInstanceHandle(), a.handle());
    {
      AFX_MANAGE_STATE(b.state());
      EXPECT_EQ(AfxGetResourceHandle(), b.handle());
    }
    EXPECT_EQ(AfxGetModuleState(), a.state());
    // An exception out of B's state lands in A's.
    EXPECT_THROW(b.fn<void (*)(int)>("module_throw")(0), std::runtime_error);
    EXPECT_EQ(AfxGetModuleState(), a.state());
  }
  EXPECT_EQ(AfxGetModuleState(), process);
  EXPECT_THROW(a.fn<void (*)(int)>("module_throw")(0), std::runtime_error);
  EXPECT_EQ(AfxGetModuleState(), process);
  try {
    // Kind 1 throws the library's own exception, which arrives as a pointer, unlike the
    // std::runtime_error of kind 0.
    a.fn<void (*)(int)>("module_throw")(1);
    ADD_FAILURE() << "no exception";
  } catch (CUserException* e) {
    // MFC exceptions caught by pointer are released with Delete, not with the delete operator.
    e->Delete();
  }
  EXPECT_EQ(AfxGetModuleState(), process);
}

TEST_F(ModuleStates, LoadingStartsTheApplicationAndUnloadingEndsIt) {
  {
    test_module a("mfc_module_a.dll");
    ASSERT_NE(a.handle(), nullptr);
    // The application is a static object of the module, so its constructor runs during the load,
    // followed by InitInstance. The module must not be loaded already, or neither would run.
    EXPECT_STREQ(HbDebugOutput(), "A:construct;A:init;");
  }
  EXPECT_STREQ(HbDebugOutput(), "A:construct;A:init;A:exit;A:destroy;");
}

TEST_F(ModuleStates, StartUpThatFailsFailsTheLoad) {
  test_module failing("mfc_module_fail.dll");
  EXPECT_EQ(failing.handle(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  // The loader detaches the module it could not start: the application ends.
  EXPECT_STREQ(HbDebugOutput(), "F:construct;F:init;F:exit;F:destroy;");
  // Nothing of the failed module stays loaded, so a later attempt would start afresh.
  EXPECT_EQ(GetModuleHandleA("mfc_module_fail.dll"), nullptr);
  EXPECT_EQ(AfxGetApp(), nullptr);
}

// A window object of the test program that answers with its module state.
class CStateProbe : public CWnd {
 protected:
  // The handle tells which module's state was current while the message was being handled.
  afx_msg LRESULT OnInstance(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(AfxGetInstanceHandle()); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CStateProbe, CWnd)
  ON_MESSAGE(WM_APP, OnInstance)
END_MESSAGE_MAP()

TEST_F(ModuleStates, WindowsRunUnderTheModuleThatMadeOrSubclassedThem) {
  test_module a("mfc_module_a.dll"), b("mfc_module_b.dll");
  HWND parent = CreateWindowExA(0, "STATIC", "parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  auto create_probe = [](const test_module& m, HWND p) { return m.fn<HWND (*)(HWND)>("module_create_probe")(p); };
  // Each probe is created inside its module's export, and so under that module's state.
  HWND in_a = create_probe(a, parent), in_b = create_probe(b, parent);
  ASSERT_NE(in_a, nullptr);
  ASSERT_NE(in_b, nullptr);
  // The messages are sent from the process's state, so the switch to the module has to happen on
  // the way into the window's handler.
  EXPECT_EQ(SendMessageA(in_a, WM_APP, 0, 0), reinterpret_cast<LRESULT>(a.handle()));
  EXPECT_EQ(SendMessageA(in_b, WM_APP, 0, 0), reinterpret_cast<LRESULT>(b.handle()));
  SendMessageA(in_a, WM_APP + 1, 0, 0);
  EXPECT_STREQ(last_box().caption, "Alpha Tool");
  SendMessageA(in_b, WM_APP + 1, 0, 0);
  EXPECT_STREQ(last_box().caption, "Beta Heap Name");

  // Subclassed under B's state, the test's own object answers for B.
  HWND plain = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr, nullptr);
  // Belongs to the test program; only the state current at the time of subclassing ties it to B.
  CStateProbe probe;
  {
    AFX_MANAGE_STATE(b.state());
    ASSERT_TRUE(probe.SubclassWindow(plain));
  }
  EXPECT_EQ(SendMessageA(plain, WM_APP, 0, 0), reinterpret_cast<LRESULT>(b.handle()));
  // The process's state has no application, so this shows that B's state was left again once the
  // message was handled.
  EXPECT_EQ(AfxGetModuleState()->m_pCurrentWinApp, nullptr);
  // Takes the child windows with it. The modules' probes delete themselves at that moment with
  // code from their own module, so this has to come before a and b are unloaded at the end of the
  // test.
  DestroyWindow(parent);
  EXPECT_EQ(probe.m_hWnd, nullptr);
}

}  // namespace
