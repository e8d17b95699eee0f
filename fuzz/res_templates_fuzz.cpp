// Fuzz target: the base library's readers of the binary resource templates
// (dialogs classic and extended, menus, string blocks). A form that reads
// writes within the size the object tells, and what it writes reads back
// and writes the same bytes again. A dialog then takes translated texts and
// the layout adjustment, with fixed text metrics. The first byte of the
// input chooses the template, the second the resource number; the rest is
// the form.
#include <vector>

#include "base/resources/dialog_layout.h"
#include "base/resources/menu_data.h"
#include "base/resources/string_data.h"
#include "fuzz_support.h"

namespace {

// Writes the object into exactly the room it asks for.
std::vector<BYTE> written_form(_rc_data& object) {
  std::vector<BYTE> out(object.size());
  BYTE* end = object.write(out.data(), static_cast<DWORD>(out.size()));
  HB_FUZZ_CHECK(end >= out.data() && end <= out.data() + out.size());
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

template <class T>
std::vector<BYTE> read_form(T& object, const BYTE* form, size_t size, bool& ok) {
  const BYTE* after = object.read(form, static_cast<DWORD>(size));
  ok = after != nullptr;
  if (!ok) return {};
  HB_FUZZ_CHECK(after >= form && after <= form + size);
  return written_form(object);
}

template <class T>
T* round_trip(T& first, WORD id, const BYTE* form, size_t size, T& second) {
  bool ok = false;
  const std::vector<BYTE> written = read_form(first, form, size, ok);
  if (!ok) return nullptr;
  const std::vector<BYTE> again = read_form(second, written.data(), written.size(), ok);
  HB_FUZZ_CHECK(ok);
  HB_FUZZ_CHECK(again == written);
  return &first;
}

// 4 dialog units a character, 8 a line.
class fixed_measurer : public text_measurer {
 public:
  int base_x() const override { return 8; }
  int base_y() const override { return 16; }
  SIZE measure(std::u16string_view text, bool word_break, int limit) override {
    LONG width = static_cast<LONG>(text.size()) * 8, lines = 1;
    if (word_break && limit > 0 && width > limit) {
      lines = (width + limit - 1) / limit;
      width = limit;
    }
    return {width, lines * 16};
  }
};

// Gives every control whose bit is set a text of its own length, then
// adjusts the layout as a translation would.
void translate_and_adjust(_dialog_data& dialog, hbfuzz::input& in) {
  for (auto* n = dialog.items.first; n; n = n->next) {
    const uint8_t choice = in.byte();
    if (!(choice & 1)) continue;
    n->data->text = sz_or_ord::of_text(std::u16string(choice >> 1, u'w'));
    n->data->changed = true;
  }
  fixed_measurer measurer;
  dialog_layout layout(dialog);
  layout.measure(measurer);
  layout.adjust();
  written_form(dialog);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hbfuzz::input in(data, size);
  const uint8_t kind = in.byte() % 3;
  const WORD id = static_cast<WORD>(1 + in.byte());
  // The form, then (for dialogs) the bytes that choose the translations.
  std::string_view form = in.part('\xFE');
  const auto* bytes = reinterpret_cast<const BYTE*>(form.data());
  if (kind == 0) {
    _dialog_data first(id), second(id);
    _dialog_data* dialog = round_trip(first, id, bytes, form.size(), second);
    if (dialog) translate_and_adjust(*dialog, in);
  } else if (kind == 1) {
    _menu_data first(id), second(id);
    round_trip(first, id, bytes, form.size(), second);
  } else {
    _string_data first(id), second(id);
    round_trip(first, id, bytes, form.size(), second);
  }
  return 0;
}
