// property_dlg's buttons (New, Remove, Default) and its Apply.
#include <cstring>

#include "attachguard_ids.h"
#include "file_protect.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/host_services.h"
#include "module_text.h"
#include "property_dlg.h"

namespace {

// Changes the page's rule list from its buttons and hands the result to the plug-in. New and
// Default add rules that the page's list then owns, while Remove and Default drop items and cached
// icons before the rules they point to. Each change ends by refreshing the selection and marking
// the page modified. Apply shares the page's rules with the plug-in's list by reference instead of
// copying them.
constexpr int kBothActions = 3;

// The configuration Default reads: the host's default one, else its
// current one, else the one it left with the plug-in.
rule_storage* default_configuration(CFileProtect& plugin) {
  rule_storage* found = nullptr;
  if (harbelt_core* host = plugin.pane.get_host()) {
    if (auto* service = static_cast<host_config_service*>(host->get_plugin(config_service_id, config_interface_id)))
      found = service->has_default_configuration() ? service->default_configuration() : service->configuration();
  }
  if (!found) found = static_cast<rule_storage*>(plugin.cfg_provider.get_config());
  return found;
}

}  // namespace

void property_dlg::on_new() {
  new_file_type_dlg dialog;
  if (dialog.run_modal(window) != IDOK) return;
  auto* rule = new rule_file;
  safe_mbsnbcpy(rule->file_type, dialog.file_type.c_str(), rule_file::file_type_size);
  safe_mbsnbcpy(rule->file_descr, dialog.description.c_str(), rule_file::file_descr_size);
  // The comparison ignores case, so "EXE" is refused when "exe" is listed. The refused rule was
  // never appended, so its only reference is released here.
  for (auto* n = rules->first; n; n = n->next)
    if (lstrcmpiA(n->data->file_type, rule->file_type) == 0) {
      const std::string text = module_text(IDS_TYPE_LISTED);
      const std::string title = module_text(IDS_TITLE);
      MessageBoxA(GetForegroundWindow(), text.c_str(), title.c_str(), MB_OK);
      rule->release();
      return;
    }
  rules->append(rule);
  const int count = static_cast<int>(SendMessageA(types.window, LVM_GETITEMCOUNT, 0, 0));
  const int index = add_item(rule, count);
  SetFocus(types.window);
  select(index);
  on_selection_changed();
  set_modified(true);
}

void property_dlg::on_remove() {
  int index = -1;
  rule_file* rule = selected_rule(&index);
  if (!rule) {
    show_description();
    return;
  }
  SendMessageA(types.window, LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
  // The icon entry goes while the rule still exists, so its address cannot yet belong to another
  // rule.
  if (auto found = icons.find(rule); found != icons.end()) {
    if (found->second) DestroyIcon(found->second);
    icons.erase(found);
  }
  for (auto* n = rules->first; n; n = n->next)
    if (n->data == rule) {
      // This gives up the reference the list held. The loop must stop after remove_node, because n
      // is no longer there to step from.
      rule->release();
      rules->remove_node(n);
      break;
    }
  const int count = static_cast<int>(SendMessageA(types.window, LVM_GETITEMCOUNT, 0, 0));
  // The selection stays at the same position, or moves to the new last item: with 3 left, index 1
  // stays 1 and index 3 becomes 2.
  if (count > 0) select(index < count ? index : count - 1);
  on_selection_changed();
  set_modified(true);
}

void property_dlg::on_default() {
  const std::string text = module_text(IDS_ASK_DEFAULT);
  const std::string title = module_text(IDS_TITLE);
  if (MessageBoxA(window, text.c_str(), title.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (rule_storage* configuration = default_configuration(plugin)) {
    // Read into a scratch object: the plug-in's own settings stay as they are.
    rule_storage_base scratch;
    scratch.load(configuration, nullptr);
    // The items and the icon cache both refer to rules by address, so they are emptied before
    // release_rules.
    SendMessageA(types.window, LVM_DELETEALLITEMS, 0, 0);
    forget_icons();
    rules->release_rules();
    for (auto* n = scratch.rules->first; n; n = n->next) {
      auto* copy = new rule_file;
      copy->assign(n->data);
      rules->append(copy);
    }
  }
  // Runs even when no configuration was found: the present rules then stay and get both actions.
  // Other direction bits are kept.
  for (auto* n = rules->first; n; n = n->next) n->data->direction |= kBothActions;
  fill_list();
  if (rules->first) select(0);
  on_selection_changed();
  set_modified(true);
}

void property_dlg::on_apply() {
  rule_list* mine = plugin.settings.rules;
  mine->release_rules();
  for (auto* n = rules->first; n; n = n->next) {
    // The plug-in's list needs a reference of its own, since the page's destructor releases the
    // page's. On a second Apply the page's reference keeps the rules alive through release_rules
    // above.
    n->data->add_ref();
    mine->append(n->data);
  }
  page_impl::on_apply();
}
