// What the dialog manager's files share: the parsed template, the state of
// each dialog of this process and the focus rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <hb_testing.h>

#include "win/controls.h"
#include "win/dialog.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace hb::dlg {

// One control of a template.
struct item_template {
  DWORD help_id = 0, style = 0, ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  std::string cls;    // the class name (ordinals mapped to the standard names)
  std::string title;  // UTF-8; "#n" for an ordinal title
  const void* creation_data = nullptr;  // the creation-data word and its bytes
};

struct dialog_template {
  bool extended = false;
  DWORD help_id = 0, style = 0, ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::string menu, cls, title;
  int menu_id = 0;
  int point_size = 0, weight = FW_NORMAL, italic = 0, charset = DEFAULT_CHARSET;
  std::string face;
  std::vector<item_template> items;
};

// Reads a DLGTEMPLATE or DLGTEMPLATEEX; false when it is malformed.
bool parse_template(const void* bytes, dialog_template* out);

// The class a template names by ordinal (0x80 button ... 0x85 combo box).
const char* class_from_ordinal(WORD ordinal);

// Per-dialog state kept beside the window's DWLP_* words.
struct dialog_state {
  HFONT font = nullptr;
  bool own_font = false;
  int base_x = 6, base_y = 13;  // dialog base units of the font
  int def_id = 0;               // 0: none set by DM_SETDEFID
  bool modal = false, ended = false;
  INT_PTR result = 0;
  HWND saved_focus = nullptr;
  bool context_help = false;  // SC_CONTEXTHELP: the next click asks for help
  bool message_box = false;   // a message box (tests leave it to its default button)
  // Sees each message of the modal loop before the dialog keys do (a
  // property sheet's page keys); true when it took the message.
  bool (*pre_translate)(HWND dialog, MSG* msg) = nullptr;
};

dialog_state* state_of(HWND dialog);
void attach_state(HWND dialog, dialog_state* s);  // takes ownership
void drop_state(HWND dialog);

// Base units of a font: average character width and height.
void font_base_units(HFONT font, int* cx, int* cy);
// The font's face for a template's face name.
HFONT create_template_font(const dialog_template& t);

// Moves the focus as the dialog manager does (selects the text of edits,
// keeps the default push button in step).
void set_dialog_focus(HWND dialog, HWND control);
// Puts a new control after its siblings, so that the z-order (and with it
// the tab order) is the order of creation.
void place_last(HWND control);
// The dialog's registered class.
extern const char kDialogClass[];
void register_dialog_class();

// The message box as a modal dialog: MessageBoxA's answer unless a test
// installs a handler of its own (an HB_MSGBOX_HANDLER).
int show_box_dialog(void* ctx, HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The dialog whose template is being created on this thread (so that
// DefDlgProcA knows its procedure from the first message).
struct pending_dialog {
  DLGPROC proc = nullptr;
  dialog_state* state = nullptr;
};
pending_dialog*& pending();

// A modal dialog nobody drives: the one line that says what it shows, and
// its answer by the headless setting at the loop's idle (attempt 0, 1, ...
// while it stays open); false when it waits for input instead.
void say_dialog_opened(HWND dialog);
bool answer_headless(HWND dialog, bool message_box, int attempt);

// The modal loop of a created dialog; returns its result.
INT_PTR run_modal(HWND dialog, HWND owner);
// Where a top-level window that the dialog manager places itself (a dialog
// at its template's place or centred, a message box, a sheet grown to its
// pages) goes: moved only as far as its whole frame, caption included,
// needs to lie on the work area; its top-left corner stays on the area when
// it is larger. A window a program moves later stays where it is put.
POINT on_work_area(int x, int y, int width, int height);
// Creates a dialog from a parsed template (modal or not).
HWND create_from_template(HINSTANCE instance, const dialog_template& t, HWND owner, DLGPROC proc,
                          LPARAM init, bool modal, bool message_box = false);

}  // namespace hb::dlg
