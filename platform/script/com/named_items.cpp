// Named items: names resolved once through GetIDsOfNames, members called
// through Invoke with the arguments as DISPPARAMS wants them.
#include "named_items.h"

#include <array>
#include <vector>

#include "variant_values.h"

namespace hb::script::com {
namespace {

// Lets a script reach the members of the host's items as global names. find walks the items in the
// order they were added, gets each one's IDispatch from the site, and wraps the first that knows
// the name in a member, which the cache returns from then on. A member's call and put convert
// values to VARIANTs, Invoke, and pass a failed HRESULT to failure. Members share ownership of
// their item, so clear cuts them off by nulling its dispatch.
constexpr int kTypeMismatch = 13;
constexpr int kInvalidCall = 5;
constexpr int kOutOfMemory = 7;
constexpr int kNoSuchMember = 438;
constexpr int kWrongArguments = 450;

// Folds A to Z only, so "Print" and "PRINT" share a key while letters outside ASCII keep their
// case and count as different.
std::u16string lower(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r)
    if (c >= 'A' && c <= 'Z') c = char16_t(c + 32);
  return r;
}

std::u16string take(BSTR& b) {
  // The length comes from the BSTR itself, so embedded null characters survive.
  std::u16string s = b ? std::u16string(b, SysStringLen(b)) : std::u16string();
  SysFreeString(b);
  b = nullptr;
  return s;
}

// The error an Invoke failure stops the script with; an exception brings
// the host's own number and texts.
int failure(HRESULT hr, EXCEPINFO& info) {
  if (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME) return kNoSuchMember;
  if (hr == DISP_E_BADPARAMCOUNT) return kWrongArguments;
  if (hr == DISP_E_TYPEMISMATCH) return kTypeMismatch;
  if (hr == E_OUTOFMEMORY) return kOutOfMemory;
  if (hr != DISP_E_EXCEPTION) return kInvalidCall;
  // A host may leave the texts to this callback, so it has to run before they are taken.
  if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
  std::u16string source = take(info.bstrSource);
  std::u16string description = take(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  // A control-facility code carries the language's own number.
  int number = info.scode ? ((static_cast<uint32_t>(info.scode) >> 16) == 0x800A ? (info.scode & 0xFFFF) : info.scode)
                          : info.wCode;
  // An scode of 0x800A01B6 gives 438, its low 16 bits, while 0x80070005 is passed on whole as a
  // negative number; an scode of 0 falls back to wCode.
  raise_host_error(number, std::move(source), std::move(description));
}

class member final : public host_name {
 public:
  member(std::shared_ptr<named_item> item, DISPID id) : item_(std::move(item)), id_(id) {}

  int call(std::span<argument> args, value* result) override {
    IDispatch* d = item_->dispatch;
    if (!d) return kNoSuchMember;
    // DISPPARAMS lists the arguments last first; a variable goes by
    // reference (VT_BYREF | VT_VARIANT) to a copy that is written back.
    // Few arguments stay on the stack; only the ones in use are cleared.
    constexpr size_t kInline = 8;
    const size_t n = args.size();
    VARIANT inline_values[kInline], inline_passed[kInline];
    std::vector<VARIANT> more(n > kInline ? 2 * n : 0);
    // Up to 8 arguments use the stack arrays; 10 would use a vector of 20, values in the first
    // half and passed in the second.
    VARIANT* values = n > kInline ? more.data() : inline_values;
    VARIANT* passed = n > kInline ? more.data() + n : inline_passed;
    struct clear_guard {
      VARIANT* v;
      size_t n = 0;
      ~clear_guard() {
        for (size_t i = 0; i < n; ++i) VariantClear(&v[i]);
      }
    } guard{values};
    for (size_t i = 0; i < n; ++i) {
      VARIANT& slot = passed[n - 1 - i];
      VariantInit(&values[i]);
      // Raised right after each VariantInit, so an early return clears the slots set up so far and
      // none that is still uninitialised.
      guard.n = i + 1;
      if (!to_variant(*args[i].v, values[i])) return kOutOfMemory;
      if (args[i].by_ref) {
        V_VT(&slot) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&slot) = &values[i];
      } else {
        slot = values[i];  // owned by values[i]; passed by value
      }
    }
    DISPPARAMS params{n ? passed : nullptr, nullptr, static_cast<UINT>(n), 0};
    owned_variant out;
    EXCEPINFO info{};
    UINT arg_error = 0;
    HRESULT hr = d->Invoke(id_, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, &out.v, &info,
                           &arg_error);
    if (FAILED(hr)) return failure(hr, info);
    // Reached only after a successful Invoke, so a failed call writes nothing back to the script's
    // variables.
    for (size_t i = 0; i < n; ++i)
      if (args[i].by_ref)
        if (int e = from_variant(values[i], *args[i].v, false)) return e;
    value got;
    // Converted even when the caller wants no result, so a kind from_variant refuses stops the
    // script either way.
    if (int e = from_variant(out.v, got, true)) return e;
    if (result) *result = std::move(got);
    return 0;
  }

  int put(const value& v) override {
    IDispatch* d = item_->dispatch;
    if (!d) return kNoSuchMember;
    owned_variant arg;
    if (!to_variant(v, arg.v)) return kOutOfMemory;
    // Automation expects the new value of a property put as a named argument with this id.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&arg.v, &named, 1, 1};
    EXCEPINFO info{};
    UINT arg_error = 0;
    HRESULT hr = d->Invoke(id_, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, &info, &arg_error);
    return FAILED(hr) ? failure(hr, info) : 0;
  }

 private:
  std::shared_ptr<named_item> item_;
  DISPID id_;
};

}  // namespace

