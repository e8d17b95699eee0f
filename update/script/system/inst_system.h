// The install scripts' system methods: files and folders, settings files,
// the registry, services and drivers, libraries, the shell and the
// system's version. The script host forwards its dispatch entries of these
// families here; texts are in the system code page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <windows.h>
#include <winsvc.h>

struct inst_system_context {
  // The install folder, read at each call (a script may change it).
  std::function<std::string()> install_dir;
  // An NT-family system: services through the service manager, else the
  // registry.
  bool nt = true;
  // The service manager the host opened with all access (NT only).
  SC_HANDLE scm = nullptr;
  // An unattended corporate run: nobody answers a box there.
  bool corporate = false;
  bool invisible = false;
  // Shows a box that also appears in invisible runs; a corporate run
  // logs the text instead. Unset: the box is only logged.
  std::function<void(const std::string& text)> show_box;
};

class inst_system {
 public:
  explicit inst_system(inst_system_context context);

  // Files and folders.
  void DeletePath(const std::string& path);
  bool IsFileExist(const std::string& path);
  std::string GetDirectory(const std::string& path);
  std::string GetFileNameFromPath(const std::string& path);
  std::string PathTrimExtension(const std::string& path);
  std::string StringMakeLower(const std::string& text);
  std::string GetShortPath(const std::string& path);
  std::string GetFileVersion(const std::string& path);
  std::string GetFilePath(const std::string& text);
  void TextFileAppend(const std::string& path, const std::string& text);

  // Settings files named by the script.
  int32_t GetProfileInt(const std::string& file, const std::string& section, const std::string& key,
                        int32_t default_value);
  std::string GetProfileString(const std::string& file, const std::string& section, const std::string& key,
                               const std::string& default_value);
  void WriteProfileInt(const std::string& file, const std::string& section, const std::string& key,
                       int32_t value);
  void WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& value);
  void DeleteProfileSection(const std::string& file, const std::string& section);

  // The registry; keys as "[HKEY_LOCAL_MACHINE]\path" or
  // "[HKEY_CURRENT_USER]\path".
  bool RegKeyExist(const std::string& key);
  int32_t RegGetValueDWord(const std::string& key, const std::string& name);
  std::string RegGetValueString(const std::string& key, const std::string& name);
  bool RegSetValueDWord(const std::string& key, const std::string& name, int32_t value);
  bool RegSetValueString(const std::string& key, const std::string& name, const std::string& value);
  bool RegSetValueBin(const std::string& key, const std::string& name, const std::string& bytes);
  bool RegDeleteValue(const std::string& key, const std::string& name);
  bool RegDeleteKey(const std::string& key);
  // name and type are written only when the value exists.
  bool RegEnumValues(const std::string& key, int32_t index, std::string& name, int32_t& type);
  bool RegEnumKeys(const std::string& key, int32_t index, std::string& name);

  // Services and drivers.
  bool SysPktdrvInstall();
  bool SysPktdrvUninstall();
  bool SysPktdrvPluginInstall(const std::string& file_name);
  bool SysPktdrvPluginUninstall(const std::string& service_name);
  bool SysTarnelInstall();
  bool SysTarnelUninstall();

  // Libraries.
  bool OleRegister(const std::string& path);
  bool OleUnRegister(const std::string& path);
  int32_t CallDllFunction(const std::string& path, const std::string& function);

  // The shell and the system.
  bool ShellExecute(const std::string& command_line);
  bool ShellCreateIcon(const std::string& target, const std::string& group, const std::string& name,
                       const std::string& fourth, int32_t fifth);
  std::string ShellStartMenuFolder();
  std::string ShellStartMenuFolderForUser();
  int32_t GetWindowsVersion();

 private:
  std::string install_dir() const;
  void show_box(const std::string& text) const;
  bool stop_and_delete(const char* service_name);

  inst_system_context context_;
};

// The code GetWindowsVersion answers for a reported system version.
int32_t windows_version_code(DWORD major, DWORD minor, DWORD platform_id);
