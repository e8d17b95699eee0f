// Automation of command targets: the IDispatch that an object's dispatch
// map answers, with names looked up without case, DISPIDs in table order,
// and arguments counted, checked and converted before the member runs.
#include <cstring>
#include <string>

#include "mfc_internal.h"

namespace hb::mfc {
namespace {

const AFX_DISPMAP* base_of(const AFX_DISPMAP* map) {
  return map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr;
}

// The entry a DISPID names: its depth in the map chain in the high word,
// its place in that map (from 1) in the low word.
const AFX_DISPMAP_ENTRY* entry_of(const AFX_DISPMAP* map, DISPID id) {
  if (id <= 0 || LOWORD(id) == 0) return nullptr;
  for (unsigned depth = HIWORD(id); map && depth > 0; --depth) map = base_of(map);
  if (!map) return nullptr;
  unsigned index = LOWORD(id);
  for (unsigned i = 0; i < index; ++i)
    if (!map->lpEntries[i].lpszName) return nullptr;
  return &map->lpEntries[index - 1];
}

// Entry names are ASCII: other code units never match.
bool same_name(const OLECHAR* wide, const char* name) {
  auto fold = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (; *wide && *name; ++wide, ++name)
    if (fold(*wide) != fold(static_cast<unsigned char>(*name))) return false;
  return *wide == 0 && *name == 0;
}

// The converted arguments of one call and what they hold until it ends.
// Only the arguments that needed a conversion hold a variant to free.
struct call_frame {
  disp_args args;
  VARIANT converted[kMaxDispParams];
  std::string text[kMaxDispParams];
  unsigned held = 0;  // bit i: converted[i] holds a value

  call_frame() = default;
  ~call_frame() {
    for (unsigned i = 0; held >> i; ++i)
      if (held & (1u << i)) VariantClear(&converted[i]);
  }
  call_frame(const call_frame&) = delete;
  call_frame& operator=(const call_frame&) = delete;

  // The argument changed to vt in converted[i]; false when it cannot be.
  bool change(unsigned i, const VARIANT* source, VARTYPE vt) {
    VariantInit(&converted[i]);
    held |= 1u << i;
    return SUCCEEDED(VariantChangeType(&converted[i], source, 0, vt));
  }
};

void to_text(BSTR text, std::string& out) {
  int length = static_cast<int>(SysStringLen(text));
  if (length == 0) {
    out.clear();
    return;
  }
  int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  out.resize(static_cast<size_t>(size > 0 ? size : 0));
  if (size > 0) WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), size, nullptr, nullptr);
}

// One argument (rgvarg holds them last first) in its parameter's kind.
bool convert(call_frame& f, unsigned i, unsigned char code, const VARIANT* given) {
  disp_args& a = f.args;
  if (code == (VT_MFCBYREF | VT_VARIANT)) {
    // Only a variable passed by reference is written through.
    if (given->vt != (VT_BYREF | VT_VARIANT) || !given->pvarVal) return false;
    a.vt[i] = VT_VARIANT;
    a.value[i] = given->pvarVal;
    return true;
  }
  const VARIANT* source = given;
  if (source->vt == (VT_BYREF | VT_VARIANT)) {
    if (!source->pvarVal) return false;
    source = source->pvarVal;
  }
  a.vt[i] = code;
  if (code == VT_BSTR) {
    BSTR text = nullptr;
    if (source->vt == VT_BSTR) {
      text = source->bstrVal;
    } else {
      if (!f.change(i, source, VT_BSTR)) return false;
      text = f.converted[i].bstrVal;
    }
    to_text(text, f.text[i]);
    a.text[i] = f.text[i].c_str();
    return true;
  }
  if (!f.change(i, source, code)) return false;
  a.value[i] = &f.converted[i];
  return true;
}

}  // namespace

