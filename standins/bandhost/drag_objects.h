// What the browser stand-in drags: a data object that offers a block of
// bytes as CF_TEXT in global memory (or no text at all), and the drop
// source that drops when the left button is released and cancels on Esc.
#pragma once

#include <optional>
#include <string>

#include <windows.h>

namespace hb::host {

// A new object with one reference; `text` absent: it offers no CF_TEXT.
IDataObject* make_text_data_object(std::optional<std::string> text);
IDropSource* make_drop_source();

}  // namespace hb::host
