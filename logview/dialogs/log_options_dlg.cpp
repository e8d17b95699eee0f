// The "Customize" dialog: host and port forms, the application column, the
// traffic unit and the grid lines, with the defaults one click away.
#include "dialogs/log_options_dlg.h"

#include <cstring>

#include "base/ini.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

// Carries the keys of one INI section into check boxes and radio buttons and back again. Opening
// reads the keys into the controls, the defaults button changes the controls alone, and on_ok
// writes the controls' state to the file. Until OK, every click therefore lives only in the
// dialog, and Cancel has nothing to undo.
constexpr int kHostName = 1036, kHostNumber = 1035, kPortName = 1038, kPortNumber = 1037;
constexpr int kShowIcon = 1053, kShowPath = 1054, kGridLines = 1046, kDefaults = 1055;
constexpr int kAuto = 1047, kBytes = 1050, kKBytes = 1051, kMBytes = 1052;

struct unit_button {
  int id;
  const char* word;
};
// In the order OK prefers them when more than one is checked.
constexpr unit_button kUnits[] = {{kAuto, "auto"}, {kBytes, "byte"}, {kKBytes, "kbyte"}, {kMBytes, "mbyte"}};

constexpr char kSection[] = "Settings";

// An empty value or any other word reads as true.
bool setting(const char* key) {
  // Without a path to the file each setting reads as true, just as a missing key does.
  const char* file = get_log_ini_path();
  return file ? ini_read_bool(kSection, key, true, file) : true;
}

void check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

}  // namespace

log_options_dlg::log_options_dlg() : dlg_impl(IDD_LOG_OPTIONS) {}

LRESULT log_options_dlg::on_help(HELPINFO* info) { return show_dialog_help(window, info); }

LRESULT log_options_dlg::on_init_dialog() {
  run_opening_steps();
  const bool resolve = setting("ResolveIP"), aliases = setting("ShowPortAliase");
  // One boolean drives both radios of a pair, so exactly one of them starts checked.
  check(window, kHostName, resolve);
  check(window, kHostNumber, !resolve);
  check(window, kPortName, aliases);
  check(window, kPortNumber, !aliases);
  check(window, kShowIcon, setting("ShowIconForFile"));
  // The box shows the negated key and on_ok negates it again; with only one of the two, each OK
  // would flip the setting.
  check(window, kShowPath, !setting("ShowShortFileName"));
  check(window, kGridLines, setting("GridLines"));
  char unit[64] = {};
  if (const char* file = get_log_ini_path()) GetPrivateProfileStringA(kSection, "SizeUnit", "auto", unit, sizeof unit, file);
  // The words are compared exactly; anything else is "auto".
  int chosen = kAuto;
  // A stored "KBYTE" matches no word, so "auto" is checked and OK then writes "auto".
  for (const unit_button& u : kUnits)
    if (std::strcmp(unit, u.word) == 0) chosen = u.id;
  for (const unit_button& u : kUnits) check(window, u.id, u.id == chosen);
  return 1;
}

void log_options_dlg::restore_defaults() {
  // The other half of each group is cleared below by hand, because CheckDlgButton doesn't touch
  // the neighbours of a radio button.
  for (int id : {kGridLines, kHostName, kPortName, kShowIcon, kAuto}) check(window, id, true);
  for (int id : {kHostNumber, kPortNumber, kShowPath, kBytes, kKBytes, kMBytes}) check(window, id, false);
}

LRESULT log_options_dlg::on_command(WPARAM wparam) {
  if (LOWORD(wparam) == kDefaults && HIWORD(wparam) == BN_CLICKED) {
    restore_defaults();
    return 0;
  }
  return dlg_impl::on_command(wparam);
}

void log_options_dlg::on_ok() {
  if (const char* file = get_log_ini_path()) {
    ini_write_bool(kSection, "GridLines", checked(window, kGridLines), file);
    // Only the first radio of each pair is asked; the other one counts as its opposite.
    ini_write_bool(kSection, "ResolveIP", checked(window, kHostName), file);
    ini_write_bool(kSection, "ShowPortAliase", checked(window, kPortName), file);
    ini_write_bool(kSection, "ShowIconForFile", checked(window, kShowIcon), file);
    ini_write_bool(kSection, "ShowShortFileName", !checked(window, kShowPath), file);
    // With no unit checked, the stored word stays as it is.
    for (const unit_button& u : kUnits)
      if (checked(window, u.id)) {
        WritePrivateProfileStringA(kSection, "SizeUnit", u.word, file);
        break;
      }
  }
  // The dialog closes even when there was no file to write to.
  end_dialog(IDOK);
}