struct dispatch_part final : IDispatch {
  explicit dispatch_part(CCmdTarget* o) : owner(o) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // The owner holds the object: the count only tells how many hold its face.
  ULONG STDMETHODCALLTYPE Release() override { return refs > 0 ? --refs : 0; }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_INVALIDARG;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* arg_error) override;

  HRESULT call(disp_call fn, const char* codes, DISPPARAMS* params, VARIANT* result,
               UINT* arg_error);

  CCmdTarget* owner;
  ULONG refs = 0;
};

HRESULT dispatch_part::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids) return E_INVALIDARG;
  if (count == 0) return S_OK;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (!names[0]) return DISP_E_UNKNOWNNAME;
  unsigned depth = 0;
  for (const AFX_DISPMAP* map = owner->GetDispatchMap(); map && ids[0] == DISPID_UNKNOWN;
       map = base_of(map), ++depth)
    for (unsigned i = 0; map->lpEntries[i].lpszName; ++i)
      if (same_name(names[0], map->lpEntries[i].lpszName)) {
        ids[0] = static_cast<DISPID>(MAKELONG(i + 1, depth));
        break;
      }
  // Parameters are not named here: any name after the member's is unknown.
  return ids[0] != DISPID_UNKNOWN && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT dispatch_part::call(disp_call fn, const char* codes, DISPPARAMS* params, VARIANT* result,
                            UINT* arg_error) {
  call_frame f;
  unsigned n = params->cArgs;
  for (unsigned i = 0; i < n; ++i) {
    unsigned at = n - 1 - i;  // rgvarg holds the last argument first
    if (!convert(f, i, static_cast<unsigned char>(codes[i]), &params->rgvarg[at])) {
      if (arg_error) *arg_error = at;
      return DISP_E_TYPEMISMATCH;
    }
  }
  VARIANT answer;
  try {
    fn(owner, f.args, &answer);
  } catch (CException* e) {
    e->Delete();
    return DISP_E_EXCEPTION;
  } catch (...) {
    return DISP_E_EXCEPTION;
  }
  if (result)
    *result = answer;
  else
    VariantClear(&answer);
  return S_OK;
}

HRESULT dispatch_part::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO*, UINT* arg_error) {
  if (!params || (params->cArgs && !params->rgvarg)) return E_INVALIDARG;
  state_scope state(owner->m_pModuleState);
  const AFX_DISPMAP_ENTRY* e = entry_of(owner->GetDispatchMap(), id);
  if (!e) return DISP_E_MEMBERNOTFOUND;
  bool property = e->lpszParams == nullptr;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    if (!property || !e->pfnSet) return DISP_E_MEMBERNOTFOUND;
    if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    if (params->cNamedArgs > 1 ||
        (params->cNamedArgs == 1 &&
         (!params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
      return DISP_E_NONAMEDARGS;
    const char codes[2] = {static_cast<char>(e->vt), 0};
    return call(e->pfnSet, codes, params, result, arg_error);
  }
  // A method may be read as a property; a property's get as a method.
  if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
  if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
  const char* codes = property ? "" : e->lpszParams;
  // The count is checked before any argument is read.
  if (params->cArgs != std::strlen(codes)) return DISP_E_BADPARAMCOUNT;
  return call(e->pfn, codes, params, result, arg_error);
}

}  // namespace hb::mfc

using namespace hb::mfc;

CCmdTarget::~CCmdTarget() {
  delete m_pDispatch;
}

void CCmdTarget::EnableAutomation() {
  if (!m_pDispatch) m_pDispatch = new dispatch_part(this);
}

LPDISPATCH CCmdTarget::GetIDispatch(BOOL bAddRef) {
  if (!m_pDispatch) return nullptr;
  if (bAddRef) m_pDispatch->AddRef();
  return m_pDispatch;
}

const AFX_DISPMAP* PASCAL CCmdTarget::GetThisDispatchMap() {
  static const AFX_DISPMAP_ENTRY entries[] = {{nullptr, nullptr, VT_EMPTY, nullptr, nullptr}};
  static const AFX_DISPMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_DISPMAP* CCmdTarget::GetDispatchMap() const {
  return GetThisDispatchMap();
}
