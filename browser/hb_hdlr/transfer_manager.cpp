// The manager's process-wide values the transfer server sets, and its list
// of bars to update.
#include "transfer_manager.h"

#include <algorithm>

namespace {

int g_changed_index = -1;
HWND g_dialog_parent = nullptr;

}  // namespace

void transfer_manager::push_client_to_update(HWND window) {
  if (std::find(clients_to_update.begin(), clients_to_update.end(), window) != clients_to_update.end())
    return;
  if (clients_to_update.size() == clients_to_update.capacity())
    clients_to_update.reserve(clients_to_update.capacity() + 100);
  clients_to_update.push_back(window);
}

int changed_index() { return g_changed_index; }
void set_changed_index(int index) { g_changed_index = index; }
HWND dialog_parent() { return g_dialog_parent; }
void set_dialog_parent(HWND window) { g_dialog_parent = window; }
