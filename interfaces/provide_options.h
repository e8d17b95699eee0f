// IProvideOptions: how an options sheet of the host asks a plug-in for its
// option pages. A plug-in answers it through its own interface lookup; the
// plug-in framework's show_options_sheet and the host's options sheet call it.
#pragma once

#include <windows.h>

class CPropertySheet;

class IProvideOptions {
 public:
  // Slot 0: 1 when the plug-in has option pages.
  virtual int has_options() = 0;
  // Slot 1: the title of the plug-in's entry in the host's list.
  virtual const char* get_title() = 0;
  // Slot 2: the entry's description.
  virtual const char* get_description() = 0;
  // Slot 3: adds the plug-in's pages to the sheet (a class-library sheet of
  // the plug-in's own module).
  virtual void add_pages(CPropertySheet* sheet) = 0;

 protected:
  ~IProvideOptions() = default;
};

inline constexpr IID IID_IProvideOptions = {
    0x6d1c0a91, 0x3b5e, 0x4f0a, {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};
