// The process's handle table of reference-counted kernel objects.
#include "core/handles.h"

#include <mutex>
#include <vector>

namespace hb {
namespace {

// Handle values are multiples of 4 from 0x100, as on the platform, so that
// they never meet NULL or the pseudo handles (-1, -2).
constexpr uintptr_t kFirst = 0x100;
constexpr size_t kMaxHandles = 1 << 20;

struct table {
  std::mutex lock;
  std::vector<std::shared_ptr<kobject>> slots;
  std::vector<size_t> free_list;
};

table& handles() {
  static table* t = new table;  // outlives every static destructor
  return *t;
}

bool index_of(HANDLE h, size_t& index) {
  auto v = reinterpret_cast<uintptr_t>(h);
  if (v < kFirst || (v & 3) != 0) return false;
  index = (v - kFirst) / 4;
  return true;
}

}  // namespace

HANDLE handle_add(std::shared_ptr<kobject> obj) {
  auto& t = handles();
  std::lock_guard<std::mutex> g(t.lock);
  size_t index;
  if (!t.free_list.empty()) {
    index = t.free_list.back();
    t.free_list.pop_back();
    t.slots[index] = std::move(obj);
  } else {
    if (t.slots.size() >= kMaxHandles) return nullptr;
    index = t.slots.size();
    t.slots.push_back(std::move(obj));
  }
  return reinterpret_cast<HANDLE>(kFirst + index * 4);
}

std::shared_ptr<kobject> handle_get(HANDLE h) {
  size_t index;
  if (!index_of(h, index)) return nullptr;
  auto& t = handles();
  std::lock_guard<std::mutex> g(t.lock);
  if (index >= t.slots.size()) return nullptr;
  return t.slots[index];
}

bool handle_remove(HANDLE h) {
  size_t index;
  if (!index_of(h, index)) return false;
  std::shared_ptr<kobject> dropped;  // destroyed outside the table's lock
  auto& t = handles();
  std::lock_guard<std::mutex> g(t.lock);
  if (index >= t.slots.size() || !t.slots[index]) return false;
  dropped = std::move(t.slots[index]);
  t.free_list.push_back(index);
  return true;
}

}  // namespace hb

using namespace hb;

BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (hObject == current_process_pseudo() || hObject == current_thread_pseudo()) return TRUE;
  if (!handle_remove(hObject)) return fail(ERROR_INVALID_HANDLE, FALSE);
  return TRUE;
}

// Within this process only: another process's handle table is not ours.
BOOL WINAPI DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                            LPHANDLE lpTargetHandle, DWORD, BOOL, DWORD dwOptions) {
  auto is_self = [](HANDLE p) {
    if (p == current_process_pseudo()) return true;
    return false;
  };
  if (!is_self(hSourceProcessHandle) || !is_self(hTargetProcessHandle))
    return fail(ERROR_ACCESS_DENIED, FALSE);
  auto obj = handle_get(hSourceHandle);
  if (!obj) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (dwOptions & DUPLICATE_CLOSE_SOURCE) handle_remove(hSourceHandle);
  if (!lpTargetHandle) return TRUE;
  HANDLE h = handle_add(std::move(obj));
  if (!h) return fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
  *lpTargetHandle = h;
  return TRUE;
}
