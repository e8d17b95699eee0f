// CoInitialize(Ex)/CoUninitialize and OleInitialize/OleUninitialize: counted
// per thread; a thread keeps the threading model it first asked for.
#include <atomic>

#include "com/apartment.h"
#include "win/com.h"

namespace {

// OleInitialize raises both counts, so count covers the OLE calls too. The model has meaning only
// while count is above zero.
struct thread_com {
  int count = 0;
  DWORD model = COINIT_APARTMENTTHREADED;
  int ole_count = 0;
};

thread_local thread_com this_thread;
// Counts threads, not calls: a thread adds one on its first initialisation and takes it back on
// its last uninitialisation.
std::atomic<int> initialized_threads{0};

}  // namespace

namespace hb::com {
bool initialized_anywhere() { return initialized_threads.load() > 0; }
bool ole_initialized_here() { return this_thread.ole_count > 0; }
}  // namespace hb::com

HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
  DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
  if (this_thread.count > 0) {
    // A refused call leaves the count as it was, so it must not be paired with a CoUninitialize.
    if (model != this_thread.model) return RPC_E_CHANGED_MODE;
    ++this_thread.count;
    // S_FALSE is still a success and needs its own CoUninitialize.
    return S_FALSE;
  }
  this_thread.count = 1;
  this_thread.model = model;
  ++initialized_threads;
  return S_OK;
}

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize(void) {
  if (this_thread.count == 0) return;
  if (--this_thread.count > 0) return;
  // The atomic decrement lets just the thread that brings the total to zero free the servers.
  if (--initialized_threads == 0) hb::com::free_unused_servers();
}

HRESULT OleInitialize(LPVOID pvReserved) {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) return hr;
  ++this_thread.ole_count;
  return hr;
}

void OleUninitialize(void) {
  // Without this check, a surplus call would use up a count that belongs to a plain CoInitialize.
  if (this_thread.ole_count == 0) return;
  --this_thread.ole_count;
  CoUninitialize();
}
