// The console's About box: a snap-in's about object read once and shown in
// a modal dialog made from a template in memory, its controls laid out in
// dialog units.
#include "about_box.h"

#include <hb_testing.h>

#include <cstdio>
#include <cstring>

namespace hb::host {
namespace {

// Reads a snap-in's about object into plain fields and shows them as text lines or in a modal
// dialog. snapin_about::create makes the COM object, takes its strings through take_text, which
// frees them whatever the result, and its image handles; the object's reference is held until the
// destructor. show_about_box builds an empty template in memory and passes a box_state to
// box_proc, which creates the controls on WM_INITDIALOG. Bitmaps are shown as recoloured copies,
// collected in that state and deleted after the dialog has returned.
std::string take_text(HRESULT hr, LPOLESTR text) {
  std::string out;
  if (SUCCEEDED(hr) && text) {
    size_t n = 0;
    while (text[n]) ++n;
    // The first call only counts bytes. The length leaves out the terminator, so out holds exactly
    // the characters; an empty text counts 0 and skips the second call.
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, int(n), nullptr, 0, nullptr, nullptr);
    out.resize(size_t(bytes > 0 ? bytes : 0));
    if (bytes > 0)
      WideCharToMultiByte(CP_ACP, 0, text, int(n), out.data(), bytes, nullptr, nullptr);
  }
  CoTaskMemFree(text);
  return out;
}

// "no", or the image's width and height ("16x16").
std::string size_of(HGDIOBJ image, bool is_icon) {
  if (!image) return "no";
  BITMAP bm{};
  bool known = false, mask_only = false;
  if (is_icon) {
    ICONINFO info{};
    if (GetIconInfo(static_cast<HICON>(image), &info)) {
      // An icon without colour has its mask's two halves stacked.
      mask_only = !info.hbmColor;
      known = GetObjectA(mask_only ? info.hbmMask : info.hbmColor, sizeof bm, &bm) != 0;
      // GetIconInfo makes new bitmaps that the caller must delete, so they go once the size has
      // been read.
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
    }
  } else {
    known = GetObjectA(image, sizeof bm, &bm) != 0;
  }
  // The image exists but its size cannot be read, which is kept apart from "no".
  if (!known) return "yes";
  return std::to_string(bm.bmWidth) + "x" + std::to_string(mask_only ? bm.bmHeight / 2 : bm.bmHeight);
}

// A dialog template without items (the box makes its controls when it
// starts): style, size in dialog units, caption and the shell font.
std::vector<WORD> box_template(const std::string& caption, short width, short height) {
  // The template is a run of WORDs: the 18-byte header takes 9, then come menu, class, caption,
  // point size and font name, in the order the dialog manager reads them.
  std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
  DLGTEMPLATE head{};
  // DS_SETFONT makes the dialog manager read the point size and font name at the end of the
  // template.
  head.style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  head.cx = width;
  head.cy = height;
  std::memcpy(t.data(), &head, sizeof head);
  t.push_back(0);  // no menu
  t.push_back(0);  // the dialog class
  // The cast keeps high bytes from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
  for (char c : caption) t.push_back(static_cast<unsigned char>(c));
  t.push_back(0);
  t.push_back(8);  // points
  for (char c : std::string("MS Shell Dlg")) t.push_back(static_cast<WORD>(c));
  t.push_back(0);
  return t;
}

// A copy of a snap-in's bitmap with its mask colour shown as the face.
HBITMAP on_face(HBITMAP image, COLORREF mask) {
  BITMAP bm{};
  if (!image || !GetObjectA(image, sizeof bm, &bm)) return nullptr;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = bm.bmWidth;
  // A negative height stores the rows top-down. At 32 bits a pixel they have no padding, so bits
  // can be walked as one array of width times height.
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP copy = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!copy) return nullptr;
  HDC screen = GetDC(nullptr);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  HGDIOBJ old_from = SelectObject(from, image), old_to = SelectObject(to, copy);
  BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
  SelectObject(from, old_from);
  SelectObject(to, old_to);
  DeleteDC(from);
  DeleteDC(to);
  ReleaseDC(nullptr, screen);
  // GDI may still hold the BitBlt in its batch; it must be finished before the pixels are read
  // through bits.
  GdiFlush();
  auto* px = static_cast<uint32_t*>(bits);
  // A COLORREF has red in its low byte and a DIB pixel has blue there, so the channels change
  // places: RGB(255, 0, 128) is 0x8000FF as a COLORREF and 0xFF0080 as the key. The pixel's top
  // byte carries no colour and is masked off in the comparison.
  uint32_t key = (GetRValue(mask) << 16) | (GetGValue(mask) << 8) | GetBValue(mask);
  COLORREF f = GetSysColor(COLOR_3DFACE);
  uint32_t face = (GetRValue(f) << 16) | (GetGValue(f) << 8) | GetBValue(f);
  for (long i = 0; i < long(bm.bmWidth) * bm.bmHeight; ++i)
    if ((px[i] & 0xFFFFFF) == key) px[i] = face;
  return copy;
}

// Posted by a box that pictures itself, so that it is shown first.
constexpr UINT kTakePicture = WM_APP + 1;

// Lives on show_about_box's stack for the whole modal call, so the pointer that the dialog keeps
// stays good until the box ends.
struct box_state {
  const snapin_about* about;
  std::string picture_file;
  std::vector<HBITMAP> copies;  // deleted when the box ends
};

