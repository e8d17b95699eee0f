// Fuzz target: the base library's reader of resource scripts and of
// "rc_macro.lst", applied to a module's resources (strings with printf
// conversions, a classic and an extended dialog, a menu with pop-ups), then
// the macros expanded. The input is the UTF-16 text read as both files.
// Every string keeps the printf conversions of its original or has none
// (a script may empty a string, then give it a text without any);
// every changed resource writes within the size it tells.
#include <hb_platform_ext.h>

#include <map>
#include <string>
#include <vector>

#include "base/resources/format_check.h"
#include "base/resources/resource_set.h"
#include "compile.h"
#include "fuzz_support.h"
#include "resource_image_fixture.h"

namespace {

const std::map<DWORD, std::u16string> originals = {
    {1, u"Open %s"}, {2, u"%d of %d"}, {3, u"<product> %1$s"}, {4, u"100%% done"}, {17, u"plain"}};

const char kResources[] = R"(
STRINGTABLE
BEGIN
  1 "Open %s"
  2 "%d of %d"
  3 "<product> %1$s"
  4 "100%% done"
  17 "plain"
END
100 DIALOG 0, 0, 200, 100
STYLE WS_POPUP | WS_CAPTION | DS_SETFONT
CAPTION "<product> settings"
FONT 8, "MS Shell Dlg"
BEGIN
  LTEXT "Name:", -1, 7, 7, 40, 8
  EDITTEXT 101, 50, 7, 100, 12
  LTEXT "Second", -1, 7, 20, 40, 8
  GROUPBOX "Group", -1, 5, 30, 150, 40
  AUTOCHECKBOX "Check", 102, 10, 40, 60, 10
  PUSHBUTTON "OK", 1, 140, 80, 30, 14
END
101 DIALOGEX 0, 0, 120, 60
STYLE WS_POPUP | DS_SETFONT
FONT 9, "Tahoma", 400, 0, 1
BEGIN
  RTEXT "Right", -1, 5, 5, 50, 8
  COMBOBOX 103, 60, 5, 50, 60
  DEFPUSHBUTTON "Go", 2, 60, 40, 50, 14
END
200 MENU
BEGIN
  POPUP "&File"
  BEGIN
    MENUITEM "&Open", 300
    MENUITEM SEPARATOR
    POPUP "Sub"
    BEGIN
      MENUITEM "X", 301
    END
  END
  MENUITEM "Help", 302
END
)";

// The compiled resources in a stand-in module, registered once.
const resource_image& module_image() {
  static hbfuzz::fuzz_image image;
  static const resource_image placed = [] {
    const std::vector<uint8_t> area = hb::rc::compile_text(kResources, "fuzz.rc", {}).area;
    resource_image r = image.place(area.data(), area.size());
    HbRegisterResourceArea(reinterpret_cast<HMODULE>(r.base), r.area(), r.area_size);
    // The layer readies a module's area at its first use, as a module's own
    // start-up asks for it; the set then reads it in place.
    DWORD rva = 0, size = 0;
    HbGetResourceDirectoryEntry(reinterpret_cast<HMODULE>(r.base), &rva, &size);
    return r;
  }();
  return placed;
}

// Each written into exactly the room it asks for.
void write_all(_resource_set& set) {
  for (auto* t = set.directories.first(); t; t = set.directories.next(t)) {
    auto& items = t->value->items;
    for (auto* n = items.first(); n; n = items.next(n)) {
      std::vector<BYTE> out(n->value->size());
      BYTE* end = n->value->write(out.data(), static_cast<DWORD>(out.size()));
      HB_FUZZ_CHECK(end >= out.data() && end <= out.data() + out.size());
    }
  }
}

// Every string takes the arguments its original takes, or none.
void check_strings(const _resource_set& set) {
  for (const auto& [id, original] : originals) {
    auto* block = set.string_blocks.find(res_id(static_cast<WORD>(id / 16 + 1)));
    HB_FUZZ_CHECK(block != nullptr);
    const _string_data_entry* entry = block->value->find(id);
    if (entry && !printf_conversions(entry->text).empty())
      HB_FUZZ_CHECK(same_printf_conversions(original, entry->text));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  module_image();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  _resource_set set;
  set.load_image(module_image());
  script_reader macros;
  macros.attach(text);
  set.read_macros(macros, "de");
  script_reader script;
  script.attach(text);
  set.apply_script(script);
  check_strings(set);
  set.expand_all_macros();
  check_strings(set);
  write_all(set);
  return 0;
}
