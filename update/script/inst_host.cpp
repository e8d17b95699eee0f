// CInstHost's life, its script engine and the site the engine calls back.
#include "update/script/inst_host.h"

#include <string>

#include "update/core/error_list.h"
#include "update/script/script_texts.h"
#include "update/settings/run_state.h"

// Hosts the VBScript engine and is itself the object that scripts talk to. init_script_engine must
// succeed before execute: it creates the engine, hands it this host as its site and registers the
// name "inst". During a run the engine calls back, through GetItemInfo for the object behind that
// name and through OnScriptError for failures. The stop text under m_stopLock ties the two sides
// together: once it is set, execute returns false whatever the engine said.
CInstHost::CInstHost() {
  EnableAutomation();
  // GetVersion leaves its highest bit clear on the NT line of Windows.
  m_bNT = (GetVersion() & 0x80000000u) == 0;
  // Manual reset: once set, the event wakes all its waiters and stays set until execute resets it.
  m_hStopped = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

CInstHost::~CInstHost() {
  // The engine holds a pointer to this site, so it is let go while the host is still whole.
  release_script_engine();
  if (m_hStopped) CloseHandle(m_hStopped);
}

void CInstHost::set_file_queue(file_task_queue* queue) {
  m_pFileQueue = queue;
}

namespace {

// The engine's error 7: its values passed their memory bound (or one
// string its own).
constexpr uint32_t kOutOfMemoryCode = 0x800A0007u;

}  // namespace

bool CInstHost::init_script_engine() {
  if (m_ptrAS) return true;
  report("[SCRIPT_INIT] creating script engine...");
  CoInitialize(nullptr);
  const char16_t* program = u"VBScript";
  CLSID clsid{};
  // A program text starting with a brace would be taken as a class id; "VBScript" goes through its
  // registered name.
  HRESULT hr =
      program[0] == u'{' ? CLSIDFromString(program, &clsid) : CLSIDFromProgID(program, &clsid);
  if (SUCCEEDED(hr))
    hr = CoCreateInstance(clsid, nullptr,
                          CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                          IID_IActiveScript, reinterpret_cast<void**>(&m_ptrAS));
  if (FAILED(hr) || !m_ptrAS) {
    m_ptrAS = nullptr;
    report("[SCRIPT_INIT_ERR] CreateInstance fault, hret=%08x...", static_cast<unsigned>(hr));
    show_always(load_text(IDS_NO_SCRIPT_ENGINE).c_str());
    return false;
  }
  if (FAILED(
          m_ptrAS->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&m_ptrASP))) ||
      !m_ptrASP) {
    m_ptrASP = nullptr;
    report("[SCRIPT_INIT_ERR] QueryInterface fault");
    return false;
  }
  hr = m_ptrAS->SetScriptSite(static_cast<IActiveScriptSite*>(this));
  if (FAILED(hr)) {
    report("[SCRIPT_INIT_ERR] SetScriptSite fault, hret=%08x...", static_cast<unsigned>(hr));
    return false;
  }
  // SCRIPTITEM_GLOBALMEMBERS lets a script call the host's methods without a prefix, CopyFiles as
  // well as inst.CopyFiles.
  hr = m_ptrAS->AddNamedItem(u"inst", SCRIPTITEM_GLOBALMEMBERS);
  if (FAILED(hr)) {
    report("[SCRIPT_INIT_ERR] AddNamedItem fault, hret=%08x...", static_cast<unsigned>(hr));
    return false;
  }
  hr = m_ptrASP->InitNew();
  if (FAILED(hr)) {
    report("[SCRIPT_INIT_ERR] InitNew fault, hret=%08x...", static_cast<unsigned>(hr));
    return false;
  }
  // The service manager is opened only on NT, and the handle is kept until release_script_engine
  // closes it.
  if (m_bNT && !m_hSCM) {
    m_hSCM = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!m_hSCM) {
      report("[SCRIPT_INIT_ERR] OpenSCManager, win_err=%08x...",
             static_cast<unsigned>(GetLastError()));
      show_always(load_text(IDS_NO_SERVICE_MANAGER).c_str());
      return false;
    }
  }
  report("[SCRIPT_INIT] engine succesfully created");
  return true;
}

bool CInstHost::execute(const std::u16string& text, const char* name) {
  if (!m_ptrAS) {
    report_critical("[execute] m_ptrAS not initialized");
    return false;
  }
  if (!m_ptrASP) {
    report_critical("[execute] m_ptrASP not initialized");
    return false;
  }
  {
    // The last run's stop must not count against this one. The lock is needed because stop_script
    // may be called from another thread.
    std::lock_guard<std::mutex> hold(m_stopLock);
    m_strStoppedBy.clear();
    m_bStopReported = false;
  }
  ResetEvent(m_hStopped);
  // The lock is not held during the run: OnScriptError takes the same mutex, which is not
  // recursive, and would deadlock.
  const bool ran = run_bounded(text, name ? name : "");
  std::lock_guard<std::mutex> hold(m_stopLock);
  if (m_strStoppedBy.empty()) return ran;
  // A bound ended the script: its failure, even where the engine had
  // nothing left to report it for.
  if (!m_bStopReported) report_critical("%s", m_strStoppedBy.c_str());
  return false;
}

