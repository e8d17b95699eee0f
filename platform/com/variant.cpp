// VARIANT life cycle and conversions among the types the system uses.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "core/utf.h"
#include "com/variant_time.h"
#include "win/oleauto.h"

namespace {

bool is_simple_scalar(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_ERROR: case VT_BOOL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8:
    case VT_INT: case VT_UINT:
      return true;
    default:
      return false;
  }
}

bool is_known(VARTYPE vt) {
  if (vt & VT_BYREF) {
    VARTYPE base = vt & ~VT_BYREF;
    return base != VT_EMPTY && base != VT_NULL && (is_simple_scalar(base) || base == VT_BSTR ||
                                                   base == VT_DISPATCH || base == VT_UNKNOWN ||
                                                   base == VT_VARIANT || base == VT_DECIMAL);
  }
  return is_simple_scalar(vt) || vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN || vt == VT_DECIMAL;
}

BSTR bstr_from(const std::string& utf8) {
  std::u16string w = hb::widen(utf8);
  return SysAllocStringLen(w.data(), UINT(w.size()));
}

std::string text_of(BSTR b) { return hb::narrow(std::u16string_view(b ? b : u"", SysStringLen(b))); }

// A by-reference variant read as the value it points at (no references taken).
bool dereference(const VARIANT& in, VARIANT& out) {
  out = in;
  if (!(in.vt & VT_BYREF)) return true;
  if (!in.byref) return false;
  VARTYPE base = in.vt & ~VT_BYREF;
  out.vt = base;
  switch (base) {
    case VT_I2: out.iVal = *in.piVal; break;
    case VT_I4: case VT_INT: case VT_ERROR: out.lVal = *in.plVal; break;
    case VT_UI4: case VT_UINT: out.ulVal = *reinterpret_cast<ULONG*>(in.byref); break;
    case VT_R4: out.fltVal = *in.pfltVal; break;
    case VT_R8: out.dblVal = *in.pdblVal; break;
    case VT_DATE: out.date = *in.pdate; break;
    case VT_BOOL: out.boolVal = *in.pboolVal; break;
    case VT_BSTR: out.bstrVal = *in.pbstrVal; break;
    case VT_DISPATCH: out.pdispVal = *in.ppdispVal; break;
    case VT_UNKNOWN: out.punkVal = *in.ppunkVal; break;
    case VT_I1: out.cVal = *reinterpret_cast<CHAR*>(in.byref); break;
    case VT_UI1: out.bVal = *in.pbVal; break;
    case VT_UI2: out.uiVal = *reinterpret_cast<USHORT*>(in.byref); break;
    case VT_I8: out.llVal = *in.pllVal; break;
    case VT_UI8: out.ullVal = *reinterpret_cast<ULONGLONG*>(in.byref); break;
    case VT_CY: out.cyVal = *reinterpret_cast<CY*>(in.byref); break;
    case VT_VARIANT: return dereference(*in.pvarVal, out);
    default: return false;
  }
  return true;
}

