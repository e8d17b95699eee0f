// Automation of command targets: the dispatch map that names a class's
// methods and properties, the parameter and result kinds they take, and the
// checked calls the map's entries hold. Part of <afxwin.h>.
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

// Parameter kinds of a dispatch-map entry, one code each, written one after
// the other ("VTS_BSTR VTS_I4"). A VTS_BSTR parameter is received as LPCTSTR
// (the text in the code page), VTS_I4 and VTS_BOOL as integers (a Boolean is
// TRUE for any non-zero value), VTS_PVARIANT as VARIANT* (the caller's
// variable, passed by reference).
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_BSTR "\x08"
#define VTS_BOOL "\x0B"
#define VTS_PVARIANT "\x4C"

// The code of a by-reference parameter in VTS_ strings.
#define VT_MFCBYREF 0x40

namespace hb::mfc {

constexpr unsigned kMaxDispParams = 16;

// The arguments of one call, converted to the entry's parameter kinds.
struct disp_args {
  VARTYPE vt[kMaxDispParams];            // the kind of each parameter
  const VARIANT* value[kMaxDispParams];  // integers, converted; by-reference: the caller's variable
  LPCSTR text[kMaxDispParams];           // texts
};

// An entry's call: the member function with the converted arguments, its
// result stored in *result (VT_EMPTY for none).
using disp_call = void (*)(CCmdTarget* target, const disp_args& args, VARIANT* result);

template <class F>
struct disp_member;
template <class C, class R, class... A>
struct disp_member<R (C::*)(A...)> {
  using cls = C;
  using ret = R;
  using args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct disp_member<R (C::*)(A...) const> : disp_member<R (C::*)(A...)> {};

template <class T>
T disp_arg(const disp_args& a, unsigned i) {
  if constexpr (std::is_same_v<T, LPCSTR>) {
    return a.text[i];
  } else if constexpr (std::is_same_v<T, VARIANT*>) {
    return const_cast<VARIANT*>(a.value[i]);
  } else {
    static_assert(std::is_integral_v<T>, "a dispatch parameter is LPCTSTR, an integer or VARIANT*");
    if (a.vt[i] == VT_BOOL) return static_cast<T>(a.value[i]->boolVal != 0);
    if (a.vt[i] == VT_I2) return static_cast<T>(a.value[i]->iVal);
    return static_cast<T>(a.value[i]->lVal);
  }
}

template <VARTYPE RV, class R>
void disp_store(R value, VARIANT* result) {
  VariantInit(result);
  if constexpr (std::is_same_v<R, BSTR>) {
    result->vt = VT_BSTR;
    result->bstrVal = value;
  } else if constexpr (RV == VT_BOOL) {
    result->vt = VT_BOOL;
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  } else if constexpr (RV == VT_I2) {
    result->vt = VT_I2;
    result->iVal = static_cast<SHORT>(value);
  } else {
    result->vt = VT_I4;
    result->lVal = static_cast<LONG>(value);
  }
}

template <auto PMF, VARTYPE RV>
void disp_invoke(CCmdTarget* target, const disp_args& a, VARIANT* result) {
  using M = disp_member<decltype(PMF)>;
  auto* self = static_cast<typename M::cls*>(target);
  [&]<size_t... I>(std::index_sequence<I...>) {
    if constexpr (std::is_void_v<typename M::ret>) {
      (self->*PMF)(disp_arg<std::tuple_element_t<I, typename M::args>>(a, I)...);
      VariantInit(result);
    } else {
      disp_store<RV>((self->*PMF)(disp_arg<std::tuple_element_t<I, typename M::args>>(a, I)...),
                     result);
    }
  }
  (std::make_index_sequence<std::tuple_size_v<typename M::args>>{});
}

// Whether a C++ parameter type takes a parameter code.
template <class T>
consteval bool disp_param_fits(unsigned char code) {
  if (code == (VT_MFCBYREF | VT_VARIANT)) return std::is_same_v<T, VARIANT*>;
  if (code == VT_BSTR) return std::is_same_v<T, LPCSTR>;
  if (code == VT_I4 || code == VT_BOOL || code == VT_I2) return std::is_integral_v<T>;
  return false;
}

template <class R>
consteval bool disp_result_fits(VARTYPE vt) {
  if (vt == VT_EMPTY) return std::is_void_v<R>;
  if (vt == VT_BSTR) return std::is_same_v<R, BSTR>;
  if (vt == VT_I4 || vt == VT_BOOL || vt == VT_I2) return std::is_integral_v<R>;
  return false;
}

template <class Args, size_t... I>
consteval bool disp_params_fit(const char* codes, std::index_sequence<I...>) {
  size_t n = 0;
  while (codes[n]) ++n;
  if (n != sizeof...(I) || n > kMaxDispParams) return false;
  return (disp_param_fits<std::tuple_element_t<I, Args>>(static_cast<unsigned char>(codes[I])) &&
          ...);
}

// The call of a method entry, refused at compile time when the member
// function does not take the parameter codes or give the result kind.
template <auto PMF, VARTYPE RV>
consteval disp_call disp_method_call(const char* codes) {
  using M = disp_member<decltype(PMF)>;
  constexpr size_t n = std::tuple_size_v<typename M::args>;
  if (!disp_params_fit<typename M::args>(codes, std::make_index_sequence<n>{}))
    throw "the member function's parameters do not match the entry's VTS_ codes";
  if (!disp_result_fits<typename M::ret>(RV))
    throw "the member function's result does not match the entry's type";
  return &disp_invoke<PMF, RV>;
}

// The get and put of a property entry, checked the same way.
template <auto PMF, VARTYPE VT>
consteval disp_call disp_get_call() {
  using M = disp_member<decltype(PMF)>;
  if (std::tuple_size_v<typename M::args> != 0 || !disp_result_fits<typename M::ret>(VT))
    throw "a property's get takes nothing and gives the property's type";
  return &disp_invoke<PMF, VT>;
}

template <auto PMF, VARTYPE VT>
consteval disp_call disp_set_call() {
  using M = disp_member<decltype(PMF)>;
  constexpr char codes[2] = {static_cast<char>(VT), 0};
  if (!std::is_void_v<typename M::ret> ||
      !disp_params_fit<typename M::args>(codes, std::make_index_sequence<1>{}))
    throw "a property's put takes the property's type and gives nothing";
  return &disp_invoke<PMF, VT_EMPTY>;
}

}  // namespace hb::mfc

struct AFX_DISPMAP_ENTRY {
  LPCTSTR lpszName;           // the name scripts call it by (compared without case)
  LPCSTR lpszParams;          // a method's parameter codes (VTS_); NULL for a property
  VARTYPE vt;                 // a method's result, a property's type
  hb::mfc::disp_call pfn;     // the method, or the property's get
  hb::mfc::disp_call pfnSet;  // the property's put
};

struct AFX_DISPMAP {
  const AFX_DISPMAP*(PASCAL* pfnGetBaseMap)();
  const AFX_DISPMAP_ENTRY* lpEntries;
};

#define DECLARE_DISPATCH_MAP()                           \
 protected:                                              \
  static const AFX_DISPMAP* PASCAL GetThisDispatchMap(); \
  const AFX_DISPMAP* GetDispatchMap() const override;

// The entries' DISPIDs follow the table's order: 1 for the first entry of
// the class's own map; a base class's entries carry its depth in the high
// word.
#define BEGIN_DISPATCH_MAP(theClass, baseClass)              \
  const AFX_DISPMAP* theClass::GetDispatchMap() const {      \
    return GetThisDispatchMap();                             \
  }                                                          \
  const AFX_DISPMAP* PASCAL theClass::GetThisDispatchMap() { \
    typedef baseClass TheBaseClass;                          \
    static const AFX_DISPMAP_ENTRY _dispatchEntries[] = {
// clang-format off
#define END_DISPATCH_MAP()                                                                         \
  {nullptr, nullptr, VT_EMPTY, nullptr, nullptr}};                                                 \
  static const AFX_DISPMAP dispatchMap = {&TheBaseClass::GetThisDispatchMap, &_dispatchEntries[0]}; \
  return &dispatchMap;                                                                             \
  }
// clang-format on

// A method: DISP_FUNCTION(CMyHost, "GetName", GetName, VT_BSTR, VTS_I4 VTS_PVARIANT).
#define DISP_FUNCTION(theClass, szExternalName, pfnMember, vtRetVal, vtsParams) \
  {szExternalName, vtsParams, vtRetVal,                                         \
   ::hb::mfc::disp_method_call<&theClass::pfnMember, vtRetVal>(vtsParams), nullptr},
// A property with a get (no parameters) and a put (one of the property's type).
#define DISP_PROPERTY_EX(theClass, szExternalName, pfnGet, pfnSet, vtPropType)                     \
  {szExternalName, nullptr, vtPropType, ::hb::mfc::disp_get_call<&theClass::pfnGet, vtPropType>(), \
   ::hb::mfc::disp_set_call<&theClass::pfnSet, vtPropType>()},
