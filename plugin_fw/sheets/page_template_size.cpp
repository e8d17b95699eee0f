// Evening out the sizes of in-memory page templates.
#include "plugin_fw/sheets/page_template_size.h"

#include <algorithm>
#include <cstring>

namespace {

// cx and cy in dialog units: at bytes 22 and 24 of an extended template
// (0xFFFF in its second word), at bytes 14 and 16 of a plain one.
size_t size_offset(const unsigned char* bytes) {
  WORD signature;
  std::memcpy(&signature, bytes + 2, sizeof signature);
  return signature == 0xFFFF ? 22 : 14;
}

bool in_memory(const PROPSHEETPAGEA& page) {
  return (page.dwFlags & PSP_DLGINDIRECT) && page.pResource;
}

}  // namespace

void even_page_template_sizes(const PROPSHEETPAGEA* pages, UINT count) {
  short cx = 0, cy = 0;
  for (UINT i = 0; i < count; ++i) {
    if (!in_memory(pages[i])) continue;
    auto* bytes = reinterpret_cast<const unsigned char*>(pages[i].pResource);
    short size[2];
    std::memcpy(size, bytes + size_offset(bytes), sizeof size);
    cx = std::max(cx, size[0]);
    cy = std::max(cy, size[1]);
  }
  for (UINT i = 0; i < count; ++i) {
    if (!in_memory(pages[i])) continue;
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<DLGTEMPLATE*>(pages[i].pResource));
    const short size[2] = {cx, cy};
    std::memcpy(bytes + size_offset(bytes), size, sizeof size);
  }
}
