// A dialog's preparation for the language: the Japanese font, then the
// layout measured with the dialog font on the screen.
#include <cstring>
#include <string>

#include <windows.h>

#include "base/resources/dialog_layout.h"

namespace {

constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string narrow(std::u16string_view text) {
  if (text.empty()) return {};
  // One pass into room for the widest code page (four bytes a unit), as
  // every control's text is converted at load.
  std::string out(text.size() * 4, '\0');
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(),
                              static_cast<int>(out.size()), nullptr, nullptr);
  if (n <= 0) return {};
  out.resize(static_cast<size_t>(n));
  return out;
}

// The face and size that Japanese dialogs take, filled at the first one.
struct font_cache {
  std::u16string face;  // at most 100 characters
  int point_size = 0;   // 0: not filled
};
font_cache jp_font;

int CALLBACK font_exists_proc(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool font_exists(const char* face) {
  HDC dc = GetDC(nullptr);
  if (!dc) return false;
  LOGFONTA lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  EnumFontFamiliesExA(dc, &lf, font_exists_proc, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

LOGFONTA gui_font() {
  LOGFONTA lf{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  return lf;
}

int screen_dpi() {
  HDC dc = GetDC(nullptr);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

// The font of the common controls' dialog 1006, when it has one.
bool common_controls_font(WORD language, font_cache& out) {
  HMODULE comctl = GetModuleHandleA("COMCTL32.DLL");
  if (!comctl) return false;
  HRSRC found = FindResourceExA(comctl, RT_DIALOG, MAKEINTRESOURCEA(1006), language);
  if (!found) found = FindResourceExA(comctl, RT_DIALOG, MAKEINTRESOURCEA(1006), 0);
  if (!found) return false;
  HGLOBAL loaded = LoadResource(comctl, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return false;
  _dialog_data probe(res_id(1006));
  if (!probe.read(static_cast<const BYTE*>(bytes), SizeofResource(comctl, found))) return false;
  if (!probe.has_font() || probe.point_size == 0) return false;
  out.face = probe.font_face.substr(0, 100);
  out.point_size = probe.point_size;
  return true;
}

void fill_jp_font() {
  WORD language = 0;
  using ui_language_fn = LANGID (*)();
  HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  auto get_ui_language = kernel ? reinterpret_cast<ui_language_fn>(
                                           reinterpret_cast<void*>(GetProcAddress(kernel, "GetUserDefaultUILanguage")))
                                : nullptr;
  if (get_ui_language && (get_ui_language() & 0x3FF) == 0x11 && font_exists("MS UI Gothic")) language = 0xFC11;
  if (common_controls_font(language, jp_font)) return;
  jp_font.face = u"MS Shell Dlg";
  jp_font.point_size = -MulDiv(gui_font().lfHeight, 72, screen_dpi());
}

// Measures with the dialog font on a screen device context.
class gdi_measurer : public text_measurer {
 public:
  explicit gdi_measurer(bool japanese) {
    dc_ = GetDC(nullptr);
    if (!dc_) return;
    LOGFONTA lf = gui_font();
    if (japanese) {
      std::string face = narrow(jp_font.face).substr(0, LF_FACESIZE - 1);
      std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
      std::memcpy(lf.lfFaceName, face.data(), face.size());
      lf.lfHeight = -MulDiv(jp_font.point_size, GetDeviceCaps(dc_, LOGPIXELSY), 72);
    }
    font_ = CreateFontIndirectA(&lf);
    if (font_) old_ = SelectObject(dc_, font_);
    SetBkMode(dc_, TRANSPARENT);
    // A module's dialogs share one font: its base units are measured once.
    thread_local LOGFONTA measured_font{};
    thread_local int measured_x = 0, measured_y = 0;
    if (measured_x && std::memcmp(&lf, &measured_font, sizeof lf) == 0) {
      base_x_ = measured_x;
      base_y_ = measured_y;
      return;
    }
    SIZE size{};
    if (GetTextExtentPoint32A(dc_, alphabet, 52, &size)) base_x_ = (size.cx + 26) / 52;
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc_, &tm)) base_y_ = tm.tmHeight;
    if (base_x_ && base_y_) {
      measured_font = lf;
      measured_x = base_x_;
      measured_y = base_y_;
    }
  }
  ~gdi_measurer() override {
    if (old_) SelectObject(dc_, old_);
    if (font_) DeleteObject(font_);
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  gdi_measurer(const gdi_measurer&) = delete;
  gdi_measurer& operator=(const gdi_measurer&) = delete;

  int base_x() const override { return base_x_; }
  int base_y() const override { return base_y_; }
  SIZE measure(std::u16string_view text, bool word_break, int width_limit) override {
    std::string ansi = narrow(text);
    RECT rc{0, 0, width_limit, 0};
    UINT format = DT_CALCRECT | (word_break ? DT_WORDBREAK : 0);
    DrawTextA(dc_, ansi.c_str(), static_cast<int>(ansi.size()), &rc, format);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
  }

 private:
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
  int base_x_ = 0;
  int base_y_ = 0;
};

}  // namespace

bool _dialog_data::prepare(const char* language) {
  const bool japanese = language && language[0] == 'j' && language[1] == 'p';
  if (japanese) {
    style |= ds_setfont;
    if (jp_font.point_size == 0) fill_jp_font();
    font_face = jp_font.face;
    point_size = static_cast<WORD>(jp_font.point_size);
    if (extended) {
      weight = 1;
      italic = 0;
      charset = 0;
    }
  }
  gdi_measurer measurer(japanese);
  dialog_layout layout(*this);
  layout.measure(measurer);
  layout.adjust();
  return true;
}
