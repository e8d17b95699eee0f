#include "controls/control_base.h"
namespace hb::ctl {
LRESULT CALLBACK comboboxex_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }
}
