// Conversions between the engine's values and VARIANTs.
#include "variant_values.h"

namespace hb::script::com {

// Copies values between the engine and VARIANTs without coercing kinds. to_variant sets the type
// and payload directly and does not clear what `out` held, so `out` must own nothing yet; a string
// gets a new BSTR that whoever holds `out` must clear. from_variant goes the other way and leaves
// the BSTR with `in`.
bool to_variant(const value& in, VARIANT& out) {
  switch (in.type) {
    case kind::empty: V_VT(&out) = VT_EMPTY; return true;
    case kind::integer: V_VT(&out) = VT_I2; V_I2(&out) = static_cast<SHORT>(in.i); return true;
    case kind::long_: V_VT(&out) = VT_I4; V_I4(&out) = in.i; return true;
    case kind::double_: V_VT(&out) = VT_R8; V_R8(&out) = in.d; return true;
    case kind::boolean: V_VT(&out) = VT_BOOL; V_BOOL(&out) = in.i ? VARIANT_TRUE : VARIANT_FALSE; return true;
    case kind::string: {
      BSTR b = SysAllocStringLen(in.s.data(), static_cast<UINT>(in.s.size()));
      if (!b) return false;
      V_VT(&out) = VT_BSTR;
      V_BSTR(&out) = b;
      return true;
    }
  }
  return false;
}

int from_variant(const VARIANT& in, value& out, bool result_kinds) {
  constexpr int kTypeMismatch = 13, kOutOfMemory = 7;
  switch (V_VT(&in)) {
    case VT_EMPTY: out = value(); return 0;
    case VT_I4: out = value::long_(V_I4(&in)); return 0;
    case VT_BOOL: out = value::boolean(V_BOOL(&in) != VARIANT_FALSE); return 0;
    case VT_BSTR: {
      BSTR b = V_BSTR(&in);
      const UINT n = b ? SysStringLen(b) : 0;
      // Checked before `out` is assigned, so a text that is too long leaves it unchanged.
      if (n > kMaxStringLength) return kOutOfMemory;
      out = value::string(std::u16string(b ? b : u"", n));
      return 0;
    }
    case VT_I2:
      // A VT_I2 of 5 written into a variable becomes an Integer, but as a method's result it gives
      // 13.
      if (result_kinds) return kTypeMismatch;
      out = value::integer(V_I2(&in));
      return 0;
    case VT_R8:
      if (result_kinds) return kTypeMismatch;
      out = value::double_(V_R8(&in));
      return 0;
    default: return kTypeMismatch;
  }
}

}  // namespace hb::script::com