// dlu holds edges in dialog units, not a size: MapDialogRect turns them into pixels by the box's
// font, and width and height are taken afterwards. For a child window the menu argument is its id.
HWND make_control(HWND box, const char* cls, const char* text, DWORD style, int id, RECT dlu) {
  MapDialogRect(box, &dlu);
  return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, dlu.left, dlu.top,
                         dlu.right - dlu.left, dlu.bottom - dlu.top, box,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// A null bitmap leaves neither control nor copy, since on_face returns null for it. The copy is
// recorded in the state because the static control does not delete the bitmap it is given.
void image(HWND box, box_state& s, HBITMAP bitmap, int id, RECT dlu) {
  HBITMAP shown = on_face(bitmap, s.about->mask);
  if (!shown) return;
  s.copies.push_back(shown);
  HWND c = make_control(box, "STATIC", "", SS_BITMAP | SS_REALSIZEIMAGE, id, dlu);
  SendMessageA(c, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
}

void make_controls(HWND box, box_state& s) {
  const snapin_about& a = *s.about;
  image(box, s, a.large_image, kAboutLarge, RECT{7, 7, 29, 27});
  if (a.icon) {
    HWND c = make_control(box, "STATIC", "", SS_ICON, kAboutIcon, RECT{7, 31, 29, 51});
    SendMessageA(c, STM_SETICON, reinterpret_cast<WPARAM>(a.icon), 0);
  }
  image(box, s, a.small_image, kAboutSmall, RECT{7, 55, 18, 65});
  image(box, s, a.small_open, kAboutSmallOpen, RECT{20, 55, 31, 65});
  make_control(box, "STATIC", a.description.c_str(), SS_LEFT | SS_NOPREFIX, kAboutDescription,
               RECT{40, 7, 213, 17});
  make_control(box, "STATIC", a.provider.c_str(), SS_LEFT | SS_NOPREFIX, kAboutProvider,
               RECT{40, 21, 213, 31});
  make_control(box, "STATIC", a.version.c_str(), SS_LEFT | SS_NOPREFIX, kAboutVersion,
               RECT{40, 35, 213, 45});
  HWND ok = make_control(box, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK,
                         RECT{163, 69, 213, 83});
  SetFocus(ok);
}

INT_PTR CALLBACK box_proc(HWND box, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* state = reinterpret_cast<box_state*>(lparam);
      make_controls(box, *state);
      if (!state->picture_file.empty()) {
        // Stored only when a picture is wanted; otherwise the slot stays 0 and kTakePicture is
        // ignored.
        SetWindowLongPtrA(box, DWLP_USER, lparam);
        PostMessageA(box, kTakePicture, 0, 0);
      }
      return FALSE;  // the focus is set
    }
    case kTakePicture: {
      auto* state = reinterpret_cast<box_state*>(GetWindowLongPtrA(box, DWLP_USER));
      if (!state) break;
      // RDW_UPDATENOW paints the box and its children before the call returns, so the picture
      // shows them finished.
      RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      EndDialog(box, HbSaveWindowPicture(box, state->picture_file.c_str()) ? IDOK : IDABORT);
      return TRUE;
    }
    case WM_COMMAND:
      // IDCANCEL comes from Esc and the caption's close button, though the box has no Cancel
      // button.
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(box, LOWORD(wparam));
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

std::unique_ptr<snapin_about> snapin_about::create(REFCLSID about_class) {
  ISnapinAbout* object = nullptr;
  if (FAILED(CoCreateInstance(about_class, nullptr, CLSCTX_INPROC_SERVER, IID_ISnapinAbout,
                              reinterpret_cast<void**>(&object))) ||
      !object)
    return nullptr;
  // From here the returned object owns the reference and its destructor releases it.
  std::unique_ptr<snapin_about> a(new snapin_about(object));
  // A failing text call gives an empty string and a failing image call gives null handles, so one
  // refused call does not lose the rest.
  auto text_of = [](auto get) {
    LPOLESTR text = nullptr;
    HRESULT hr = get(&text);
    return take_text(hr, text);
  };
  a->description = text_of([&](LPOLESTR* t) { return object->GetSnapinDescription(t); });
  a->provider = text_of([&](LPOLESTR* t) { return object->GetProvider(t); });
  a->version = text_of([&](LPOLESTR* t) { return object->GetSnapinVersion(t); });
  if (FAILED(object->GetSnapinImage(&a->icon))) a->icon = nullptr;
  if (FAILED(
          object->GetStaticFolderImage(&a->small_image, &a->small_open, &a->large_image, &a->mask)))
    a->small_image = a->small_open = a->large_image = nullptr;
  return a;
}

snapin_about::~snapin_about() {
  about_->Release();
}

// The mask is printed as a COLORREF, blue first: RGB(255, 0, 0) reads 0000FF.
std::vector<std::string> snapin_about::lines() const {
  char images[160];
  std::snprintf(images, sizeof images, "images: icon %s small %s open %s large %s mask %06X",
                size_of(icon, true).c_str(), size_of(small_image, false).c_str(), size_of(small_open, false).c_str(),
                size_of(large_image, false).c_str(), unsigned(mask));
  return {"description: " + description, "provider: " + provider, "version: " + version, images};
}


INT_PTR show_about_box(HWND owner, const std::string& snapin_name, const snapin_about& about,
                       const std::string& picture_file) {
  // The OK button ends at 213 by 83, so 220 by 90 leaves a margin of 7 units on both sides.
  std::vector<WORD> t = box_template("About " + snapin_name, 220, 90);
  box_state state{&about, picture_file, {}};
  INT_PTR result = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.data()),
                                           owner, box_proc, reinterpret_cast<LPARAM>(&state));
  // The static controls showing these copies are gone once the modal call has returned.
  for (HBITMAP b : state.copies) DeleteObject(b);
  return result;
}

}  // namespace hb::host