std::optional<double> parse_number(const std::string& text) {
  size_t b = text.find_first_not_of(" \t");
  size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  std::string t = text.substr(b, e - b + 1);
  if (t[0] == '+') t.erase(0, 1);
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// The value as a number: DISP_E_TYPEMISMATCH for what has none.
HRESULT number_of(const VARIANT& v, double& out) {
  switch (v.vt) {
    case VT_EMPTY: out = 0; return S_OK;
    case VT_I2: out = v.iVal; return S_OK;
    case VT_I4: case VT_INT: out = v.lVal; return S_OK;
    case VT_UI4: case VT_UINT: out = v.ulVal; return S_OK;
    case VT_R4: out = v.fltVal; return S_OK;
    case VT_R8: out = v.dblVal; return S_OK;
    case VT_DATE: out = v.date; return S_OK;
    case VT_BOOL: out = v.boolVal ? -1 : 0; return S_OK;
    case VT_I1: out = v.cVal; return S_OK;
    case VT_UI1: out = v.bVal; return S_OK;
    case VT_UI2: out = v.uiVal; return S_OK;
    case VT_I8: out = double(v.llVal); return S_OK;
    case VT_UI8: out = double(v.ullVal); return S_OK;
    case VT_CY: out = double(v.cyVal.int64) / 10000.0; return S_OK;
    case VT_BSTR: {
      std::string text = text_of(v.bstrVal);
      if (auto n = parse_number(text)) {
        out = *n;
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

// Whole numbers round half to even, as the platform's conversions do.
HRESULT to_integer(double d, double lo, double hi, LONGLONG& out) {
  double r = std::nearbyint(d);  // the default rounding mode is to nearest, ties to even
  if (std::isnan(r) || r < lo || r > hi) return DISP_E_OVERFLOW;
  out = LONGLONG(r);
  return S_OK;
}

std::string number_text(double d, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", digits, d);
  return buf;
}

HRESULT to_bstr(const VARIANT& v, USHORT flags, BSTR& out) {
  std::string text;
  char buf[32];
  switch (v.vt) {
    case VT_EMPTY: break;
    case VT_BSTR:
      out = SysAllocStringLen(v.bstrVal, SysStringLen(v.bstrVal));
      return out || !v.bstrVal ? S_OK : E_OUTOFMEMORY;
    case VT_BOOL:
      if (flags & VARIANT_ALPHABOOL)
        text = v.boolVal ? "True" : "False";
      else
        text = v.boolVal ? "-1" : "0";
      break;
    case VT_DATE: {
      auto t = hb::com::format_date(v.date, 0);
      if (!t) return DISP_E_OVERFLOW;
      text = *t;
      break;
    }
    case VT_R8: text = number_text(v.dblVal, 15); break;
    case VT_R4: text = number_text(v.fltVal, 7); break;
    case VT_I8: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.llVal)); text = buf; break;
    case VT_UI8: std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v.ullVal)); text = buf; break;
    case VT_UI4: case VT_UINT: std::snprintf(buf, sizeof buf, "%u", v.ulVal); text = buf; break;
    case VT_CY: text = number_text(double(v.cyVal.int64) / 10000.0, 19); break;
    default: {
      double d = 0;
      HRESULT hr = number_of(v, d);
      if (FAILED(hr)) return hr;
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
      text = buf;
    }
  }
  out = bstr_from(text);
  return out ? S_OK : E_OUTOFMEMORY;
}

HRESULT to_bool(const VARIANT& v, VARIANT_BOOL& out) {
  if (v.vt == VT_BSTR) {
    std::string text = text_of(v.bstrVal);
    size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
    std::string t = b == std::string::npos ? "" : text.substr(b, e - b + 1);
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (t == "true") { out = VARIANT_TRUE; return S_OK; }
    if (t == "false") { out = VARIANT_FALSE; return S_OK; }
  }
  double d = 0;
  HRESULT hr = number_of(v, d);
  if (FAILED(hr)) return hr;
  out = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT to_date(const VARIANT& v, DATE& out) {
  if (v.vt == VT_BSTR) {
    std::string text = text_of(v.bstrVal);
    if (auto d = hb::com::parse_date(text)) {
      out = *d;
      return S_OK;
    }
  }
  double d = 0;
  HRESULT hr = number_of(v, d);
  if (FAILED(hr)) return hr;
  if (!(d >= hb::com::kMinDate && d < hb::com::kMaxDate)) return DISP_E_OVERFLOW;
  out = d;
  return S_OK;
}

HRESULT to_interface(const VARIANT& v, VARTYPE vt, VARIANT& out) {
  if (v.vt != VT_UNKNOWN && v.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
  IUnknown* unk = v.vt == VT_UNKNOWN ? v.punkVal : v.pdispVal;
  out.vt = vt;
  out.punkVal = nullptr;
  if (!unk) return S_OK;
  if (v.vt == vt) {
    unk->AddRef();
    out.punkVal = unk;
    return S_OK;
  }
  void* p = nullptr;
  HRESULT hr = unk->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p);
  if (FAILED(hr)) return vt == VT_DISPATCH ? E_NOINTERFACE : hr;
  out.byref = p;
  return S_OK;
}

// The value an object stands for: its DISPID_VALUE property.
HRESULT value_property(IDispatch* disp, VARIANT& out) {
  if (!disp) return DISP_E_TYPEMISMATCH;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VariantInit(&out);
  HRESULT hr = disp->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &out, nullptr,
                            nullptr);
  return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

HRESULT convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& out) {
  VariantInit(&out);
  if (src.vt == VT_NULL) {
    if (vt != VT_NULL) return DISP_E_TYPEMISMATCH;
    out.vt = VT_NULL;
    return S_OK;
  }
  if (vt == VT_EMPTY) return src.vt == VT_EMPTY ? S_OK : DISP_E_TYPEMISMATCH;
  if (vt == VT_NULL) return DISP_E_TYPEMISMATCH;
  if (vt == VT_DISPATCH || vt == VT_UNKNOWN) return to_interface(src, vt, out);
  if (src.vt == VT_DISPATCH || src.vt == VT_UNKNOWN) {
    if (src.vt == VT_UNKNOWN || (flags & VARIANT_NOVALUEPROP)) return DISP_E_TYPEMISMATCH;
    VARIANT value;
    HRESULT hr = value_property(src.pdispVal, value);
    if (FAILED(hr)) return hr;
    hr = value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN ? DISP_E_TYPEMISMATCH : convert(value, flags, vt, out);
    VariantClear(&value);
    return hr;
  }
  HRESULT hr = S_OK;
  double d = 0;
  LONGLONG n = 0;
  switch (vt) {
    case VT_BSTR:
      hr = to_bstr(src, flags, out.bstrVal);
      break;
    case VT_BOOL:
      hr = to_bool(src, out.boolVal);
      break;
    case VT_DATE:
      hr = to_date(src, out.date);
      break;
    case VT_R8:
      hr = number_of(src, out.dblVal);
      break;
    case VT_R4:
      hr = number_of(src, d);
      if (SUCCEEDED(hr) && std::fabs(d) > 3.402823466e38) hr = DISP_E_OVERFLOW;
      out.fltVal = FLOAT(d);
      break;
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT: case VT_UINT:
    case VT_I8: case VT_UI8: {
      struct range { double lo, hi; };
      range r = vt == VT_I1 ? range{-128, 127} : vt == VT_UI1 ? range{0, 255}
              : vt == VT_I2 ? range{-32768, 32767} : vt == VT_UI2 ? range{0, 65535}
              : vt == VT_I4 || vt == VT_INT ? range{-2147483648.0, 2147483647.0}
              : vt == VT_UI4 || vt == VT_UINT ? range{0, 4294967295.0}
              : vt == VT_I8 ? range{-9223372036854775808.0, 9223372036854774784.0}
                            : range{0, 18446744073709549568.0};
      if (src.vt == VT_I8 && vt == VT_I8) { out.llVal = src.llVal; break; }
      if (src.vt == VT_UI8 && vt == VT_UI8) { out.ullVal = src.ullVal; break; }
      hr = number_of(src, d);
      if (SUCCEEDED(hr)) hr = to_integer(d, r.lo, r.hi, n);
      if (FAILED(hr)) break;
      switch (vt) {
        case VT_I1: out.cVal = CHAR(n); break;
        case VT_UI1: out.bVal = BYTE(n); break;
        case VT_I2: out.iVal = SHORT(n); break;
        case VT_UI2: out.uiVal = USHORT(n); break;
        case VT_I4: case VT_INT: out.lVal = LONG(n); break;
        case VT_UI4: case VT_UINT: out.ulVal = ULONG(n); break;
        case VT_I8: out.llVal = n; break;
        default: out.ullVal = ULONGLONG(d); break;
      }
      break;
    }
    default:
      return DISP_E_BADVARTYPE;
  }
  if (FAILED(hr)) {
    VariantInit(&out);
    return hr;
  }
  out.vt = vt;
  return S_OK;
}

}  // namespace