bool CInstHost::parse_and_start(const std::u16string& text, const char* name) {
  EXCEPINFO info{};
  HRESULT hr =
      m_ptrASP->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr, &info);
  // The strings of an EXCEPINFO belong to whoever receives it. SysFreeString accepts null, so this
  // also holds when parsing succeeded.
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  if (FAILED(hr)) {
    report_critical("Error %08X parsing script %s", static_cast<unsigned>(hr), name);
    return false;
  }
  // Parsing only queues the script's global code; the started state runs it, and the connected
  // state then hooks up events.
  if (FAILED(m_ptrAS->SetScriptState(SCRIPTSTATE_STARTED))) return false;
  return SUCCEEDED(m_ptrAS->SetScriptState(SCRIPTSTATE_CONNECTED));
}

void CInstHost::release_script_engine() {
  if (IActiveScriptParse* parser = m_ptrASP) {
    // Each member is cleared before its Release, so a callback during the release finds null and a
    // second call does nothing.
    m_ptrASP = nullptr;
    parser->Release();
  }
  if (IActiveScript* engine = m_ptrAS) {
    m_ptrAS = nullptr;
    engine->Release();
  }
  if (m_hSCM) {
    CloseServiceHandle(m_hSCM);
    m_hSCM = nullptr;
  }
}

HRESULT CInstHost::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // Both site interfaces derive from IUnknown. Answering IUnknown through this one base keeps the
  // object's identity the same for each query.
  if (IsEqualIID(riid, IID_IActiveScriptSite) || IsEqualIID(riid, IID_IUnknown)) {
    *ppv = static_cast<IActiveScriptSite*>(this);
  } else if (IsEqualIID(riid, IID_IActiveScriptSiteWindow)) {
    *ppv = static_cast<IActiveScriptSiteWindow*>(this);
  } else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// The engine only borrows the site: its owner frees the host.
ULONG CInstHost::AddRef() {
  return static_cast<ULONG>(++m_nSiteRefs);
}
ULONG CInstHost::Release() {
  return static_cast<ULONG>(--m_nSiteRefs);
}

// E_NOTIMPL makes the engine use the system's default locale.
HRESULT CInstHost::GetLCID(LCID*) {
  return E_NOTIMPL;
}

HRESULT CInstHost::GetItemInfo(LPCOLESTR pstrName, DWORD, IUnknown** ppiunkItem, ITypeInfo**) {
  if (!pstrName || _wcsicmp(pstrName, u"inst") != 0) return E_INVALIDARG;
  // GetIDispatch(TRUE) adds a reference, which the engine gives back when it drops the item.
  if (!ppiunkItem) return E_POINTER;
  *ppiunkItem = GetIDispatch(TRUE);
  return S_OK;
}

HRESULT CInstHost::GetDocVersionString(BSTR*) {
  return E_NOTIMPL;
}
HRESULT CInstHost::OnScriptTerminate(const VARIANT*, const EXCEPINFO*) {
  return E_NOTIMPL;
}
HRESULT CInstHost::OnStateChange(SCRIPTSTATE) {
  return E_NOTIMPL;
}
HRESULT CInstHost::OnEnterScript() {
  return E_NOTIMPL;
}
HRESULT CInstHost::OnLeaveScript() {
  return E_NOTIMPL;
}

HRESULT CInstHost::OnScriptError(IActiveScriptError* pscripterror) {
  if (!pscripterror) return S_OK;
  EXCEPINFO info{};
  pscripterror->GetExceptionInfo(&info);
  DWORD context = 0;
  ULONG line = 0;
  LONG position = 0;
  pscripterror->GetSourcePosition(&context, &line, &position);
  BSTR line_text = nullptr;
  pscripterror->GetSourceLineText(&line_text);
  CString text;
  text.Format("%s\n%s\nLine: %d Position: %d Text: %s", narrow(info.bstrSource).c_str(),
              narrow(info.bstrDescription).c_str(), static_cast<int>(line),
              static_cast<int>(position), narrow(line_text).c_str());
  // Freed only now, since the message above was still built from these strings.
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  SysFreeString(line_text);
  // A script ended by one of its bounds failed, whoever watches; where
  // nobody can answer the box, every script error is a line of the list.
  bool bounded = false;
  {
    std::lock_guard<std::mutex> hold(m_stopLock);
    // Running out of memory reaches the host only as a script error, so it is turned into a stop
    // here. An earlier stop text is kept, because the first bound is the one told.
    if (m_strStoppedBy.empty() && static_cast<uint32_t>(info.scode) == kOutOfMemoryCode)
      m_strStoppedBy = static_cast<LPCTSTR>(text);
    if (!m_strStoppedBy.empty()) {
      bounded = true;
      // Tells execute that the failure is already in the error list, so it is not entered twice.
      m_bStopReported = true;
    }
  }
  const bool unseen = current_run().corporate || current_run().invisible;
  if (unseen || bounded)
    report_critical("%s", static_cast<LPCTSTR>(text));
  else
    report("%s", static_cast<LPCTSTR>(text));
  // The box waits for the user, so it is shown after the lock is released; otherwise stop_script
  // and execute would wait with it.
  if (!unseen) AfxMessageBox(text, MB_OK);
  return S_OK;
}

// Without a main window the answer is still S_OK with a null handle, which leaves the engine's
// boxes without an owner.
HRESULT CInstHost::GetWindow(HWND* phwnd) {
  if (!phwnd) return E_POINTER;
  CWnd* main = AfxGetMainWnd();
  *phwnd = main ? main->m_hWnd : nullptr;
  return S_OK;
}

HRESULT CInstHost::EnableModeless(BOOL) {
  return E_NOTIMPL;
}
