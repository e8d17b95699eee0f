// The rebar's model: its bands, each with a child window and the child's
// least size.
#include "commctrl/rebar.h"

namespace hb::cc::rb {
namespace {

// Whether the caller's record reaches a field.
template <class Field>
bool holds(const REBARBANDINFOA& in, const Field& field) {
  auto offset = reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&in);
  return static_cast<size_t>(offset) + sizeof(Field) <= in.cbSize;
}

}  // namespace

BOOL insert_band(rebar& rb, int at, const REBARBANDINFOA* in) {
  if (!in || in->cbSize < REBARBANDINFOA_V3_SIZE || in->cbSize > sizeof(REBARBANDINFOA))
    return FALSE;
  if (at < -1) return FALSE;
  band b;
  if (in->fMask & RBBIM_STYLE) b.style = in->fStyle;
  if (in->fMask & RBBIM_CHILD) b.child = in->hwndChild;
  if (in->fMask & RBBIM_CHILDSIZE) {
    b.min_width = in->cxMinChild;
    b.min_height = in->cyMinChild;
  }
  if (in->fMask & RBBIM_SIZE) b.width = in->cx;
  if (in->fMask & RBBIM_ID) b.id = in->wID;
  if ((in->fMask & RBBIM_LPARAM) && holds(*in, in->lParam)) b.param = in->lParam;
  // The band's child lives in the rebar.
  if (b.child && GetParent(b.child) != rb.hwnd) SetParent(b.child, rb.hwnd);
  size_t where = (at == -1 || at > static_cast<int>(rb.bands.size())) ? rb.bands.size()
                                                                      : static_cast<size_t>(at);
  rb.bands.insert(rb.bands.begin() + static_cast<std::ptrdiff_t>(where), b);
  fit_to_bands(rb);
  InvalidateRect(rb.hwnd, nullptr, TRUE);
  return TRUE;
}

}  // namespace hb::cc::rb
