// The transfer server's list of connected bars.
#include "client_list.h"

#include <algorithm>

bool client_list::add_client(HWND window) {
  if (!window || !IsWindow(window)) return false;
  // The first add finds 0 of 0 used and reserves 100. Later, a full 100 with 30 dead entries
  // shrinks to 70 and needs no growth.
  if (entries_.size() == entries_.capacity()) {
    compact();
    if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.capacity() + growth_step);
  }
  entries_.push_back(window);
  return true;
}

bool client_list::remove_client(HWND window) {
  if (!window) return false;
  auto found = std::find(entries_.rbegin(), entries_.rend(), window);
  if (found == entries_.rend()) return false;
  *found = nullptr;
  return true;
}

bool client_list::has_clients() const {
  return std::any_of(entries_.begin(), entries_.end(), [](HWND w) { return w != nullptr; });
}

bool client_list::is_client(HWND window) const {
  // The null test keeps NULL from matching an entry that a disconnect cleared.
  return window && std::find(entries_.begin(), entries_.end(), window) != entries_.end();
}

void client_list::compact() {
  // Survivors keep their order but move down; the capacity stays.
  std::erase_if(entries_, [](HWND w) { return !w || !IsWindow(w); });
}
