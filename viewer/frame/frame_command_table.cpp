// The frame's command table in its fixed order: sixteen named at construction, eight added after.
#include "frame/frame_command_table.h"

#include "frame/main_frame.h"
#include "res/resource_ids.h"

namespace {

// Fills the frame's command table with pairs of id and name and hands execution back to the frame.
// The constructor adds kFirst and then kAdded, which fixes the order of the rows, and sets the
// program's own module as owner afterwards. A lookup by name yields an id, and on_command passes
// that id on to the frame.
struct named_command {
  int id;
  const char* name;
};

constexpr named_command kFirst[] = {
    {ID_VIEWER_EXIT, "viewer_exit"},
    {ID_VIEWER_ABOUT, "viewer_about"},
    {ID_CONTENT_HELP, "viewer_content_help"},
    {ID_ACTIVATE_TREE, "viewer_activate_tree"},
    {ID_ACTIVATE_FAVORITES, "viewer_activate_favorites"},
    {ID_LAYOUT, "viewer_layout"},
    {ID_FAVORITES_ADD_TO, "viewer_favorites_add_to"},
    {ID_FAVORITES_ORGANIZE, "viewer_favorites_organize"},
    {ID_FAVORITES_DELETE, "viewer_favorites_delete"},
    {ID_FAVORITES_RENAME, "viewer_favorites_rename"},
    {ID_BACK, "viewer_back"},
    {ID_FORWARD, "viewer_forward"},
    {ID_UP_LEVEL, "viewer_up_level"},
    {ID_SHOW_CONSOLE, "viewer_show_console"},
    {ID_EXPAND_ALL, "viewer_expand_all"},
    {ID_COLLAPSE_ALL, "viewer_collapse_all"},
};

// The cleaner options carry the repair command's name, so a lookup by that
// name finds the repair command.
constexpr named_command kAdded[] = {
    {ID_EXPORT, "viewer_export"},
    {ID_LIVE_LOG, "viewer_live_log"},
    {ID_REPAIR_DB, "viewer_repair_db"},
    {ID_CLEANER_OPTIONS, "viewer_repair_db"},
    {ID_RUN_HARBELT, "viewer_run_harbelt"},
    {ID_CONTEXT_HELP, "viewer_context_help"},
    {ID_FILTER_RESET, "viewer_filter_reset"},
    {ID_EDIT_TREE_ITEM, "viewer_edit_tree_item"},
};

}  // namespace

// The frame is held by reference, so the table must not be used once the frame is gone.
frame_command_table::frame_command_table(main_frame& frame) : frame_(frame) {
  for (const named_command& command : kFirst) add_command(command.id, command.name, -1, -1);
  for (const named_command& command : kAdded) add_command(command.id, command.name, -1, -1);
  set_owner(GetModuleHandleA(nullptr));
}

// An execute of 0 asks for the state without acting. The frame answers 0 for an unknown or
// unavailable command, and its answer goes back unchanged.
int frame_command_table::on_command(int id, int execute) {
  return frame_.on_command(id, execute);
}