void VariantInit(VARIANTARG* pvarg) {
  if (!pvarg) return;
  pvarg->vt = VT_EMPTY;
  pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
  pvarg->llVal = 0;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  if (!is_known(pvarg->vt)) return DISP_E_BADVARTYPE;
  switch (pvarg->vt) {
    case VT_BSTR: SysFreeString(pvarg->bstrVal); break;
    case VT_DISPATCH: case VT_UNKNOWN:
      if (pvarg->punkVal) pvarg->punkVal->Release();
      break;
    default: break;  // by-reference values belong to someone else
  }
  VariantInit(pvarg);
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  if (!pvargDest || !pvargSrc) return E_INVALIDARG;
  if (pvargDest == pvargSrc) return S_OK;
  if (!is_known(pvargSrc->vt)) return DISP_E_BADVARTYPE;
  HRESULT hr = VariantClear(pvargDest);
  if (FAILED(hr)) return hr;
  VARIANT copy = *pvargSrc;
  if (copy.vt == VT_BSTR && copy.bstrVal) {
    copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(pvargSrc->bstrVal),
                                         SysStringByteLen(pvargSrc->bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  } else if ((copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) && copy.punkVal) {
    copy.punkVal->AddRef();
  }
  *pvargDest = copy;
  return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
  if (!pvargDest || !pvarSrc) return E_INVALIDARG;
  if (!is_known(pvarSrc->vt)) return DISP_E_BADVARTYPE;
  if (vt & (VT_BYREF | VT_ARRAY | VT_VECTOR)) return DISP_E_BADVARTYPE;
  VARIANT value;
  if (!dereference(*pvarSrc, value)) return DISP_E_BADVARTYPE;
  VARIANT result;
  HRESULT hr;
  if (value.vt == vt && !(pvarSrc->vt & VT_BYREF)) {
    VariantInit(&result);
    hr = VariantCopy(&result, &value);
  } else {
    hr = convert(value, wFlags, vt, result);
  }
  if (FAILED(hr)) return hr;
  // The source may be the destination: clear only once the result is made.
  hr = VariantClear(pvargDest);
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  *pvargDest = result;
  return S_OK;
}
