// The tests' script host: its site, site window and automation object.
#include "script_host.h"

#include <string>

namespace hbtest_script {
namespace {

// Starting at 1 keeps the ids clear of DISPID_VALUE, which is 0, and of the negative ids that
// Automation reserves.
enum member_id : DISPID { kNote = 1, kAdd, kEcho, kBump, kGetNextApp, kInstallDir, kFail, kPi, kPair };

// The names must be in lower case, because GetIDsOfNames lowers the caller's name before it
// compares.
const std::pair<const char16_t*, DISPID> kMembers[] = {
    {u"note", kNote},   {u"add", kAdd},       {u"echo", kEcho},       {u"bump", kBump}, {u"getnextapp", kGetNextApp},
    {u"installdir", kInstallDir}, {u"fail", kFail}, {u"pi", kPi}, {u"pair", kPair},
};

// Changes only A to Z, which is enough for the ASCII names in kMembers.
std::u16string lower(const char16_t* s) {
  std::u16string r = s;
  for (char16_t& c : r)
    if (c >= 'A' && c <= 'Z') c = char16_t(c + 32);
  return r;
}

std::u16string number_text(long n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// A null BSTR is a valid empty string. Kinds not listed, references among them, give "?", so
// callers pass arguments through value_arg first.
std::u16string text_of(const VARIANT& v) {
  switch (V_VT(&v)) {
    case VT_BSTR: return V_BSTR(&v) ? std::u16string(V_BSTR(&v)) : std::u16string();
    case VT_I4: return number_text(V_I4(&v));
    case VT_I2: return number_text(V_I2(&v));
    case VT_BOOL: return V_BOOL(&v) ? u"True" : u"False";
    default: return u"?";
  }
}

// The argument at the script's position `i`: DISPPARAMS lists them last first.
VARIANT& arg(DISPPARAMS* p, UINT i) { return p->rgvarg[p->cArgs - 1 - i]; }

// Its value, read through a reference as an automation object's argument
// coercion reads it.
const VARIANT& value_arg(DISPPARAMS* p, UINT i) {
  const VARIANT& a = arg(p, i);
  return V_VT(&a) == (VT_BYREF | VT_VARIANT) ? *V_VARIANTREF(&a) : a;
}

// Takes the two integer kinds and converts nothing else; on false, out is left as it was.
bool long_of(const VARIANT& v, LONG& out) {
  if (V_VT(&v) == VT_I4) out = V_I4(&v);
  else if (V_VT(&v) == VT_I2) out = V_I2(&v);
  else return false;
  return true;
}

// v is null when the caller wants no result. The old content is overwritten without being freed,
// so a variant that holds a value must be cleared first, as kBump does. The new string belongs to
// whoever holds the variant.
void set_text(VARIANT* v, const std::u16string& s) {
  if (!v) return;
  V_VT(v) = VT_BSTR;
  V_BSTR(v) = SysAllocString(s.c_str());
}

}  // namespace

HRESULT host_object::QueryInterface(REFIID iid, void** out) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT host_object::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  // Only a member name is resolved; further entries would be names of arguments, which this object
  // does not have.
  if (count != 1) return E_INVALIDARG;
  std::u16string key = lower(names[0]);
  // Counted before the lookup, so unknown names are counted too, under their lower-case form.
  ++name_lookups[key];
  for (const auto& [name, id] : kMembers)
    if (key == name) {
      ids[0] = id;
      return S_OK;
    }
  ids[0] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT host_object::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result, EXCEPINFO* info,
                            UINT*) {
  // The call is recorded before any check, so refused calls show up as well. The flags pile up
  // over all calls, while the argument kinds are those of the last call, in the script's order.
  invoke_flags.push_back(flags);
  arg_kinds.clear();
  for (UINT i = 0; i < p->cArgs; ++i) arg_kinds.push_back(V_VT(&arg(p, i)));
  last_named_args = p->cNamedArgs;
  last_named_id = p->cNamedArgs ? p->rgdispidNamedArgs[0] : 0;
  const bool put = flags & DISPATCH_PROPERTYPUT;
  // installdir is the one member that can be assigned.
  if (put && id != kInstallDir) return DISP_E_MEMBERNOTFOUND;
  auto want = [&](UINT n) { return p->cArgs == n; };
  switch (id) {
    case kNote:
      if (!want(1)) return DISP_E_BADPARAMCOUNT;
      log.push_back(text_of(value_arg(p, 0)));
      // Signalled after the entry is in the log, so a waiter that wakes finds it there.
      if (noted) SetEvent(noted);
      return S_OK;
    case kAdd: {
      if (!want(2)) return DISP_E_BADPARAMCOUNT;
      LONG a = 0, b = 0;
      if (!long_of(value_arg(p, 0), a) || !long_of(value_arg(p, 1), b)) return DISP_E_TYPEMISMATCH;
      // The argument checks come first, so a call that discards its result still fails on bad
      // arguments.
      if (result) {
        V_VT(result) = VT_I4;
        V_I4(result) = a + b;
      }
      return S_OK;
    }
    case kEcho:
      if (!want(1)) return DISP_E_BADPARAMCOUNT;
      set_text(result, text_of(value_arg(p, 0)));
      return S_OK;
    case kPair:
      if (!want(2)) return DISP_E_BADPARAMCOUNT;
      set_text(result, text_of(value_arg(p, 0)) + u"-" + text_of(value_arg(p, 1)));
      return S_OK;
    case kBump: {
      if (!want(1)) return DISP_E_BADPARAMCOUNT;
      // Takes the raw argument and not value_arg, because the change has to reach the caller's own
      // variable through the reference.
      VARIANT& a = arg(p, 0);
      if (V_VT(&a) != (VT_BYREF | VT_VARIANT)) return DISP_E_TYPEMISMATCH;
      VARIANT* v = V_VARIANTREF(&a);
      if (V_VT(v) == VT_I4) {
        ++V_I4(v);
      } else if (V_VT(v) == VT_BOOL) {
        V_BOOL(v) = V_BOOL(v) ? VARIANT_FALSE : VARIANT_TRUE;
      } else if (V_VT(v) == VT_BSTR) {
        // The text is copied before VariantClear frees the string it came from; "ab" becomes
        // "ab!".
        std::u16string s = text_of(*v) + u"!";
        VariantClear(v);
        set_text(v, s);
      } else {
        return DISP_E_TYPEMISMATCH;
      }
      return S_OK;
    }
    case kGetNextApp: {
      if (!want(1)) return DISP_E_BADPARAMCOUNT;
      VARIANT& a = arg(p, 0);
      if (V_VT(&a) != (VT_BYREF | VT_VARIANT)) return DISP_E_TYPEMISMATCH;
      VARIANT* v = V_VARIANTREF(&a);
      LONG pos = 0;
      if (!long_of(*v, pos)) return DISP_E_TYPEMISMATCH;
      set_text(result, u"app" + number_text(pos));
      VariantClear(v);
      V_VT(v) = VT_I4;
      // Steps an enumeration whose position the caller holds: 0 returns "app0" and leaves 1, and
      // so on up to 3, which returns "app3" and leaves 0.
      V_I4(v) = pos < 3 ? pos + 1 : 0;
      return S_OK;
    }
    case kInstallDir:
      if (put) {
        // By Automation's convention the new value of a property put is a named argument with the
        // id DISPID_PROPERTYPUT.
        if (!want(1) || p->cNamedArgs != 1 || p->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return DISP_E_PARAMNOTFOUND;
        install_dir = text_of(value_arg(p, 0));
        return S_OK;
      }
      if (!want(0)) return DISP_E_BADPARAMCOUNT;
      set_text(result, install_dir);
      return S_OK;
    case kFail:
      if (info) {
        *info = EXCEPINFO{};
        // The strings pass to the caller, which has to free them. A caller without info still gets
        // DISP_E_EXCEPTION.
        info->bstrSource = SysAllocString(u"Test host");
        info->bstrDescription = SysAllocString(u"The host refused");
        info->scode = E_FAIL;
      }
      return DISP_E_EXCEPTION;
    case kPi:
      if (result) {
        V_VT(result) = VT_R8;
        V_R8(result) = 3.14;
      }
      return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT site::QueryInterface(REFIID iid, void** out) {
  // The two interfaces are separate bases with their own pointers, so each needs its cast.
  // IUnknown goes through IActiveScriptSite, which gives one identity for the object.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IActiveScriptSite)) {
    *out = static_cast<IActiveScriptSite*>(this);
  } else if (IsEqualIID(iid, IID_IActiveScriptSiteWindow)) {
    *out = static_cast<IActiveScriptSiteWindow*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

HRESULT site::GetItemInfo(LPCOLESTR name, DWORD, IUnknown** item, ITypeInfo**) {
  // Counts refused requests too.
  ++item_requests;
  if (lower(name) != u"inst" || !item) return E_INVALIDARG;
  *item = &item_;
  // The caller releases the pointer it receives, so it gets a reference of its own.
  item_.AddRef();
  return S_OK;
}

HRESULT site::OnScriptError(IActiveScriptError* error) {
  reported_error r;
  // Zeroed, so a field that GetExceptionInfo does not fill stays null and reads as an empty text
  // below.
  EXCEPINFO info{};
  error->GetExceptionInfo(&info);
  r.source = info.bstrSource ? info.bstrSource : u"";
  r.description = info.bstrDescription ? info.bstrDescription : u"";
  r.scode = info.scode;
  r.code = info.wCode;
  // The strings belong to this method once it has received them, and r already holds copies.
  // SysFreeString accepts null.
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  error->GetSourcePosition(&r.context, &r.line, &r.position);
  BSTR line = nullptr;
  error->GetSourceLineText(&line);
  r.line_text = line ? line : u"";
  SysFreeString(line);
  errors.push_back(r);
  // The test sets this answer beforehand, so it decides what the engine hears after an error.
  return error_answer;
}

}  // namespace hbtest_script
