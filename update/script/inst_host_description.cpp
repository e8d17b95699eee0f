// The scripts' view of the update description: applications, components
// and the selection the update works on.
#include <string>

#include "update/core/error_list.h"
#include "update/parser/global_parser.h"
#include "update/script/inst_host.h"
#include "update/script/script_positions.h"
#include "update/script/script_texts.h"
#include "update/settings/run_state.h"

namespace {

// Answers a script's questions about the parsed update description and lets it change what the
// update will work on. Lists are walked by numeric positions that encode indexes, and a position
// is checked against the current list before an element is touched. The other lookups go by exec
// or archive name and read or set flags on the found object itself, so a change lands in the
// global description, where update_application later reads to_update. Names that match nothing
// give FALSE or an empty string.
CUpdateParser& description() { return global_parser(); }

::update_application* app_of(LPCTSTR exec) {
  // A null exec skips the lookup and counts as not found, so callers need just one test.
  return exec ? description().find_application_by_exec(exec) : nullptr;
}
update_component* comp_of(LPCTSTR archive) {
  return archive ? description().find_component_by_archive(archive) : nullptr;
}
// The reports print names through %s, which must not receive a null pointer.
const char* text_or_empty(LPCTSTR text) { return text ? text : ""; }

}  // namespace

// An empty list gives 0, because index 0 is not below a count of 0; otherwise the first position
// is 1.
long CInstHost::GetFirstAppPosition() { return app_position(0, description().applications.size()); }

BSTR CInstHost::GetNextApp(VARIANT* position) {
  const auto& apps = description().applications;
  size_t index = 0;
  // A script must stop at position 0: calling once more lands here and leaves a critical error,
  // which ends execute_scripts.
  if (!app_index_of(read_position(position), apps.size(), &index)) {
    report_critical("Invalid position: CInstHost::GetNextApp");
    return make_bstr("");
  }
  // With two applications, position 1 returns the first and writes 2; position 2 returns the
  // second and writes 0, which ends the loop.
  write_position(position, app_position(index + 1, apps.size()));
  return make_bstr(apps[index]->exec);
}

long CInstHost::GetFirstCompPosition(long app_pos) {
  const auto& apps = description().applications;
  size_t index = 0;
  // A bad application position and an application without components both give 0, with no report.
  if (!app_index_of(app_pos, apps.size(), &index) || apps[index]->components.empty()) return 0;
  return comp_position(index, 0);
}

BSTR CInstHost::GetNextComp(long, VARIANT* position) {
  const auto& apps = description().applications;
  size_t app = 0, entry = 0;
  // The position itself carries the application, so the first parameter is ignored. comp_index_of
  // knows no list sizes, hence both bounds are tested here, app first because the entry test
  // indexes apps with it.
  if (!comp_index_of(read_position(position), &app, &entry) || app >= apps.size() ||
      entry >= apps[app]->components.size()) {
    report_critical("Invalid position: CInstHost::GetNextComp");
    return make_bstr("");
  }
  const auto& list = apps[app]->components;
  // For the first application with two components the positions run 65537, 65538, 0.
  write_position(position, entry + 1 < list.size() ? comp_position(app, entry + 1) : 0);
  return make_bstr(list[entry]->archive_name);
}

BOOL CInstHost::IsApplicationInstalled(LPCTSTR exec) {
  if (app_of(exec)) return TRUE;
  report_critical("Application %s not found (CInstHost::IsApplicationInstalled)", text_or_empty(exec));
  return FALSE;
}

BSTR CInstHost::GetAppInstallDir(LPCTSTR exec) {
  if (::update_application* app = app_of(exec)) return make_bstr(app->folder);
  report_critical("Application %s not found (CInstHost::GetAppInstallDir)", text_or_empty(exec));
  return make_bstr("");
}

BOOL CInstHost::GetAppUpdate(LPCTSTR exec) {
  if (::update_application* app = app_of(exec)) return app->to_update;
  report_critical("[get_app_update]Application %s not found", text_or_empty(exec));
  return FALSE;
}

BOOL CInstHost::SetAppSelected(LPCTSTR exec, BOOL selected) {
  ::update_application* app = app_of(exec);
  if (!app) {
    report("[set_app_selected] app not registred (%s)", text_or_empty(exec));
    return FALSE;
  }
  // Only selecting needs a found application; clearing the flag is accepted either way.
  if (selected && !app->found) {
    report_critical("[set_app_selected] app not found(%s), selected=1", text_or_empty(exec));
    return FALSE;
  }
  // Scripts may pass 1 or -1 for true; the comparison stores a plain truth value.
  app->to_update = selected != FALSE;
  return TRUE;
}

BSTR CInstHost::GetSingleAppForUpdate() { return make_bstr(current_run().app_to_update); }

// Tells whether the description knows the archive, whatever its to_download flag says;
// IsComponentSelected reads the flag.
BOOL CInstHost::IsArchiveSelected(LPCTSTR archive) { return comp_of(archive) != nullptr; }

BOOL CInstHost::GetGroupSelected(LPCTSTR archive) {
  if (update_component* comp = comp_of(archive)) return comp->to_download;
  CString text;
  text.Format("GetGroupSelected failed\nGroup %s not found", text_or_empty(archive));
  // Unlike the other lookups, this failure goes through show_always, so a run that is not
  // corporate waits on a box.
  show_always(text);
  return FALSE;
}

BOOL CInstHost::IsComponentSelected(LPCTSTR archive) {
  if (update_component* comp = comp_of(archive)) return comp->to_download;
  report_critical("Component %s not found (CInstHost::IsComponentSelected)", text_or_empty(archive));
  return FALSE;
}

void CInstHost::SetComponentSelected(LPCTSTR archive, BOOL selected) {
  update_component* comp = comp_of(archive);
  if (!comp) {
    report_critical("Component %s not found (CInstHost::IsComponentSelected)", text_or_empty(archive));
    return;
  }
  comp->to_download = selected != FALSE;
  // Selecting pulls in what the component needs; clearing leaves those alone.
  if (selected)
    for (update_component* required : comp->required) required->to_download = true;
}

BOOL CInstHost::IsComponentHidden(LPCTSTR archive) {
  if (update_component* comp = comp_of(archive)) return comp->hidden;
  report_critical("Component %s not found (CInstHost::IsComponentSelected)", text_or_empty(archive));
  return FALSE;
}

void CInstHost::SetComponentHidden(LPCTSTR archive, BOOL hidden) {
  if (update_component* comp = comp_of(archive)) {
    comp->hidden = hidden != FALSE;
    return;
  }
  report_critical("Component %s not found (CInstHost::IsComponentSelected)", text_or_empty(archive));
}

long CInstHost::UpdateCode() { return current_run().mode; }
