// The toolbar ("ToolbarWindow32"): its state and the functions of its parts
// (model, view geometry, painting, input, procedure), each in its own file.
#pragma once

#include <string>
#include <vector>

#include "commctrl/common.h"

namespace hb::cc::tb {

// Sizes of the classic look.
constexpr SIZE kDefaultBitmap{16, 15};
constexpr int kButtonPad = 7;       // a button's room around its content, both directions together
constexpr int kContentInset = 3;    // from a button's left or top edge to its content
constexpr int kListGap = 4;         // between the image and the text of the list style
constexpr int kTextGap = 1;         // between the image and the text below it
constexpr int kSeparatorWidth = 8;  // a separator whose record gives no width
constexpr int kDividerHeight = 2;   // the line along the top without CCS_NODIVIDER
constexpr int kNoString = -1;

struct button {
  int image = 0;  // index in the image list; a separator's width (0: the default)
  int command = 0;
  BYTE state = 0;
  BYTE style = 0;
  DWORD_PTR data = 0;
  int string = kNoString;  // index into the toolbar's strings
  std::string text;        // a text of its own, given as a pointer
  bool own_text = false;
  RECT rect{0, 0, 0, 0};  // laid out by the view
};

struct toolbar {
  HWND hwnd = nullptr;
  HWND tips = nullptr;
  HFONT font = nullptr;
  std::vector<button> buttons;
  std::vector<std::string> strings;
  HIMAGELIST images = nullptr;
  SIZE bitmap = kDefaultBitmap;
  SIZE button_size{0, 0};  // from TB_SETBUTTONSIZE; 0: from the content
  SIZE laid_out{0, 0};     // the size every button has
  UINT record_size = sizeof(TBBUTTON);
  std::vector<UINT_PTR> tip_tools;  // the commands of the tools given to the tips
  // Mouse.
  int hot = -1;
  bool tracking_leave = false;
  int held = -1;                  // the button the left button went down on, or -1
  bool held_was_pressed = false;  // its TBSTATE_PRESSED before it was held
};

toolbar* get(HWND hwnd);
DWORD style(const toolbar& tb);
bool is_separator(const button& b);
bool is_visible(const button& b);
bool is_enabled(const button& b);

// --- Model (tb_model.cpp) ---
int index_of_command(const toolbar& tb, int command);
// The text a button shows (empty for none).
std::string button_text(const toolbar& tb, const button& b);
BOOL add_buttons(toolbar& tb, int count, const TBBUTTON* records);
int add_bitmap(toolbar& tb, int count, const TBADDBITMAP* from);
int add_strings(toolbar& tb, HINSTANCE instance, LPARAM from);
BOOL set_bitmap_size(toolbar& tb, int cx, int cy);
BOOL set_state(toolbar& tb, int command, BYTE state);
LRESULT get_state(const toolbar& tb, int command);
BOOL enable_button(toolbar& tb, int command, bool enable);
BOOL get_button(const toolbar& tb, int index, TBBUTTON* out);
LRESULT set_button_info(toolbar& tb, int id, const TBBUTTONINFOA* in);
LRESULT get_button_info(const toolbar& tb, int id, TBBUTTONINFOA* out);
void free_images(toolbar& tb);

// --- View geometry (tb_view.cpp) ---
// Lays every button out anew and gives the tips their tools.
void layout(toolbar& tb);
SIZE max_size(const toolbar& tb);
// The height a toolbar takes when it sizes itself.
int natural_height(const toolbar& tb);
// TB_AUTOSIZE: the toolbar's own size and place, as its styles say.
void auto_size(toolbar& tb);
BOOL get_rect(const toolbar& tb, int command, RECT* out);
// TB_HITTEST: a button's index, or a negative number for no button.
int hit_test(const toolbar& tb, POINT client);
// The enabled or disabled button under a point, separators excluded; -1 for none.
int button_at(const toolbar& tb, POINT client);
void invalidate_button(const toolbar& tb, int index);

// --- Painting (tb_paint.cpp) ---
void paint(toolbar& tb, HDC hdc, const RECT& update);
void erase(toolbar& tb, HDC hdc);

// --- Input (tb_input.cpp) ---
void on_mouse_move(toolbar& tb, POINT client);
void on_mouse_leave(toolbar& tb);
void on_button_down(toolbar& tb, POINT client);
void on_button_up(toolbar& tb, POINT client);
void on_capture_lost(toolbar& tb);
void set_hot(toolbar& tb, int index);
void relay_to_tips(toolbar& tb, UINT msg, WPARAM wp, LPARAM lp);
void make_tips(toolbar& tb);

}  // namespace hb::cc::tb
