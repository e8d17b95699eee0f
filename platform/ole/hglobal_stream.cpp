// Streams over a global memory block (CreateStreamOnHGlobal): the block is
// the stream's bytes and its size the stream's size; clones share block and
// size with their own position, and the block is freed with the last of them
// when the stream was made to delete it.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "ole/com_object.h"

namespace hb::ole {
namespace {

// Implements IStream on a movable memory block. Each stream object holds only its own position and
// a shared pointer to the block, so clones see each other's writes and size changes at once.
// Reads, writes, seeks and resizes run under the block's mutex, which also covers the position.
// The handle can change on a resize, so it is kept in the shared block and locked anew for each
// transfer. Creation wraps the caller's handle or a new empty block, and the handle can be fetched
// back from the stream later.
struct shared_block {
  std::mutex mu;
  HGLOBAL handle = nullptr;
  bool delete_on_release = false;
  ~shared_block() {
    if (delete_on_release && handle) GlobalFree(handle);
  }
  // The size is asked of the memory manager each time instead of being stored, so there is no
  // second figure to keep in step after a resize.
  ULONGLONG size() const { return GlobalSize(handle); }
  // Grows or shrinks the block; a fixed block may move, so the handle is the
  // one GlobalReAlloc answers.
  bool resize(ULONGLONG bytes) {
    if (bytes == size()) return true;
    // SIZE_T is narrower than the 64-bit stream size on a 32-bit build, where the cast below would
    // otherwise cut the request short.
    if (bytes > SIZE_MAX) return false;
    HGLOBAL moved = GlobalReAlloc(handle, SIZE_T(bytes), GMEM_MOVEABLE | GMEM_ZEROINIT);
    // A failed reallocation leaves the old block valid, so the handle must stay as it was.
    if (!moved) return false;
    handle = moved;
    return true;
  }
};

class hglobal_stream final : public com_object<IStream> {
 public:
  explicit hglobal_stream(std::shared_ptr<shared_block> block, ULONGLONG at = 0)
      : block_(std::move(block)), at_(at) {}

  HGLOBAL handle() const { return block_->handle; }

  HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> guard(block_->mu);
    ULONGLONG size = block_->size();
    // With 10 bytes in the block, a read of 5 at position 8 gives 2, and a read at position 12
    // gives 0. The position test comes first because size - at_ is unsigned and would wrap. A
    // short read still answers S_OK, so callers must look at the count.
    ULONG n = at_ >= size ? 0 : ULONG(std::min<ULONGLONG>(cb, size - at_));
    if (n) {
      auto* bytes = static_cast<const char*>(GlobalLock(block_->handle));
      std::memcpy(pv, bytes + at_, n);
      GlobalUnlock(block_->handle);
      at_ += n;
    }
    if (pcbRead) *pcbRead = n;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv) return STG_E_INVALIDPOINTER;
    if (cb == 0) return S_OK;
    std::lock_guard<std::mutex> guard(block_->mu);
    // The block grows only when the write passes its end. Writing 4 bytes at position 12 of a
    // 10-byte block resizes it to 16, and the skipped bytes 10 and 11 read as zero because the
    // resize asks for zeroed memory.
    if (at_ + cb > block_->size() && !block_->resize(at_ + cb)) return STG_E_MEDIUMFULL;
    auto* bytes = static_cast<char*>(GlobalLock(block_->handle));
    std::memcpy(bytes + at_, pv, cb);
    GlobalUnlock(block_->handle);
    at_ += cb;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    std::lock_guard<std::mutex> guard(block_->mu);
    LONGLONG base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = LONGLONG(at_); break;
      case STREAM_SEEK_END: base = LONGLONG(block_->size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    LONGLONG target = 0;
    // A target before the start or past the signed range is refused with the position unchanged:
    // from position 10, a move of -11 from the current place gives -1 and fails.
    if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0) return STG_E_INVALIDFUNCTION;
    at_ = ULONGLONG(target);  // beyond the end is allowed: a write there grows the stream
    if (position) position->QuadPart = at_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
    std::lock_guard<std::mutex> guard(block_->mu);
    // Sizes of 4 GiB and more are refused on every build. The positions of this stream and its
    // clones are not adjusted when the block shrinks, and a later read past the new end gives 0
    // bytes.
    if (size.HighPart != 0) return STG_E_MEDIUMFULL;
    return block_->resize(size.QuadPart) ? S_OK : STG_E_MEDIUMFULL;
  }

  HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override;

  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }

  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> guard(block_->mu);
    *stat = STATSTG{};  // a block has no name and no times
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = block_->size();
    stat->grfMode = STGM_READWRITE;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    // The lock keeps the copied position from changing under a concurrent read or seek. The clone
    // starts there and then moves on its own.
    std::lock_guard<std::mutex> guard(block_->mu);
    *out = new hglobal_stream(block_, at_);
    return S_OK;
  }

 private:
  bool answers(REFIID riid) const override { return riid == IID_IStream || riid == IID_ISequentialStream; }

  std::shared_ptr<shared_block> block_;
  ULONGLONG at_;
};

// Copies in chunks through the public Read, so this stream's position advances too. The mutex is
// not held across the loop: the target may be a clone sharing it, and its Write would then lock a
// mutex this thread already owns.
HRESULT hglobal_stream::CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read,
                               ULARGE_INTEGER* written) {
  if (read) read->QuadPart = 0;
  if (written) written->QuadPart = 0;
  if (!target) return STG_E_INVALIDPOINTER;
  char chunk[4096];
  ULONGLONG left = cb.QuadPart;
  while (left) {
    ULONG got = 0, put = 0;
    HRESULT hr = Read(chunk, ULONG(std::min<ULONGLONG>(left, sizeof chunk)), &got);
    // Zero bytes read means the end of this stream. Since hr is then S_OK, asking for more than is
    // left still succeeds, and the counts tell how much was copied.
    if (FAILED(hr) || got == 0) return hr;
    if (read) read->QuadPart += got;
    hr = target->Write(chunk, got, &put);
    if (written) written->QuadPart += put;
    if (FAILED(hr)) return hr;
    left -= got;
  }
  return S_OK;
}

}  // namespace
}  // namespace hb::ole

HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm) {
  if (!ppstm) return E_INVALIDARG;
  *ppstm = nullptr;
  auto block = std::make_shared<hb::ole::shared_block>();
  // A null handle means a new block of size 0, which the first write grows.
  block->handle = hGlobal ? hGlobal : GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD | GMEM_SHARE, 0);
  if (!block->handle) return E_OUTOFMEMORY;
  // The flag is set once for the block, so it holds for all clones, and the handle is freed only
  // when the last of them goes.
  block->delete_on_release = fDeleteOnRelease != FALSE;
  *ppstm = new hb::ole::hglobal_stream(std::move(block));
  return S_OK;
}

HRESULT WINAPI GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal) {
  if (!phglobal) return E_INVALIDARG;
  *phglobal = nullptr;
  // The cast recognises only this implementation's streams. A null pointer casts to null and is
  // refused in the same way.
  auto* stream = dynamic_cast<hb::ole::hglobal_stream*>(pstm);
  if (!stream) return E_INVALIDARG;  // not a stream over global memory
  *phglobal = stream->handle();
  return S_OK;
}
