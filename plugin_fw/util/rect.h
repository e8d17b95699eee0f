// A RECT value whose default is all zeros; the framework's windows and
// panes keep their places in it.
#pragma once

#include <windows.h>

struct rect : RECT {
  rect() : RECT{0, 0, 0, 0} {}
};
