// BSTRs and VARIANTs: layout, copies, clears and type changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>

#include <windows.h>

namespace {

std::u16string text(BSTR b) { return std::u16string(b ? b : u"", SysStringLen(b)); }

TEST(Bstr, LengthPrefixAndEmbeddedNul) {
  BSTR b = SysAllocString(u"Harbelt");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 7u);
  EXPECT_EQ(SysStringByteLen(b), 14u);
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(b)[-1], 14u);  // the byte count before the text
  EXPECT_EQ(b[7], 0);
  SysFreeString(b);

  BSTR nul = SysAllocStringLen(u"a\0b", 3);
  EXPECT_EQ(SysStringLen(nul), 3u);
  EXPECT_EQ(text(nul), std::u16string(u"a\0b", 3));
  SysFreeString(nul);

  BSTR blank = SysAllocStringLen(nullptr, 4);
  EXPECT_EQ(SysStringLen(blank), 4u);
  EXPECT_EQ(blank[4], 0);
  SysFreeString(blank);

  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

// A counted object to see VariantCopy/Clear take and drop references.
struct counted : IDispatch {
  ULONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    if (id != DISPID_VALUE || !result) return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_I4;
    result->lVal = 42;
    return S_OK;
  }
};

TEST(Variant, PlatformLayout) {
  EXPECT_EQ(sizeof(VARIANT), 24u);
  EXPECT_EQ(offsetof(VARIANT, lVal), 8u);
}

TEST(Variant, CopyAndClearOwnWhatTheyHold) {
  VARIANT a, b;
  VariantInit(&a);
  VariantInit(&b);
  EXPECT_EQ(a.vt, VT_EMPTY);
  a.vt = VT_BSTR;
  a.bstrVal = SysAllocString(u"text");
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  EXPECT_NE(b.bstrVal, a.bstrVal);
  EXPECT_EQ(text(b.bstrVal), u"text");
  EXPECT_EQ(VariantClear(&a), S_OK);
  EXPECT_EQ(a.vt, VT_EMPTY);

  counted obj;
  a.vt = VT_DISPATCH;
  a.pdispVal = &obj;
  obj.AddRef();
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);  // clears the BSTR it held first
  EXPECT_EQ(obj.refs, 3u);
  VariantClear(&b);
  VariantClear(&a);
  EXPECT_EQ(obj.refs, 1u);

  LONG target = 5;
  a.vt = VT_I4 | VT_BYREF;
  a.plVal = &target;
  EXPECT_EQ(VariantClear(&a), S_OK);  // a reference owns nothing
  EXPECT_EQ(target, 5);
  a.vt = 0x7F;
  EXPECT_EQ(VariantClear(&a), DISP_E_BADVARTYPE);
}

struct change_row {
  VARIANT src;
  VARTYPE to;
  HRESULT hr;
  VARIANT want;  // compared by type and value when hr is S_OK
};

VARIANT make(VARTYPE vt) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  return v;
}
VARIANT i2(SHORT x) { VARIANT v = make(VT_I2); v.iVal = x; return v; }
VARIANT i4(LONG x) { VARIANT v = make(VT_I4); v.lVal = x; return v; }
VARIANT r8(double x) { VARIANT v = make(VT_R8); v.dblVal = x; return v; }
VARIANT date(double x) { VARIANT v = make(VT_DATE); v.date = x; return v; }
VARIANT boolean(bool x) { VARIANT v = make(VT_BOOL); v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE; return v; }
VARIANT str(const char16_t* s) { VARIANT v = make(VT_BSTR); v.bstrVal = SysAllocString(s); return v; }

bool same(const VARIANT& a, const VARIANT& b) {
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case VT_EMPTY: case VT_NULL: return true;
    case VT_I2: return a.iVal == b.iVal;
    case VT_I4: return a.lVal == b.lVal;
    case VT_R8: return a.dblVal == b.dblVal;
    case VT_DATE: return std::fabs(a.date - b.date) < 1e-9;
    case VT_BOOL: return a.boolVal == b.boolVal;
    case VT_BSTR: return text(a.bstrVal) == text(b.bstrVal);
    default: return false;
  }
}

std::string show(const VARIANT& v) {
  switch (v.vt) {
    case VT_I2: return "I2 " + std::to_string(v.iVal);
    case VT_I4: return "I4 " + std::to_string(v.lVal);
    case VT_R8: return "R8 " + std::to_string(v.dblVal);
    case VT_DATE: return "DATE " + std::to_string(v.date);
    case VT_BOOL: return "BOOL " + std::to_string(v.boolVal);
    case VT_BSTR: {
      std::string s;
      for (char16_t c : text(v.bstrVal)) s += char(c);
      return "BSTR \"" + s + "\"";
    }
    default: return "vt " + std::to_string(v.vt);
  }
}

