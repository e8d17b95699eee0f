// The side bar library's process-wide objects (window class, draw manager,
// mark lists, style object, containers) and their start and end.
#pragma once

#include <memory>
#include <vector>

#include <windows.h>

#include "ui/alpha_image.h"

class panebar_cont;

constexpr char PANEBAR_CLASS[] = "quellor_xppane";

// Process attach: the instance, common controls, the window class, the draw
// manager, the marks, the style object, the trace settings and the log's
// rotation. Resources (marks, arrows) come from instance.
void panebar_attach(HINSTANCE instance);
// Process detach: the windows of this thread's side bars first, then the
// shared objects in their order.
void panebar_detach();

// The style of the visual style when there is one, else the built-in look.
void load_style();
// A fresh binding and style object, then load_style.
void reload_style();

// The most recently created container, or null.
panebar_cont* current_container();
// Containers register themselves while they live.
void track_container(panebar_cont* cont);
void untrack_container(panebar_cont* cont);

// The check and radio mark lists (null before attach).
const alpha_image_list* check_marks();
const alpha_image_list* radio_marks();

// The class procedure: answers 0 until WM_NCCREATE, which makes the window's
// container and hands the window to it.
LRESULT CALLBACK panebar_bootstrap_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
