// The window procedure thunks of win_impl: small code slots, each jumping to
// the common entry with its object in place of the window.
#include "window_thunk.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "ui/win_impl.h"

#if !defined(__x86_64__)
#error "window thunks are written for x86-64"
#endif

namespace {

// Code and data slots are 16 bytes each; data slot i lies one page after code
// slot i: the object's address, then the address of the common entry.
constexpr size_t kSlotSize = 16;

struct data_slot {
  void* object;
  void* entry;
};

class thunk_pool {
 public:
  static thunk_pool& get() {
    static thunk_pool pool;
    return pool;
  }

  // The code address of a free slot whose data names the object; null when
  // no page can be mapped.
  void* take(void* object, void* entry) {
    std::lock_guard lock(mutex_);
    if (free_.empty() && !add_page()) return nullptr;
    auto* code = static_cast<unsigned char*>(free_.back());
    free_.pop_back();
    auto* data = reinterpret_cast<data_slot*>(code + page_);
    data->object = object;
    data->entry = entry;
    return code;
  }

  void give_back(void* code) {
    std::lock_guard lock(mutex_);
    auto* data = reinterpret_cast<data_slot*>(static_cast<unsigned char*>(code) + page_);
    data->object = nullptr;
    data->entry = nullptr;
    free_.push_back(code);
  }

 private:
  thunk_pool() : page_(page_size()) {}

  static size_t page_size() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize;
  }

  // Allocates a code page and its data page; the code is written while the
  // page is writable, then the page becomes read-and-execute for good.
  bool add_page() {
    void* block = VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!block) return false;
    auto* code = static_cast<unsigned char*>(block);
    std::memset(code, 0xCC, page_);  // int3 between slots
    for (size_t offset = 0; offset + kSlotSize <= page_; offset += kSlotSize) {
      unsigned char* slot = code + offset;
      // mov rdi, [rip + disp32]: the object over the first argument (the window).
      int32_t to_object = static_cast<int32_t>(page_ - 7);
      slot[0] = 0x48;
      slot[1] = 0x8B;
      slot[2] = 0x3D;
      std::memcpy(slot + 3, &to_object, 4);
      // jmp [rip + disp32]: on to the common entry.
      int32_t to_entry = static_cast<int32_t>(page_ + 8 - 13);
      slot[7] = 0xFF;
      slot[8] = 0x25;
      std::memcpy(slot + 9, &to_entry, 4);
    }
    DWORD old = 0;
    if (!VirtualProtect(code, page_, PAGE_EXECUTE_READ, &old)) {
      VirtualFree(block, 0, MEM_RELEASE);
      return false;
    }
    FlushInstructionCache(GetCurrentProcess(), code, page_);
    for (size_t offset = page_; offset >= kSlotSize; offset -= kSlotSize) free_.push_back(code + offset - kSlotSize);
    return true;
  }

  const size_t page_;
  std::mutex mutex_;
  std::vector<void*> free_;  // pages stay mapped for the process's life
};

}  // namespace

window_thunk::window_thunk(win_impl* object) {
  slot_ = thunk_pool::get().take(object, reinterpret_cast<void*>(&win_impl::common_entry));
  proc_ = reinterpret_cast<WNDPROC>(slot_);
}

window_thunk::~window_thunk() {
  if (slot_) thunk_pool::get().give_back(slot_);
}
