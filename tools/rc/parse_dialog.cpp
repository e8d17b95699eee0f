// DIALOG and DIALOGEX statements and their controls.
#include <strings.h>

#include "script_parser.h"

namespace hb::rc {

namespace {

// The short control statements: their class and default style.
struct control_form {
  const char* keyword;
  // Number of the predefined window class, the same numbers as in kClassAtoms.
  uint16_t atom;
  // Added to WS_CHILD | WS_VISIBLE by control(), so those two are not repeated in the table.
  uint32_t style;
  // When false, the statement starts with the id, and control() reads neither a text nor the comma
  // after it.
  bool has_text;
};

const control_form kControlForms[] = {
    {"LTEXT", 0x82, 0x0 | WS_GROUP, true},
    {"RTEXT", 0x82, 0x2 | WS_GROUP, true},
    {"CTEXT", 0x82, 0x1 | WS_GROUP, true},
    {"PUSHBUTTON", 0x80, 0x0 | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", 0x80, 0x1 | WS_TABSTOP, true},
    {"CHECKBOX", 0x80, 0x2 | WS_TABSTOP, true},
    {"AUTOCHECKBOX", 0x80, 0x3 | WS_TABSTOP, true},
    {"RADIOBUTTON", 0x80, 0x4 | WS_TABSTOP, true},
    {"AUTORADIOBUTTON", 0x80, 0x9 | WS_TABSTOP, true},
    {"GROUPBOX", 0x80, 0x7, true},
    {"EDITTEXT", 0x81, 0x0 | WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", 0x83, 0x1 | WS_BORDER, false},
    {"COMBOBOX", 0x85, 0x1 | WS_TABSTOP, false},
    {"SCROLLBAR", 0x84, 0x0, false},
};

// Window classes that templates name by number.
const struct { const char* name; uint16_t atom; } kClassAtoms[] = {
    {"BUTTON", 0x80}, {"EDIT", 0x81}, {"STATIC", 0x82}, {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};

}  // namespace

// Reads position and size, then the optional clauses, then the controls, and writes the template
// once everything is known. The style is settled only after the clauses, because its default
// depends on whether a CAPTION was seen and FONT adds a bit to it.
void script_parser::dialog(uint16_t id, bool extended, const location& where) {
  dialog_form d;
  d.extended = extended;
  uint16_t lang = resource_options(language_);
  d.x = coord(); expect(",");
  d.y = coord(); expect(",");
  d.cx = coord(); expect(",");
  d.cy = coord();
  if (extended && accept(",")) d.help_id = static_cast<uint32_t>(value());
  bool has_style = false, has_caption = false, has_font = false;
  style_value given;
  // Clauses may come in any order, and a repeated one replaces the earlier value. The first token
  // that is no clause ends the loop and has to open the control list.
  for (;;) {
    const token& t = peek();
    if (t.keyword("STYLE")) {
      next();
      given = style();
      has_style = true;
    } else if (t.keyword("EXSTYLE")) {
      next();
      d.ex_style = style().apply(0);
    } else if (t.keyword("CAPTION")) {
      next();
      d.caption = text();
      has_caption = true;
    } else if (t.keyword("FONT")) {
      next();
      d.point_size = static_cast<uint16_t>(value());
      expect(",");
      d.face = text();
      // Weight, italic and charset can only be left out from the right; those left out keep the
      // defaults of dialog_form, such as charset 1.
      if (accept(",")) {
        d.weight = static_cast<uint16_t>(value());
        if (accept(",")) {
          d.italic = static_cast<uint8_t>(value());
          if (accept(",")) d.charset = static_cast<uint8_t>(value());
        }
      }
      if (!extended && d.weight) fail_at(t, "FONT weight, italic and charset need DIALOGEX");
      has_font = true;
    } else if (t.keyword("MENU")) {
      next();
      d.menu = name_or_number();
    } else if (t.keyword("CLASS")) {
      next();
      d.window_class = name_or_number();
    } else if (t.keyword("LANGUAGE")) {
      next();
      // Replaces the language that resource_options() returned, for this dialog only.
      lang = language_value();
    } else if (t.keyword("CHARACTERISTICS") || t.keyword("VERSION")) {
      next();
      // The number is read to get past it and then dropped; the template has no place for it.
      value();
    } else {
      break;
    }
  }
  // Without STYLE a dialog is a bordered pop-up with a system menu, and a
  // caption adds a caption bar; STYLE states the style exactly.
  d.style = has_style ? given.apply(0) : (WS_POPUP | WS_BORDER | WS_SYSMENU | (has_caption ? WS_CAPTION : 0));
  // DS_SETFONT tells the reader of a template that font fields follow the caption, so it is set
  // even when STYLE does not mention it.
  if (has_font) d.style |= DS_SETFONT;
  expect_begin();
  while (!at_end()) {
    if (peek().kind == token_kind::End) fail("END expected at the end of the script");
    d.controls.push_back(control(extended));
  }
  expect_end();
  add(5, id, lang, write_dialog(d), where);
}

// Handles three statement shapes: the general CONTROL, ICON with an optional size, and the short
// forms of kControlForms. The caller has already ruled out the end of the script and the end
// keyword.
dialog_control script_parser::control(bool extended) {
  const token& kw = next();
  dialog_control c;
  uint32_t defaults = WS_CHILD | WS_VISIBLE;
  // Reads the trailing style, extended style and help id, each only if the one before it was
  // given. The style is applied to c.style, so a caller passing true must set the defaults first.
  auto optional_tail = [&](bool with_style) {
    if (with_style && accept(",")) {
      style_value s = style();
      c.style = s.apply(c.style);
    }
    if (accept(",")) c.ex_style = style().apply(0);
    if (extended && accept(",")) c.help_id = static_cast<uint32_t>(value());
  };
  auto rect = [&] {
    c.x = coord(); expect(",");
    c.y = coord(); expect(",");
    c.cx = coord(); expect(",");
    c.cy = coord();
  };
  if (kw.keyword("CONTROL")) {
    c.text = control_text();
    expect(",");
    c.id = control_id();
    expect(",");
    c.window_class = control_class();
    expect(",");
    c.style = style().apply(defaults);
    expect(",");
    rect();
    // CONTROL has its style before the rectangle, so the next value in the tail is the extended
    // style.
    optional_tail(false);
  } else if (kw.keyword("ICON")) {
    c.window_class = {true, 0x82, {}};
    c.text = control_text();
    expect(",");
    c.id = control_id();
    expect(",");
    c.x = coord(); expect(",");
    c.y = coord();
    c.style = defaults | 0x3;  // SS_ICON
    // Without a size, cx and cy stay 0 and the tail is not read: a style can follow only after a
    // size.
    if (accept(",")) {
      c.cx = coord(); expect(",");
      c.cy = coord();
      optional_tail(true);
    }
  } else {
    const control_form* form = nullptr;
    for (const auto& f : kControlForms)
      if (kw.keyword(f.keyword)) form = &f;
    if (!form) fail_at(kw, "unknown control statement '" + kw.text + "'");
    c.window_class = {true, form->atom, {}};
    if (form->has_text) {
      c.text = control_text();
      expect(",");
    }
    c.id = control_id();
    expect(",");
    rect();
    // A PUSHBUTTON starts as WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0x50010000, before the tail
    // applies a style from the script.
    c.style = defaults | form->style;
    optional_tail(true);
  }
  // An item of the standard template has a 16-bit id, the extended one 32 bits. An id of -1 thus
  // becomes 0xFFFF in a DIALOG and stays 0xFFFFFFFF in a DIALOGEX.
  if (!extended) c.id &= 0xFFFF;
  if (extended && at_begin()) {  // creation data
    next();
    c.creation_data = data_items();
    expect_end();
  }
  return c;
}

// A string is the text itself; a number is kept as a number, as for an ICON control that names its
// icon resource by id.
name_or_id script_parser::control_text() {
  if (peek().kind == token_kind::String) return {false, 0, text()};
  return {true, static_cast<uint16_t>(value()), {}};
}

// Turns a predefined class name, in any letter case, into its number, so "Button" and the number
// 0x80 give the same result. Other names are kept as text, spelled as in the script.
name_or_id script_parser::control_class() {
  if (peek().kind == token_kind::String) {
    std::u16string name = text();
    std::string ascii(name.begin(), name.end());
    for (const auto& a : kClassAtoms)
      if (::strcasecmp(ascii.c_str(), a.name) == 0) return {true, a.atom, {}};
    return {false, 0, name};
  }
  return {true, static_cast<uint16_t>(value()), {}};
}

}  // namespace hb::rc
