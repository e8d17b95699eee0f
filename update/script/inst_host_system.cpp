// The scripts' system methods: arguments and results converted between
// the script's kinds and the system methods' own.
#include <string>

#include "update/script/inst_host.h"
#include "update/script/script_texts.h"
#include "update/script/system/inst_system.h"
#include "update/settings/run_state.h"

namespace {

// Forwards the scripts' file, profile, registry, driver and shell calls to an inst_system built
// for each call by system_methods. Arguments go in as std::string with null turned into an empty
// string, and text results come back as BSTRs. The host's state reaches the system methods through
// the context alone, so a method that needs more of it needs a new context field. Results that a
// script takes through its own variables are written by write_text and write_long.
std::string str(LPCTSTR text) {
  return text ? text : "";
}

void write_text(VARIANT* variable, const std::string& text) {
  if (!variable) return;
  // Clearing first releases what the script's variable held, such as an earlier string; setting vt
  // directly would leak it. A null variable means the script wants no result, and is skipped
  // above.
  VariantClear(variable);
  variable->vt = VT_BSTR;
  variable->bstrVal = make_bstr(text);
}

// Works as write_text does, for a Long: the old value is released before the kind changes.
void write_long(VARIANT* variable, long value) {
  if (!variable) return;
  VariantClear(variable);
  variable->vt = VT_I4;
  variable->lVal = static_cast<LONG>(value);
}

}  // namespace

// Builds a new context on each call, so a flag or folder changed between two script calls is seen
// by the second. The lambdas hold this host's pointer, so the returned object must not outlive the
// host; the callers here use it as a temporary within one statement.
inst_system CInstHost::system_methods() {
  inst_system_context context;
  // Passed as a function, so the folder is read when the system method asks for it; the flags
  // below are copied now.
  context.install_dir = [this] { return m_strInstallDir; };
  context.nt = m_bNT;
  context.scm = m_hSCM;
  context.corporate = current_run().corporate;
  context.invisible = current_run().invisible;
  // Boxes raised by system methods follow show_always, so a corporate run gets them in the error
  // list and not on screen.
  context.show_box = [this](const std::string& text) { show_always(text.c_str()); };
  return inst_system(std::move(context));
}

void CInstHost::DeletePath(LPCTSTR path) {
  system_methods().DeletePath(str(path));
}
BOOL CInstHost::IsFileExist(LPCTSTR path) {
  return system_methods().IsFileExist(str(path));
}
// By the Automation rules the returned BSTR belongs to the caller, who frees it; this holds for
// the other text results too.
BSTR CInstHost::GetDirectory(LPCTSTR path) {
  return make_bstr(system_methods().GetDirectory(str(path)));
}
BSTR CInstHost::GetFileNameFromPath(LPCTSTR path) {
  return make_bstr(system_methods().GetFileNameFromPath(str(path)));
}
BSTR CInstHost::PathTrimExtension(LPCTSTR path) {
  return make_bstr(system_methods().PathTrimExtension(str(path)));
}
BSTR CInstHost::StringMakeLower(LPCTSTR text) {
  return make_bstr(system_methods().StringMakeLower(str(text)));
}
BSTR CInstHost::GetShortPath(LPCTSTR path) {
  return make_bstr(system_methods().GetShortPath(str(path)));
}
BSTR CInstHost::GetFileVersion(LPCTSTR path) {
  return make_bstr(system_methods().GetFileVersion(str(path)));
}
BSTR CInstHost::GetFilePath(LPCTSTR text) {
  return make_bstr(system_methods().GetFilePath(str(text)));
}
void CInstHost::TextFileAppend(LPCTSTR path, LPCTSTR text) {
  system_methods().TextFileAppend(str(path), str(text));
}

long CInstHost::GetProfileInt(LPCTSTR file, LPCTSTR section, LPCTSTR key, long default_value) {
  // A Windows long has 32 bits, so the cast to int32_t changes no value.
  return system_methods().GetProfileInt(str(file), str(section), str(key),
                                        static_cast<int32_t>(default_value));
}
BSTR CInstHost::GetProfileString(LPCTSTR file, LPCTSTR section, LPCTSTR key,
                                 LPCTSTR default_value) {
  // A null default reaches the system method as an empty string, so a script cannot tell it apart
  // from passing "".
  return make_bstr(
      system_methods().GetProfileString(str(file), str(section), str(key), str(default_value)));
}
void CInstHost::WriteProfileInt(LPCTSTR file, LPCTSTR section, LPCTSTR key, long value) {
  system_methods().WriteProfileInt(str(file), str(section), str(key), static_cast<int32_t>(value));
}
void CInstHost::WriteProfileString(LPCTSTR file, LPCTSTR section, LPCTSTR key, LPCTSTR value) {
  // A null value arrives as "", unlike the Win32 profile call, where null asks for the key to be
  // deleted.
  system_methods().WriteProfileString(str(file), str(section), str(key), str(value));
}
void CInstHost::DeleteProfileSection(LPCTSTR file, LPCTSTR section) {
  system_methods().DeleteProfileSection(str(file), str(section));
}