bool named_items::add(const std::u16string& name, DWORD flags) {
  const std::u16string key = lower(name);
  for (const auto& item : items_)
    if (lower(item->name) == key) return false;
  auto item = std::make_shared<named_item>();
  item->name = name;
  item->flags = flags;
  items_.push_back(std::move(item));
  resolved_.clear();  // a name no item knew may be the new item's
  return true;
}

void named_items::clear() {
  for (auto& item : items_) {
    if (item->dispatch) item->dispatch->Release();
    item->dispatch = nullptr;
  }
  items_.clear();
  resolved_.clear();
}

IDispatch* named_items::dispatch_of(named_item& item) {
  if (item.asked) return item.dispatch;
  if (!site_) return nullptr;
  // Set before the site is asked, so a refusal is remembered and not asked for again; with no site
  // yet, the item stays open for a later try.
  item.asked = true;
  IUnknown* unknown = nullptr;
  if (FAILED(site_->GetItemInfo(item.name.c_str(), SCRIPTINFO_IUNKNOWN, &unknown, nullptr)) || !unknown)
    return nullptr;
  void* d = nullptr;
  if (FAILED(unknown->QueryInterface(IID_IDispatch, &d))) d = nullptr;
  unknown->Release();
  item.dispatch = static_cast<IDispatch*>(d);
  return item.dispatch;
}

std::shared_ptr<host_name> named_items::find(std::u16string_view name) {
  std::u16string key = lower(name);
  auto known = resolved_.find(key);
  if (known != resolved_.end()) return known->second;
  std::shared_ptr<host_name> found;
  std::u16string spelled(name);
  for (const auto& item : items_) {
    if (!(item->flags & SCRIPTITEM_GLOBALMEMBERS)) continue;
    IDispatch* d = dispatch_of(*item);
    if (!d) continue;
    LPOLESTR names[] = {spelled.data()};
    DISPID id = DISPID_UNKNOWN;
    if (SUCCEEDED(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) {
      found = std::make_shared<member>(item, id);
      break;
    }
  }
  // A miss is stored as null too, so an unknown name does not go through the items again until add
  // or clear empties the cache.
  resolved_.emplace(std::move(key), found);
  return found;
}

}  // namespace hb::script::com
