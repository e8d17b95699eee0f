// Global memory blocks. A fixed block's handle is its address; a moveable
// block's handle is a record whose first field is the block's address (as
// on the platform), with its size and lock count.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/last_error.h"
#include "win/global.h"

namespace {

struct block {
  void* data = nullptr;  // first: the handle points at the address
  SIZE_T size = 0;
  bool moveable = false;
  LONG locks = 0;
};

struct table {
  std::mutex mu;
  std::unordered_map<void*, std::unique_ptr<block>> blocks;  // by handle
};

table& the_table() {
  static table* t = new table;
  return *t;
}

// Caller holds the table's lock.
block* find(HGLOBAL h) {
  auto& blocks = the_table().blocks;
  auto it = blocks.find(h);
  if (it == blocks.end()) {
    hb::set_last_error(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

void* allocate(SIZE_T bytes, bool zero) { return zero ? std::calloc(1, bytes) : std::malloc(bytes); }

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  auto b = std::make_unique<block>();
  b->moveable = (uFlags & GMEM_MOVEABLE) != 0;
  b->size = dwBytes;
  // A moveable block of no bytes has no address yet; a fixed one needs an
  // address of its own to be its handle.
  if (dwBytes || !b->moveable) {
    b->data = allocate(dwBytes ? dwBytes : 1, uFlags & GMEM_ZEROINIT);
    if (!b->data) {
      hb::set_last_error(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  HGLOBAL handle = b->moveable ? static_cast<HGLOBAL>(b.get()) : static_cast<HGLOBAL>(b->data);
  std::lock_guard<std::mutex> guard(the_table().mu);
  the_table().blocks.emplace(handle, std::move(b));
  return handle;
}

LPVOID GlobalLock(HGLOBAL hMem) {
  std::lock_guard<std::mutex> guard(the_table().mu);
  block* b = find(hMem);
  if (!b) return nullptr;
  if (!b->moveable) return b->data;
  if (!b->data) {
    hb::set_last_error(ERROR_DISCARDED);
    return nullptr;
  }
  ++b->locks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  std::lock_guard<std::mutex> guard(the_table().mu);
  block* b = find(hMem);
  if (!b) return FALSE;
  if (!b->moveable) return TRUE;
  if (b->locks == 0) {
    hb::set_last_error(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--b->locks > 0) return TRUE;
  hb::set_last_error(NO_ERROR);
  return FALSE;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
  std::lock_guard<std::mutex> guard(the_table().mu);
  block* b = find(hMem);
  return b ? b->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  if (!hMem) return nullptr;
  std::unique_ptr<block> gone;
  {
    std::lock_guard<std::mutex> guard(the_table().mu);
    auto& blocks = the_table().blocks;
    auto it = blocks.find(hMem);
    if (it == blocks.end()) {
      hb::set_last_error(ERROR_INVALID_HANDLE);
      return hMem;
    }
    gone = std::move(it->second);
    blocks.erase(it);
  }
  std::free(gone->data);
  return nullptr;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  std::lock_guard<std::mutex> guard(the_table().mu);
  block* b = find(hMem);
  if (!b) return nullptr;
  if (uFlags & GMEM_MODIFY) return hMem;  // only the flags change; there are none to keep
  if (b->moveable && dwBytes == 0) {  // discarded: the handle stays, the bytes go
    std::free(b->data);
    b->data = nullptr;
    b->size = 0;
    return hMem;
  }
  if (b->data && dwBytes <= b->size) {  // shrinks where it is
    b->size = dwBytes;
    return hMem;
  }
  // A fixed block is its own handle: it moves only when the caller allows it.
  if (!b->moveable && !(uFlags & GMEM_MOVEABLE)) {
    hb::set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* data = std::realloc(b->data, dwBytes);
  if (!data) {
    hb::set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (uFlags & GMEM_ZEROINIT) std::memset(static_cast<char*>(data) + b->size, 0, dwBytes - b->size);
  b->data = data;
  b->size = dwBytes;
  if (b->moveable) return hMem;
  auto& blocks = the_table().blocks;
  auto node = blocks.extract(hMem);
  node.key() = data;
  blocks.insert(std::move(node));
  return data;
}
