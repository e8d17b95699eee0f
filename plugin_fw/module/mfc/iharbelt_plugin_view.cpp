// _IHarbeltPlugin's node view: get_window and the view part that forwards
// to the object the plug-in answers for the window provider.
#include "plugin_fw/module/mfc/iharbelt_plugin.h"

harbelt_plugin_window* _IHarbeltPlugin::get_window(plugin_node node) {
  if (node != kNode) return nullptr;
  view = static_cast<plugin_view_object*>(get_local_interface(IID_plugin_window_provider));
  // Handed out also without a view object: its slots then answer nothing.
  return static_cast<harbelt_plugin_list*>(this);
}

BOOL _IHarbeltPlugin::create_window(plugin_window_create_info* info, HWND* out) {
  return view ? view->create_window(info, out) : FALSE;
}

int _IHarbeltPlugin::get_view_value(int value) {
  if (!view) return 0;
  view->exchange_value(&value);
  return value;
}

int _IHarbeltPlugin::query_view_value(int value) {
  return view ? view->exchange_value(&value) : 0;
}

void _IHarbeltPlugin::notify_view(intptr_t argument) {
  if (!view) return;
  AFX_MANAGE_STATE(module_state);
  view->on_view(argument);
}

intptr_t _IHarbeltPlugin::forward_view(intptr_t first, intptr_t second) {
  return view ? view->forward(first, second) : 0;
}

void _IHarbeltPlugin::set_view_flag(int on) {
  if (!view) return;
  AFX_MANAGE_STATE(module_state);
  view->set_flag(on ? 1 : 0);
}
