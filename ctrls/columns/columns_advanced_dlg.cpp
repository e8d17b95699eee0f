// CColumnsAdvancedDlg: how the host's lists show names, ports and traffic,
// kept in the "Interface" section of its settings file.
#include <cstring>
#include <string>

#include "base/ini.h"
#include "columns/column_dialogs.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/util/host_runtime.h"
#include "res/resource_ids.h"

namespace {

// Shows three display choices held in the settings file and writes them back on OK. In the name
// and traffic groups the stored number is the position of the checked button in its array, so
// select_value and selected_value undo each other. The port choice is a boolean shown as a pair of
// buttons. Once the values are written, OnOK tells the host runtime, if there is one, that
// settings have changed.
constexpr char kSection[] = "Interface";
constexpr char kDnsNames[] = "ShowDnsNames";
constexpr char kPortAlias[] = "ShowPortAlias";
constexpr char kTraffic[] = "ShowTraffic";
constexpr int kSettingsChangedQuery = 23;
constexpr int kSettingsChangedNotice = 38;

// The order is part of the file format: IDC_RESOLVE_CACHED at position 1 is stored as 1, so a
// reordered array would give existing files another meaning.
constexpr int kDnsButtons[] = {IDC_RESOLVE_NEVER, IDC_RESOLVE_CACHED, IDC_RESOLVE_ALWAYS};
constexpr int kTrafficButtons[] = {IDC_TRAFFIC_AUTO, IDC_TRAFFIC_BYTES, IDC_TRAFFIC_KB, IDC_TRAFFIC_MB};

template <size_t N>
void select_value(CWnd& dialog, const int (&buttons)[N], int value) {
  // A stored value with no button, such as 7, leaves the whole group unchecked; selected_value
  // then returns -1 and OnOK does not touch that key.
  for (size_t i = 0; i < N; ++i)
    dialog.CheckDlgButton(buttons[i], static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
}

// The checked button's value, or -1 when none is checked.
template <size_t N>
int selected_value(CWnd& dialog, const int (&buttons)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (dialog.IsDlgButtonChecked(buttons[i]) == BST_CHECKED) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::string host_settings_file() {
  HMODULE host = GetModuleHandleA("harbelt.exe");
  if (!host) host = GetModuleHandleA("hb_log.exe");
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(host, path, sizeof path);
  // A length equal to the buffer size means a cut-off path, and 0 a failed call; both give an
  // empty folder. The result is then a bare file name, which the profile functions look for in the
  // Windows directory.
  std::string folder(path, length < sizeof path ? length : 0);
  const size_t slash = folder.find_last_of("/\\");
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  return folder + "harbelt.ini";
}

CColumnsAdvancedDlg::CColumnsAdvancedDlg(CWnd* parent)
    : CHelpDialog(IDD_COLUMNS_ADVANCED_DIALOG, parent), m_settingsFile(host_settings_file()) {}

BOOL CColumnsAdvancedDlg::OnInitDialog() {
  const BOOL result = CHelpDialog::OnInitDialog();
  const char* file = m_settingsFile.c_str();
  select_value(*this, kDnsButtons, static_cast<int>(GetPrivateProfileIntA(kSection, kDnsNames, 0, file)));
  const bool names = ini_read_bool(kSection, kPortAlias, false, file);
  CheckDlgButton(IDC_PORT_NUMBER, names ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(IDC_PORT_NAME, names ? BST_CHECKED : BST_UNCHECKED);
  select_value(*this, kTrafficButtons, static_cast<int>(GetPrivateProfileIntA(kSection, kTraffic, 0, file)));
  return result;
}

void CColumnsAdvancedDlg::OnOK() {
  const char* file = m_settingsFile.c_str();
  // A group left without a choice keeps what the file holds.
  if (const int dns = selected_value(*this, kDnsButtons); dns >= 0)
    WritePrivateProfileStringA(kSection, kDnsNames, std::to_string(dns).c_str(), file);
  if (IsDlgButtonChecked(IDC_PORT_NUMBER) == BST_CHECKED) ini_write_bool(kSection, kPortAlias, false, file);
  if (IsDlgButtonChecked(IDC_PORT_NAME) == BST_CHECKED) ini_write_bool(kSection, kPortAlias, true, file);
  if (const int traffic = selected_value(*this, kTrafficButtons); traffic >= 0)
    WritePrivateProfileStringA(kSection, kTraffic, std::to_string(traffic).c_str(), file);
  // Comes after the writes, so that a host reading its file in response finds the new values.
  if (engine_runtime* runtime = get_host_runtime()) {
    runtime->query(kSettingsChangedQuery, nullptr, 0, nullptr, 0);
    runtime->notify(plugin_command_set, kSettingsChangedNotice, nullptr, 0);
  }
  EndDialog(IDOK);
}
