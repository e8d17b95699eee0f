// CInstHost: the host that runs the update's install scripts in the system's
// VBScript engine and publishes itself to them as the named item "inst".
// The wizard keeps one for its life, the unattended corporate update one,
// and the exported call_script a fresh one per script file.
#pragma once

#include <afxwin.h>

#include <activscp.h>
#include <winsvc.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class file_task_queue;
class inst_system;
struct update_application;
class CUpdateParser;

class CInstHost : public CCmdTarget, public IActiveScriptSite, public IActiveScriptSiteWindow {
 public:
  CInstHost();
  ~CInstHost() override;
  CInstHost(const CInstHost&) = delete;
  CInstHost& operator=(const CInstHost&) = delete;

  // Creates the engine once; true when it exists afterwards.
  bool init_script_engine();
  // The queue the script methods fill and run; not owned.
  void set_file_queue(file_task_queue* queue);
  // Parses and starts one script text; the name only appears in messages.
  bool execute(const std::u16string& text, const char* name);
  void release_script_engine();

  // Runs the script of that name from the application's script component
  // archive; true when it ran.
  bool update_application(::update_application& app, const char* script_name);
  // Runs "install.qis" of every application and records the offered builds
  // under "Versions"; true when at least one ran.
  bool execute_scripts();

  // The title of the application whose install script runs.
  const std::string& current_app_title() const { return m_strCurrentApp; }
  const std::string& install_dir() const { return m_strInstallDir; }
  void set_install_dir(const std::string& folder) { m_strInstallDir = folder; }
  // Set by a script's ExitUpdate: the wizard ends after the running step.
  bool exit_requested() const { return m_bExitRequested; }
  void clear_exit_request() { m_bExitRequested = false; }
  bool is_nt() const { return m_bNT; }
  // Ends the running script with the text as its error, from the script's
  // thread or another: the first bound that ends a run is the one told.
  void stop_script(const std::string& text);
  // Set when a bound stops the running script, and as a run ends: the run's
  // watchdog and a script's Delay sleep on it.
  HANDLE stop_event() const { return m_hStopped; }

