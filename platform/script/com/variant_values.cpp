// Conversions between the engine's values and VARIANTs.
#include "variant_values.h"

namespace hb::script::com {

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

bool from_variant(const VARIANT& in, value& out, bool result_kinds) {
  switch (V_VT(&in)) {
    case VT_EMPTY: out = value(); return true;
    case VT_I4: out = value::long_(V_I4(&in)); return true;
    case VT_BOOL: out = value::boolean(V_BOOL(&in) != VARIANT_FALSE); return true;
    case VT_BSTR: {
      BSTR b = V_BSTR(&in);
      out = value::string(b ? std::u16string(b, SysStringLen(b)) : std::u16string());
      return true;
    }
    case VT_I2:
      if (result_kinds) return false;
      out = value::integer(V_I2(&in));
      return true;
    case VT_R8:
      if (result_kinds) return false;
      out = value::double_(V_R8(&in));
      return true;
    default: return false;
  }
}

}  // namespace hb::script::com
