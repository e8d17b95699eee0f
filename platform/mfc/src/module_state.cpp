// Module states: the process's own, the thread's current one, the scope
// guard that switches it, the functions that read it, and module start-up.
#include <atomic>
#include <string>

#include "mfc_internal.h"

namespace hb::mfc {
namespace {

// The file name of a module without its folder and extension.
std::string module_base_name(HINSTANCE instance) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(instance, path, sizeof path);
  std::string name = path;
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

char* default_app_name(HINSTANCE instance) {
  char title[256] = {};
  if (LoadStringA(instance, AFX_IDS_APP_TITLE, title, sizeof title) > 0) return strdup(title);
  return strdup(module_base_name(instance).c_str());
}

std::atomic<AFX_MODULE_STATE*> g_program_state{nullptr};

AFX_MODULE_STATE& process_state() {
  if (AFX_MODULE_STATE* program = g_program_state.load(std::memory_order_acquire)) return *program;
  // The state only points at the program's name: an application's own name
  // replaces it there, and the application's end clears it.
  static const char* const program_name = default_app_name(GetModuleHandleA(nullptr));
  static AFX_MODULE_STATE* state = [] {
    auto* s = new AFX_MODULE_STATE(FALSE);
    s->m_hCurrentInstanceHandle = s->m_hCurrentResourceHandle = GetModuleHandleA(nullptr);
    s->m_lpszCurrentAppName = program_name;
    return s;
  }();
  return *state;
}

void use_program_state(AFX_MODULE_STATE* state) {
  state->m_hCurrentInstanceHandle = state->m_hCurrentResourceHandle = GetModuleHandleA(nullptr);
  g_program_state.store(state, std::memory_order_release);
}

thread_state& this_thread() {
  thread_local thread_state t;
  return t;
}

namespace {
std::atomic<unsigned> g_map_generation{1};
}  // namespace

unsigned map_generation() { return g_map_generation.load(std::memory_order_acquire); }

void forget_message_maps() { g_map_generation.fetch_add(1, std::memory_order_acq_rel); }

LPCTSTR app_name_of(AFX_MODULE_STATE* state) {
  if (state->m_pCurrentWinApp && state->m_pCurrentWinApp->m_pszAppName) return state->m_pCurrentWinApp->m_pszAppName;
  return state->m_lpszCurrentAppName ? state->m_lpszCurrentAppName : "";
}

BOOL module_dll_main(AFX_MODULE_STATE* state, HINSTANCE instance, DWORD reason) {
  if (reason == DLL_PROCESS_ATTACH) {
    state->m_hCurrentInstanceHandle = state->m_hCurrentResourceHandle = instance;
    AFX_MANAGE_STATE(state);
    CWinApp* app = state->m_pCurrentWinApp;
    if (!app) return TRUE;  // a module without an application object
    app->m_hInstance = instance;
    if (!app->m_pszAppName) app->m_pszAppName = default_app_name(instance);
    state->m_lpszCurrentAppName = app->m_pszAppName;
    BOOL ok = FALSE;
    try {
      ok = app->InitInstance();
    } catch (CException* e) {
      e->Delete();
    } catch (...) {
      ok = FALSE;  // nothing may leave the loader's call: the load fails
    }
    state->m_lpszCurrentAppName = app->m_pszAppName;  // InitInstance may have renamed it
    return ok;
  }
  if (reason == DLL_PROCESS_DETACH) {
    // The module's message maps go with it.
    forget_message_maps();
    AFX_MANAGE_STATE(state);
    // The loader also detaches a module whose start-up failed: the
    // application cleans up either way.
    if (CWinApp* app = state->m_pCurrentWinApp) {
      try {
        app->ExitInstance();
      } catch (CException* e) {
        e->Delete();
      } catch (...) {
      }
    }
  }
  return TRUE;
}

}  // namespace hb::mfc

using namespace hb::mfc;

AFX_MODULE_STATE::AFX_MODULE_STATE(BOOL bDLL)
    : m_pCurrentWinApp(nullptr),
      m_hCurrentInstanceHandle(nullptr),
      m_hCurrentResourceHandle(nullptr),
      m_lpszCurrentAppName(nullptr),
      m_bDLL(static_cast<BYTE>(bDLL ? 1 : 0)) {}

AFX_MODULE_STATE* AFXAPI AfxGetModuleState() {
  AFX_MODULE_STATE* current = this_thread().current;
  return current ? current : &process_state();
}

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pModuleState) {
  thread_state& t = this_thread();
  m_pPrevModuleState = t.current;
  t.current = pModuleState;
  ++t.frames;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() {
  thread_state& t = this_thread();
  t.current = m_pPrevModuleState;
  --t.frames;
}

CWinApp* AFXAPI AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

HINSTANCE AFXAPI AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }

HINSTANCE AFXAPI AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }

HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType) {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  for (HINSTANCE h : {state->m_hCurrentResourceHandle, state->m_hCurrentInstanceHandle})
    if (h && FindResourceA(h, lpszName, lpszType)) return h;
  return state->m_hCurrentResourceHandle;
}