  // IUnknown of the site (the site window's part forwards here).
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IActiveScriptSite.
  HRESULT STDMETHODCALLTYPE GetLCID(LCID* plcid) override;
  HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR pstrName, DWORD dwReturnMask,
                                        IUnknown** ppiunkItem, ITypeInfo** ppti) override;
  HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR* pbstrVersion) override;
  HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT* pvarResult,
                                              const EXCEPINFO* pexcepinfo) override;
  HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE ssScriptState) override;
  HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* pscripterror) override;
  HRESULT STDMETHODCALLTYPE OnEnterScript() override;
  HRESULT STDMETHODCALLTYPE OnLeaveScript() override;

  // IActiveScriptSiteWindow.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL fEnable) override;

 protected:
  // Properties.
  BOOL GetWindowsNT();
  void SetWindowsNT(BOOL value);
  BSTR GetInstallDir();
  void SetInstallDir(LPCTSTR value);
  long GetHostVersion();
  void SetHostVersion(long value);
  long GetStableBuild();
  void SetStableBuild(long value);
  BSTR GetWinDir();
  void SetWinDir(LPCTSTR value);
  BSTR GetWinSysDir();
  void SetWinSysDir(LPCTSTR value);
  long GetIsCorporate();
  void SetIsCorporate(long value);

  // The update description and the selection.
  long GetFirstAppPosition();
  BSTR GetNextApp(VARIANT* position);
  long GetFirstCompPosition(long app_position);
  BSTR GetNextComp(long app_position, VARIANT* position);
  BOOL IsApplicationInstalled(LPCTSTR exec);
  BSTR GetAppInstallDir(LPCTSTR exec);
  BOOL GetAppUpdate(LPCTSTR exec);
  BOOL SetAppSelected(LPCTSTR exec, BOOL selected);
  BSTR GetSingleAppForUpdate();
  BOOL IsArchiveSelected(LPCTSTR archive);
  BOOL GetGroupSelected(LPCTSTR archive);
  BOOL IsComponentSelected(LPCTSTR archive);
  void SetComponentSelected(LPCTSTR archive, BOOL selected);
  BOOL IsComponentHidden(LPCTSTR archive);
  void SetComponentHidden(LPCTSTR archive, BOOL hidden);
  long UpdateCode();

  // Files and folders: the copy list goes to the host's file task queue.
  void AddToCopyList(LPCTSTR file, LPCTSTR folder, LPCTSTR archive);
  BOOL CheckCurrentFiles();
  BOOL CopyFiles();
  BOOL DeleteFile(LPCTSTR path);
  void DeletePath(LPCTSTR path);
  BOOL IsFileExist(LPCTSTR path);
  BSTR GetDirectory(LPCTSTR path);
  BSTR GetFileNameFromPath(LPCTSTR path);
  BSTR PathTrimExtension(LPCTSTR path);
  BSTR StringMakeLower(LPCTSTR text);
  BSTR GetShortPath(LPCTSTR path);
  BSTR GetFileVersion(LPCTSTR path);
  BSTR GetFilePath(LPCTSTR text);
  void TextFileAppend(LPCTSTR path, LPCTSTR text);

  // Settings files named by the script.
  long GetProfileInt(LPCTSTR file, LPCTSTR section, LPCTSTR key, long default_value);
  BSTR GetProfileString(LPCTSTR file, LPCTSTR section, LPCTSTR key, LPCTSTR default_value);
  void WriteProfileInt(LPCTSTR file, LPCTSTR section, LPCTSTR key, long value);
  void WriteProfileString(LPCTSTR file, LPCTSTR section, LPCTSTR key, LPCTSTR value);
  void DeleteProfileSection(LPCTSTR file, LPCTSTR section);

  // The registry.
  BOOL RegKeyExist(LPCTSTR key);
  long RegGetValueDWord(LPCTSTR key, LPCTSTR name);
  BSTR RegGetValueString(LPCTSTR key, LPCTSTR name);
  BOOL RegSetValueDWord(LPCTSTR key, LPCTSTR name, long value);
  BOOL RegSetValueString(LPCTSTR key, LPCTSTR name, LPCTSTR value);
  BOOL RegSetValueBin(LPCTSTR key, LPCTSTR name, LPCTSTR bytes);
  BOOL RegDeleteValue(LPCTSTR key, LPCTSTR name);
  BOOL RegDeleteKey(LPCTSTR key);
  BOOL RegEnumValues(LPCTSTR key, long index, VARIANT* name, VARIANT* type);
  BOOL RegEnumKeys(LPCTSTR key, long index, VARIANT* name);

  // Services, drivers and libraries.
  BOOL SysPktdrvInstall();
  BOOL SysPktdrvUninstall();
  BOOL SysPktdrvPluginInstall(LPCTSTR file_name);
  BOOL SysPktdrvPluginUninstall(LPCTSTR service_name);
  BOOL SysTarnelInstall();
  BOOL SysTarnelUninstall();
  BOOL OleRegister(LPCTSTR path);
  BOOL OleUnRegister(LPCTSTR path);
  long CallDllFunction(LPCTSTR path, LPCTSTR function);

  // The shell.
  BOOL ShellExecute(LPCTSTR command_line);
  BOOL ShellCreateIcon(LPCTSTR target, LPCTSTR group, LPCTSTR name, LPCTSTR fourth, long fifth);
  BSTR ShellStartMenuFolder();
  BSTR ShellStartMenuFolderForUser();
  long GetWindowsVersion();

  // Windows and messages.
  long WinFindWindow(LPCTSTR class_name, LPCTSTR title);
  void WinPostMessage(long window, long message, long wparam, long lparam);
  long ScriptMessageBox(LPCTSTR text, long style);
  void SetErrorState(LPCTSTR text);
  void DebugMessage(LPCTSTR text);
  void Delay(long milliseconds);

  // Run control.
  void SysRestartWindows();
  void RestartUpdate();
  void ExitUpdate();

  DECLARE_DISPATCH_MAP()

 private:
  // A box that must reach the user even in an invisible run; in a corporate
  // run nobody can answer it, so it becomes a log line.
  void show_always(const char* text, bool critical = false);
  // Parses and starts the text under the bounds of a script run: the
  // engine's memory bound and a watchdog thread that stops the script when
  // it runs longer than the wall-time bound.
  bool run_bounded(const std::u16string& text, const char* name);
  bool parse_and_start(const std::u16string& text, const char* name);

  // The system methods with this host's context as it stands now.
  inst_system system_methods();

  std::string m_strInstallDir;
  IActiveScript* m_ptrAS = nullptr;
  IActiveScriptParse* m_ptrASP = nullptr;
  SC_HANDLE m_hSCM = nullptr;
  file_task_queue* m_pFileQueue = nullptr;
  bool m_bNT = false;
  int m_nSiteRefs = 0;
  std::string m_strCurrentApp;
  std::map<uint32_t, uint32_t> m_invokedComponents;
  bool m_bExitRequested = false;
  HANDLE m_hStopped = nullptr;
  std::mutex m_stopLock;
  std::string m_strStoppedBy;
  bool m_bStopReported = false;
};
