// The browser stand-in's web browser object: its location, the navigations
// a band asks for, and events fired to the sinks of its connection point.
#include "web_browser.h"

#include <algorithm>

#include "call_log.h"
#include "com_text.h"

namespace hb::host {

namespace {

// Plays the browser towards a band: navigations it asks for are logged, recorded and handed to a
// callback, and events go out through Invoke to the advised sinks. An event's arguments are
// gathered in an event_args in parameter order; fire() then gives each sink a reversed array of
// them, and the cancel flag can be read afterwards. Both public navigation calls end in
// navigate(), which turns their VARIANTs to text.
void note(const std::string& line) { log_call("bandhost.log", line); }

// A text between quotes on one log line: line ends written as \r and \n.
std::string one_line(const std::string& text) {
  // A CR LF pair comes out as the four characters \r\n, so headers with line ends cannot split a
  // log entry.
  std::string out = "\"";
  for (char c : text) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + "\"";
}

}  // namespace

// Frees just the strings made here. A dispatch pointer is held without a reference, so whoever
// added it must keep the object alive until the event has been fired.
event_args::~event_args() {
  for (BSTR text : texts_) SysFreeString(text);
}

// Puts the value in referred_ and an argument pointing at it in args_. The caller fills the
// returned slot afterwards, which the argument sees because it holds the address.
VARIANT& event_args::referred() {
  referred_.emplace_back();
  VARIANT& v = referred_.back();
  VariantInit(&v);
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_VARIANT | VT_BYREF;
  ref.pvarVal = &v;
  args_.push_back(ref);
  return v;
}

void event_args::add_dispatch(IDispatch* object) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = object;
  args_.push_back(v);
}

void event_args::add_referred_text(const std::string& text) {
  VARIANT& v = referred();
  v.vt = VT_BSTR;
  v.bstrVal = make_bstr(text);
  texts_.push_back(v.bstrVal);
}

void event_args::add_referred_number(LONG value) {
  VARIANT& v = referred();
  v.vt = VT_I4;
  v.lVal = value;
}

void event_args::add_referred_empty() { referred(); }

void event_args::add_text(const std::string& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = make_bstr(text);
  texts_.push_back(v.bstrVal);
  args_.push_back(v);
}

void event_args::add_number(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  args_.push_back(v);
}

// The flag lives in a deque, so the pointer handed to the sinks stays valid when more flags are
// added.
void event_args::add_cancel() {
  bools_.push_back(VARIANT_FALSE);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL | VT_BYREF;
  v.pboolVal = &bools_.back();
  args_.push_back(v);
}

bool event_args::cancelled() const {
  // A sink may write any nonzero value, not just VARIANT_TRUE, and it counts as a cancel.
  return std::any_of(bools_.begin(), bools_.end(), [](VARIANT_BOOL b) { return b != VARIANT_FALSE; });
}

DISPPARAMS event_args::params() {
  // Arguments added as A, B, C are passed as C, B, A. The result points into reversed_, so it
  // holds only until the next call or the end of this object.
  reversed_.assign(args_.rbegin(), args_.rend());
  return DISPPARAMS{reversed_.empty() ? nullptr : reversed_.data(), nullptr, static_cast<UINT>(reversed_.size()), 0};
}

HRESULT web_browser::fire(DISPID id, event_args& args) {
  // The list is a copy with its own references, so a sink that unadvises while it is being called
  // does not disturb the loop.
  std::vector<IDispatch*> sinks = point_.sinks();
  note("fire " + std::to_string(id) + " to " + std::to_string(sinks.size()));
  HRESULT result = S_OK;
  for (IDispatch* sink : sinks) {
    // The array is rebuilt for each sink, but values passed by reference are shared: a later sink
    // sees a cancel set by an earlier one.
    DISPPARAMS params = args.params();
    HRESULT hr = sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    // A failure does not stop the round. Results S_OK, E_FAIL, E_NOTIMPL reach all three sinks and
    // return E_FAIL.
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    sink->Release();
  }
  return result;
}

void web_browser::detach() {
  on_navigate = nullptr;
  point_.release_sinks();
}

HRESULT web_browser::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // IUnknown is answered with the IWebBrowser2 pointer each time, as COM identity requires; the
  // class has two bases that could each supply one.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser || riid == IID_IWebBrowserApp ||
      riid == IID_IWebBrowser2)
    *ppv = static_cast<IWebBrowser2*>(this);
  else if (riid == IID_IConnectionPointContainer)
    *ppv = static_cast<IConnectionPointContainer*>(this);
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG web_browser::Release() {
  // The count starts at 1 for the creator. It is kept in a local because the member is gone after
  // the delete.
  ULONG left = --refs_;
  if (!left) delete this;
  return left;
}

HRESULT web_browser::GetTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

HRESULT web_browser::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  if (!ppCP) return E_POINTER;
  *ppCP = nullptr;
  bool found = riid == DIID_DWebBrowserEvents2;
  note("FindConnectionPoint " + braced(riid) + (found ? " -> found" : " -> none"));
  if (!found) return CONNECT_E_NOCONNECTION;
  *ppCP = &point_;
  point_.AddRef();
  return S_OK;
}

HRESULT web_browser::get_LocationURL(BSTR* LocationURL) {
  if (!LocationURL) return E_POINTER;
  *LocationURL = make_bstr(location_);
  note("get_LocationURL -> " + location_);
  return S_OK;
}

HRESULT web_browser::Refresh() {
  ++refreshes_;
  note("Refresh");
  return S_OK;
}

HRESULT web_browser::Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                              VARIANT* Headers) {
  // The length comes from the BSTR itself, and SysStringLen gives 0 for a null one.
  return navigate("Navigate", narrow_text(URL, static_cast<int>(SysStringLen(URL))), Flags, TargetFrameName, PostData,
                  Headers);
}

HRESULT web_browser::Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                               VARIANT* Headers) {
  if (!URL) return E_INVALIDARG;
  return navigate("Navigate2", variant_text(URL), Flags, TargetFrameName, PostData, Headers);
}

HRESULT web_browser::navigate(const char* method, const std::string& url, VARIANT* flags, VARIANT* target,
                              VARIANT* post_data, VARIANT* headers) {
  navigate_call call{method, url, variant_text(flags), variant_text(target), variant_text(post_data),
                     variant_text(headers)};
  note(call.method + " " + call.url + " flags " + call.flags + " target " + one_line(call.target) + " post " +
       call.post_data + " headers " + one_line(call.headers));
  // Recorded before the callback runs, so the callback already finds it in navigations(). The call
  // is moved from here, which is why the callback gets url instead.
  navigations_.push_back(std::move(call));
  // After detach() there is no callback: the navigation is still recorded and answers S_OK.
  if (on_navigate) on_navigate(url);
  return S_OK;
}

}  // namespace hb::host
