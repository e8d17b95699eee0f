// The notify window of the tests' fake host.
#include "fake_host.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include "hb_helper_waits.h"
#include "interfaces/window_names.h"

namespace enginetest {

namespace {

// Gives the fake host a real window that answers to the notify window's title, so messages sent
// there reach the host's deliver. One file-wide pointer links the window procedure to the host, so
// a second fake_host_window would take over the first one's messages. The two helpers stand apart
// from it: one copies an alert record into plain values, the other waits on a handle while this
// thread's messages are still dispatched.
fake_host* window_host = nullptr;

// Registered message numbers start at 0xC000. Lower numbers get the default handling, and so does
// a higher one that deliver refuses.
LRESULT CALLBACK notify_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (window_host && msg >= 0xC000 && window_host->deliver(msg)) return 0;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

shown_alert read_alert(const alert_record& record) {
  shown_alert out;
  out.size = record.size;
  out.mask = record.mask;
  out.title = record.title ? record.title : "";
  out.text = record.text ? record.text : "";
  out.id = record.id;
  out.context = record.context;
  out.flag = record.flag;
  ICONINFO info{};
  if (!record.icon || !GetIconInfo(record.icon, &info)) return out;
  BITMAP bitmap{};
  if (info.hbmColor && GetObjectA(info.hbmColor, sizeof bitmap, &bitmap)) {
    out.icon_width = bitmap.bmWidth;
    out.icon_height = bitmap.bmHeight;
    out.icon_bits = bitmap.bmBitsPixel;
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = bitmap.bmWidth;
    header.bmiHeader.biHeight = bitmap.bmHeight;
    header.bmiHeader.biPlanes = 1;
    // Asking for 32 bits whatever the icon's own depth gives four bytes a pixel and rows without
    // padding, so alpha sits at bytes 3, 7, 11 and so on.
    header.bmiHeader.biBitCount = 32;
    std::vector<uint8_t> pixels(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight * 4);
    HDC screen = GetDC(nullptr);
    if (GetDIBits(screen, info.hbmColor, 0, bitmap.bmHeight, pixels.data(), &header, DIB_RGB_COLORS))
      for (size_t i = 3; i < pixels.size(); i += 4) out.icon_partial_alpha |= pixels[i] > 0 && pixels[i] < 255;
    ReleaseDC(nullptr, screen);
  }
  // GetIconInfo hands out new bitmaps that the caller must delete, also when no pixels were read.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return out;
}

bool pump_until_signalled(HANDLE handle) {
  // Real time: the deadline holds while a test drives the virtual clock.
  const auto end = hbtest::deadline_in(60000);
  for (;;) {
    // One message at a time: a queue that never empties still ends the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    const DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) return true;
    if (r != WAIT_OBJECT_0 + 1) return false;
    MSG msg;
    // The wait also wakes for messages sent from other threads; PeekMessageA runs those itself and
    // may then return nothing to dispatch.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
}

fake_host_window::fake_host_window(fake_host& host) {
  window_host = &host;
  WNDCLASSA wc{};
  wc.lpfnWndProc = notify_proc;
  wc.lpszClassName = "fake_host_window";
  RegisterClassA(&wc);
  window_ = CreateWindowExA(0, "fake_host_window", notify_window_title, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                            nullptr);
}

fake_host_window::~fake_host_window() {
  // Destroying the window still calls notify_proc, so the host pointer is cleared only afterwards.
  if (window_) DestroyWindow(window_);
  window_host = nullptr;
}

}  // namespace enginetest