BOOL CInstHost::RegKeyExist(LPCTSTR key) {
  return system_methods().RegKeyExist(str(key));
}
long CInstHost::RegGetValueDWord(LPCTSTR key, LPCTSTR name) {
  return system_methods().RegGetValueDWord(str(key), str(name));
}
BSTR CInstHost::RegGetValueString(LPCTSTR key, LPCTSTR name) {
  return make_bstr(system_methods().RegGetValueString(str(key), str(name)));
}
BOOL CInstHost::RegSetValueDWord(LPCTSTR key, LPCTSTR name, long value) {
  return system_methods().RegSetValueDWord(str(key), str(name), static_cast<int32_t>(value));
}
BOOL CInstHost::RegSetValueString(LPCTSTR key, LPCTSTR name, LPCTSTR value) {
  return system_methods().RegSetValueString(str(key), str(name), str(value));
}
BOOL CInstHost::RegSetValueBin(LPCTSTR key, LPCTSTR name, LPCTSTR bytes) {
  // The bytes come as text and are passed on unparsed; this layer does not check their form.
  return system_methods().RegSetValueBin(str(key), str(name), str(bytes));
}
BOOL CInstHost::RegDeleteValue(LPCTSTR key, LPCTSTR name) {
  return system_methods().RegDeleteValue(str(key), str(name));
}
BOOL CInstHost::RegDeleteKey(LPCTSTR key) {
  return system_methods().RegDeleteKey(str(key));
}

BOOL CInstHost::RegEnumValues(LPCTSTR key, long index, VARIANT* name, VARIANT* type) {
  std::string value_name;
  int32_t value_type = 0;
  // Results land in locals first, so at FALSE the script's name and type variables keep their old
  // contents. A script that loops over index must test the return value, not the variables, to
  // find the end.
  if (!system_methods().RegEnumValues(str(key), static_cast<int32_t>(index), value_name,
                                      value_type))
    return FALSE;
  write_text(name, value_name);
  write_long(type, value_type);
  return TRUE;
}

BOOL CInstHost::RegEnumKeys(LPCTSTR key, long index, VARIANT* name) {
  std::string key_name;
  // As in RegEnumValues, the variable is written only on success. Deleting keys while counting
  // upward shifts the later ones down, so a script that deletes should go from the highest index
  // to 0 or ask for index 0 again.
  if (!system_methods().RegEnumKeys(str(key), static_cast<int32_t>(index), key_name)) return FALSE;
  write_text(name, key_name);
  return TRUE;
}

BOOL CInstHost::SysPktdrvInstall() {
  return system_methods().SysPktdrvInstall();
}
BOOL CInstHost::SysPktdrvUninstall() {
  return system_methods().SysPktdrvUninstall();
}
BOOL CInstHost::SysPktdrvPluginInstall(LPCTSTR file_name) {
  return system_methods().SysPktdrvPluginInstall(str(file_name));
}
BOOL CInstHost::SysPktdrvPluginUninstall(LPCTSTR service_name) {
  return system_methods().SysPktdrvPluginUninstall(str(service_name));
}
BOOL CInstHost::SysTarnelInstall() {
  return system_methods().SysTarnelInstall();
}
BOOL CInstHost::SysTarnelUninstall() {
  return system_methods().SysTarnelUninstall();
}
BOOL CInstHost::OleRegister(LPCTSTR path) {
  return system_methods().OleRegister(str(path));
}
BOOL CInstHost::OleUnRegister(LPCTSTR path) {
  return system_methods().OleUnRegister(str(path));
}
long CInstHost::CallDllFunction(LPCTSTR path, LPCTSTR function) {
  return system_methods().CallDllFunction(str(path), str(function));
}

BOOL CInstHost::ShellExecute(LPCTSTR command_line) {
  return system_methods().ShellExecute(str(command_line));
}
BOOL CInstHost::ShellCreateIcon(LPCTSTR target, LPCTSTR group, LPCTSTR name, LPCTSTR fourth,
                                long fifth) {
  return system_methods().ShellCreateIcon(str(target), str(group), str(name), str(fourth),
                                          static_cast<int32_t>(fifth));
}
BSTR CInstHost::ShellStartMenuFolder() {
  return make_bstr(system_methods().ShellStartMenuFolder());
}
BSTR CInstHost::ShellStartMenuFolderForUser() {
  return make_bstr(system_methods().ShellStartMenuFolderForUser());
}
long CInstHost::GetWindowsVersion() {
  return system_methods().GetWindowsVersion();
}
