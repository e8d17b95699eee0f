#include "controls/control_base.h"
namespace hb::ctl {
LRESULT CALLBACK combobox_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }
}
