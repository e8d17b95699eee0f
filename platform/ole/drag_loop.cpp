// DoDragDrop: the modal loop that follows the mouse and keys of this
// thread, asks the source whether to go on, and tells the registered target
// under the cursor of the drag; and the test's drag handler.
#include <mutex>

#include <hb_testing.h>

#include "ole/drop_targets.h"

namespace hb::ole {
namespace {

constexpr char kTrackerClass[] = "HbDragTracker";

struct handler_slot {
  std::mutex m;
  HB_DRAG_HANDLER handler = nullptr;
  void* ctx = nullptr;
};
handler_slot& slot() {
  static auto* s = new handler_slot;
  return *s;
}

bool queue_idle() {
  MSG m;
  return !PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
}

bool input_message(UINT msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK) ||
         (msg >= WM_KEYFIRST && msg <= WM_KEYLAST);
}

// The key state as the input being handled left it (this thread's view).
DWORD key_state() {
  struct {
    int vkey;
    DWORD flag;
  } const keys[] = {{VK_LBUTTON, MK_LBUTTON}, {VK_RBUTTON, MK_RBUTTON}, {VK_MBUTTON, MK_MBUTTON},
                    {VK_SHIFT, MK_SHIFT},     {VK_CONTROL, MK_CONTROL}, {VK_MENU, MK_ALT}};
  DWORD state = 0;
  for (const auto& k : keys)
    if (GetKeyState(k.vkey) & 0x8000) state |= k.flag;
  return state;
}

// Mouse input goes to a hidden window of the dragging thread while the loop
// runs, wherever the cursor is.
HWND make_tracker() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = kTrackerClass;
    RegisterClassExA(&wc);
  });
  return CreateWindowExA(0, kTrackerClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

class drag {
 public:
  drag(IDataObject* data, IDropSource* source, DWORD ok) : data_(data), source_(source), ok_(ok) {}
  ~drag() { leave_target(); }

  // One look at the keys and the cursor; true when the drag has ended.
  bool step(bool escape, POINT at) {
    DWORD keys = key_state();
    HRESULT go_on = source_->QueryContinueDrag(escape, keys);
    POINTL pt{at.x, at.y};
    if (go_on == DRAGDROP_S_DROP) return finish_drop(keys, pt);
    if (go_on != S_OK) {
      leave_target();
      result_ = go_on == DRAGDROP_S_CANCEL || SUCCEEDED(go_on) ? DRAGDROP_S_CANCEL : go_on;
      return true;
    }
    follow(keys, pt, at);
    if (source_->GiveFeedback(effect_) == DRAGDROP_S_USEDEFAULTCURSORS)
      SetCursor(LoadCursorA(nullptr, effect_ ? IDC_ARROW : IDC_NO));
    return false;
  }

  void cancel() {
    leave_target();
    result_ = DRAGDROP_S_CANCEL;
  }
  HRESULT result() const { return result_; }
  DWORD final_effect() const { return final_effect_; }

 private:
  void leave_target() {
    if (!target_) return;
    IDropTarget* t = target_;
    target_ = nullptr;
    target_window_ = nullptr;
    effect_ = DROPEFFECT_NONE;
    t->DragLeave();
    t->Release();
  }

  void follow(DWORD keys, POINTL pt, POINT at) {
    HWND window = nullptr;
    IDropTarget* under = drop_target_at(WindowFromPoint(at), &window);
    DWORD effect = ok_;
    if (under && window == target_window_) {
      under->Release();
      target_->DragOver(keys, pt, &effect);
    } else {
      leave_target();
      if (!under) return;
      target_ = under;
      target_window_ = window;
      if (FAILED(target_->DragEnter(data_, keys, pt, &effect))) effect = DROPEFFECT_NONE;
    }
    effect_ = effect & ok_;
  }

  // A drop where no target takes it is a cancel, as the target's last
  // answer said.
  bool finish_drop(DWORD keys, POINTL pt) {
    if (!target_ || effect_ == DROPEFFECT_NONE) {
      leave_target();
      result_ = DRAGDROP_S_CANCEL;
      return true;
    }
    IDropTarget* t = target_;
    target_ = nullptr;
    target_window_ = nullptr;
    DWORD effect = ok_;
    HRESULT hr = t->Drop(data_, keys, pt, &effect);
    t->Release();
    final_effect_ = SUCCEEDED(hr) ? effect & ok_ : DROPEFFECT_NONE;
    result_ = DRAGDROP_S_DROP;
    return true;
  }

  IDataObject* data_;
  IDropSource* source_;
  DWORD ok_;
  IDropTarget* target_ = nullptr;
  HWND target_window_ = nullptr;
  DWORD effect_ = DROPEFFECT_NONE;
  DWORD final_effect_ = DROPEFFECT_NONE;
  HRESULT result_ = DRAGDROP_S_CANCEL;
};

void current_handler(HB_DRAG_HANDLER* handler, void** ctx) {
  std::lock_guard<std::mutex> g(slot().m);
  *handler = slot().handler;
  *ctx = slot().ctx;
}

// The loop proper; WM_QUIT ends it as a cancel and goes on to the caller's loop.
void run(drag& d) {
  int step = 0, quit = -1;
  HB_DRAG_HANDLER handler;
  void* ctx;
  current_handler(&handler, &ctx);
  bool driving = handler != nullptr;
  POINT at;
  GetCursorPos(&at);
  if ((driving || HbPresenting()) && d.step(false, at)) return;
  for (;;) {
    if (queue_idle()) {
      if (driving) {
        driving = handler(ctx, step++) != FALSE;
        continue;
      }
      // Nobody moves the mouse: the drag ends where it began.
      if (!HbPresenting()) break;
    }
    MSG m;
    BOOL got = GetMessageA(&m, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) quit = static_cast<int>(m.wParam);
      break;
    }
    if (!input_message(m.message)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
      continue;
    }
    bool escape = m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE;
    bool keyish = m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST;
    if (!keyish) at = m.pt;
    if (d.step(escape, at)) return;
  }
  d.cancel();
  if (quit >= 0) PostQuitMessage(quit);
}

}  // namespace
}  // namespace hb::ole

using namespace hb::ole;

HRESULT DoDragDrop(LPDATAOBJECT pDataObj, LPDROPSOURCE pDropSource, DWORD dwOKEffects, LPDWORD pdwEffect) {
  if (!pDataObj || !pDropSource || !pdwEffect) return E_INVALIDARG;
  *pdwEffect = DROPEFFECT_NONE;
  HWND tracker = make_tracker();
  HWND before = tracker ? SetCapture(tracker) : nullptr;
  drag d(pDataObj, pDropSource, dwOKEffects);
  run(d);
  if (tracker) {
    ReleaseCapture();
    if (before && IsWindow(before)) SetCapture(before);
    DestroyWindow(tracker);
  }
  *pdwEffect = d.final_effect();
  return d.result();
}

void HbSetDragHandler(HB_DRAG_HANDLER handler, void* ctx) {
  auto& s = slot();
  std::lock_guard<std::mutex> g(s.m);
  s.handler = handler;
  s.ctx = ctx;
}
