// What the library's parts share inside: the thread's state (current
// module, the message being handled, frames in which temporary objects stay
// alive) and small helpers.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

namespace hb::mfc {

// The process's own module state: no application, the program's instance.
AFX_MODULE_STATE& process_state();

// A remembered answer of the message-map search: the entry of a map for a
// window message (NULL: none).
struct map_cache_slot {
  const AFX_MSGMAP* map = nullptr;
  UINT message = 0;
  unsigned generation = 0;
  const AFX_MSGMAP_ENTRY* entry = nullptr;
};
constexpr size_t kMapCacheSlots = 64;

struct thread_state {
  AFX_MODULE_STATE* current = nullptr;  // NULL: the process's state
  int frames = 0;                       // MFC code running on this thread
  bool own_modal_loop = false;          // RunModalLoop pre-translates itself
  bool platform_filter = false;         // pre-translating inside the platform's modal loop
  MSG last_msg{};                       // the message AfxWndProc is handling
  HWND found_hwnd = nullptr;            // the window whose object was looked up last
  CWnd* found_wnd = nullptr;
  CWinThread* application = nullptr;   // the application whose loop runs on this thread
  map_cache_slot map_cache[kMapCacheSlots];
};
thread_state& this_thread();

// Changes whenever maps may have gone (a module was unloaded): remembered
// answers of older generations no longer count.
unsigned map_generation();
void forget_message_maps();

// Library code runs inside a frame: temporary objects live at least as long
// as the outermost frame of the thread.
class frame {
 public:
  frame() : thread_(this_thread()) { ++thread_.frames; }
  explicit frame(thread_state& t) : thread_(t) { ++thread_.frames; }
  ~frame() { --thread_.frames; }
  frame(const frame&) = delete;
  frame& operator=(const frame&) = delete;

 private:
  thread_state& thread_;
};

// A module state made current for a scope (inside a frame).
class state_scope {
 public:
  explicit state_scope(AFX_MODULE_STATE* state) : state_scope(this_thread(), state) {}
  state_scope(thread_state& t, AFX_MODULE_STATE* state) : thread_(t), frame_(t), prev_(t.current) {
    t.current = state;
  }
  ~state_scope() { thread_.current = prev_; }
  state_scope(const state_scope&) = delete;
  state_scope& operator=(const state_scope&) = delete;

 private:
  thread_state& thread_;
  frame frame_;
  AFX_MODULE_STATE* prev_;
};

// True for an object reached through a NULL pointer (the library's "safe"
// accessors answer NULL then); hidden from the optimiser, which may
// otherwise assume that this is never NULL.
inline bool is_null_object(const void* self) {
  asm("" : "+r"(self));
  return self == nullptr;
}

// The handle of an object that a caller may pass as NULL, read without a
// member call through a NULL pointer (the library's own callers).
inline HWND hwnd_of(const CWnd* wnd) { return wnd ? wnd->m_hWnd : nullptr; }
inline HGDIOBJ handle_of(const CGdiObject* object) { return object ? object->m_hObject : nullptr; }
inline HIMAGELIST handle_of(const CImageList* list) { return list ? list->m_hImageList : nullptr; }
inline HDC hdc_of(const CDC* dc) { return dc ? dc->m_hDC : nullptr; }

// A program's own module state, registered by the program's statics: it
// stands for the process's state from then on.
AFX_API void use_program_state(AFX_MODULE_STATE* state);
// The part of a command line after the program's name (quoted or not).
AFX_API LPSTR skip_program_name(LPSTR command_line);
// An application that goes stops being the thread's.
void forget_thread_application(CWinThread* app);
// The main window is going: the applications that name it forget it, and a
// program's loop is told to end.
void main_window_gone(CWnd* wnd);
// Offers a message of the thread's loop to the window objects from its
// window up to the top.
BOOL pre_translate_for_loop(MSG* msg);

// The name an application gets when its constructor gives none: its
// module's AFX_IDS_APP_TITLE string, else the module's file name (from the
// C heap).
char* default_app_name(HINSTANCE instance);

// The application name that titles message boxes under a state.
LPCTSTR app_name_of(AFX_MODULE_STATE* state);

// Module start-up, called by each module's DllMain.
AFX_API BOOL module_dll_main(AFX_MODULE_STATE* state, HINSTANCE instance, DWORD reason);

}  // namespace hb::mfc
