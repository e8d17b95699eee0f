// The special processes and their icons.
#include "caches/special_processes.h"

#include <cstring>

#include "interfaces/harbelt_ids.h"
#include "module/resource_ids.h"

namespace {

// Keeps a fixed table of processes recognised by identifier, together with their icons. Each walk
// stops at the entry whose name is null. Icons are null until loaded and again after freeing, so a
// found entry may have none.
special_process table[] = {
    {netbios_process_id, "NETBIOS", nullptr},
    {system_process_id, "SYSTEM", nullptr},
    {GUID{}, nullptr, nullptr},
};
// Runs parallel to table: entry i takes icon_ids[i], so both must grow in the same order.
constexpr int icon_ids[] = {IDI_NETBIOS, IDI_SYSTEM};

}  // namespace

const special_process* find_special_process(const GUID& id) {
  for (const special_process* p = table; p->name; ++p)
    if (std::memcmp(&p->id, &id, sizeof id) == 0) return p;
  return nullptr;
}

void load_special_process_icons(HINSTANCE instance) {
  // Destroys the icons of an earlier load, whose handles would otherwise be overwritten and lost.
  free_special_process_icons();
  for (int i = 0; table[i].name; ++i)
    table[i].icon = static_cast<HICON>(
        LoadImageA(instance, MAKEINTRESOURCEA(icon_ids[i]), IMAGE_ICON, 16, 16, 0));
}

void free_special_process_icons() {
  for (special_process* p = table; p->name; ++p) {
    if (p->icon) DestroyIcon(p->icon);
    p->icon = nullptr;
  }
}
