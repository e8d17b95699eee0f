// The pane factory: the kind selects the class.
#include "panes/pane_factory.h"

#include <new>

#include "panes/xpgeneric_pane.h"
#include "panes/xpstatus_pane.h"
#include "panes/xptoolbar_pane.h"
#include "panes/xpwindow_pane.h"

// Creates the pane class for a kind number and hands ownership to the caller. The toolbar and
// window kinds also need the side bar's window. The nothrow new makes a failed allocation an empty
// pointer, so callers must test the result.
std::unique_ptr<panebar_pane> make_pane(int kind, HWND side_bar) {
  switch (kind) {
    case 0: return std::unique_ptr<panebar_pane>(new (std::nothrow) xpgeneric_pane());
    case 1: return std::unique_ptr<panebar_pane>(new (std::nothrow) xptoolbar_pane(side_bar));
    case 2: return std::unique_ptr<panebar_pane>(new (std::nothrow) xpstatus_pane());
    case 3: return std::unique_ptr<panebar_pane>(new (std::nothrow) xpwindow_pane(side_bar));
    default: return nullptr;
  }
}
