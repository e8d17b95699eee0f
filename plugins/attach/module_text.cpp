// The module's strings, loaded into buffers that grow until the whole text fits.
#include "module_text.h"

#include <cstdio>

#include "base/module.h"

namespace {

constexpr int kLoadStep = 256;

}  // namespace

std::string module_text(UINT id) {
  HINSTANCE strings = get_module()->resource_instance;
  for (int size = kLoadStep;; size += kLoadStep) {
    std::string text(static_cast<size_t>(size), '\0');
    const int length = LoadStringA(strings, id, text.data(), size);
    if (length <= 0) return {};
    // A text that filled the buffer may have been cut.
    if (length < size - 3) {
      text.resize(static_cast<size_t>(length));
      return text;
    }
  }
}

std::string module_text(UINT id, const std::string& argument) {
  const std::string format = module_text(id);
  const int length = std::snprintf(nullptr, 0, format.c_str(), argument.c_str());
  if (length < 0) return format;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format.c_str(), argument.c_str());
  text.resize(static_cast<size_t>(length));
  return text;
}