TEST(Variant, ChangeTypeTable) {
  change_row rows[] = {
      {make(VT_EMPTY), VT_I4, S_OK, i4(0)},
      {make(VT_EMPTY), VT_BSTR, S_OK, str(u"")},
      {make(VT_EMPTY), VT_BOOL, S_OK, boolean(false)},
      {make(VT_NULL), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {make(VT_NULL), VT_NULL, S_OK, make(VT_NULL)},
      {i4(70000), VT_I2, DISP_E_OVERFLOW, {}},
      {i4(-32768), VT_I2, S_OK, i2(-32768)},
      {i2(-5), VT_I4, S_OK, i4(-5)},
      {r8(2.5), VT_I4, S_OK, i4(2)},  // halves round to even
      {r8(3.5), VT_I4, S_OK, i4(4)},
      {r8(-2.5), VT_I2, S_OK, i2(-2)},
      {r8(1e10), VT_I4, DISP_E_OVERFLOW, {}},
      {i4(7), VT_BOOL, S_OK, boolean(true)},
      {i4(0), VT_BOOL, S_OK, boolean(false)},
      {boolean(true), VT_I4, S_OK, i4(-1)},
      {boolean(true), VT_BSTR, S_OK, str(u"-1")},
      {i4(-123), VT_BSTR, S_OK, str(u"-123")},
      {r8(1.5), VT_BSTR, S_OK, str(u"1.5")},
      {r8(0.1), VT_BSTR, S_OK, str(u"0.1")},
      {r8(1e20), VT_BSTR, S_OK, str(u"1E+20")},
      {str(u" 42 "), VT_I4, S_OK, i4(42)},
      {str(u"-7"), VT_I2, S_OK, i2(-7)},
      {str(u"2.25"), VT_R8, S_OK, r8(2.25)},
      {str(u"abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {str(u""), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {str(u"True"), VT_BOOL, S_OK, boolean(true)},
      {str(u"false"), VT_BOOL, S_OK, boolean(false)},
      {str(u"0"), VT_BOOL, S_OK, boolean(false)},
      {str(u"1/2/2000"), VT_DATE, S_OK, date(36527.0)},
      {str(u"2000-01-02 12:00"), VT_DATE, S_OK, date(36527.5)},
      {str(u"6:00:00 AM"), VT_DATE, S_OK, date(0.25)},
      {str(u"12/30/1899 6:00:00 PM"), VT_DATE, S_OK, date(0.75)},
      {str(u"13/45/2000"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
      {date(36527.5), VT_BSTR, S_OK, str(u"1/2/2000 12:00:00 PM")},
      {date(36527.5), VT_R8, S_OK, r8(36527.5)},
      {r8(36527.0), VT_DATE, S_OK, date(36527.0)},
      {r8(1e9), VT_DATE, DISP_E_OVERFLOW, {}},
      {i4(1), VT_ARRAY | VT_I4, DISP_E_BADVARTYPE, {}},
  };
  for (change_row& r : rows) {
    VARIANT out;
    VariantInit(&out);
    std::string label = show(r.src) + " -> vt " + std::to_string(r.to);
    EXPECT_EQ(VariantChangeType(&out, &r.src, 0, r.to), r.hr) << label;
    if (r.hr == S_OK) {
      EXPECT_TRUE(same(out, r.want)) << label << " gave " << show(out);
    }
    VariantClear(&out);
    VariantClear(&r.src);
    VariantClear(&r.want);
  }
}

TEST(Variant, ChangeTypeInPlaceByReferenceFlagsAndObjects) {
  VARIANT v = str(u"15");
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);  // the source's BSTR is freed once
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 15);

  double target = 2.0;
  VARIANT ref = make(VT_R8 | VT_BYREF);
  ref.pdblVal = &target;
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
  EXPECT_EQ(text(out.bstrVal), u"2");
  VariantClear(&out);

  VARIANT yes = boolean(true);
  ASSERT_EQ(VariantChangeType(&out, &yes, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
  EXPECT_EQ(text(out.bstrVal), u"True");
  VariantClear(&out);

  counted obj;
  VARIANT d = make(VT_DISPATCH);
  d.pdispVal = &obj;
  ASSERT_EQ(VariantChangeType(&out, &d, 0, VT_I4), S_OK);  // the object's value property
  EXPECT_EQ(out.lVal, 42);
  EXPECT_EQ(VariantChangeType(&out, &d, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
  ASSERT_EQ(VariantChangeType(&out, &d, 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(out.punkVal, static_cast<IUnknown*>(&obj));
  EXPECT_EQ(obj.refs, 2u);
  VariantClear(&out);
  EXPECT_EQ(obj.refs, 1u);
}

}  // namespace
