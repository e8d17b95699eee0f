// The host's site names in the order first seen, walked by positions.
#include "site_names.h"

#include <windows.h>

void site_name_list::add(const std::string& name) {
  if (name.empty()) return;
  for (const std::string& known : names)
    if (_stricmp(known.c_str(), name.c_str()) == 0) return;
  names.push_back(name);
}

void* site_name_list::first() {
  // A position is the element's own address, which push_back on a deque leaves valid.
  return names.empty() ? nullptr : &names.front();
}

void* site_name_list::next(void* position) {
  // Written as i + 1 because size() - 1 would wrap on an empty list.
  for (size_t i = 0; i + 1 < names.size(); ++i)
    if (&names[i] == position) return &names[i + 1];
  return nullptr;
}

const char* site_name_list::text(void* position) {
  // The position is compared but not dereferenced, so null or an unknown one yields null.
  for (const std::string& name : names)
    if (&name == position) return name.c_str();
  return nullptr;
}
