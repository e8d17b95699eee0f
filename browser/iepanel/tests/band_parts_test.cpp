// The band's parts in this process: the class factory with the module's
// lock count, and the event sink's reading of the events' arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <exdispid.h>
#include <shlobj.h>
#include <windows.h>

#include "ie_event_handler.h"
#include "iep_factory.h"
#include "module_state.h"

namespace {

// Checks the class factory's lifetime counting and the event sink's argument parsing by calling
// them directly, with no browser. The first test follows the counts step by step: each factory and
// each LockServer(TRUE) adds one to the module's lock count, bands are counted separately, and the
// module may unload only when both counts are zero. The second test feeds hand-built event
// arguments to a sink that records its callbacks, then compares the record with a table.
TEST(BandFactory, EveryFactoryReferenceAndLockKeepsTheModule) {
  EXPECT_EQ(iep_can_unload_now(), S_OK);
  EXPECT_EQ(iep_get_class_object(CLSID_NULL, IID_IClassFactory, nullptr), E_INVALIDARG);
  IClassFactory* first = nullptr;
  IClassFactory* second = nullptr;
  ASSERT_EQ(iep_get_class_object(CLSID_NULL, IID_IClassFactory, reinterpret_cast<void**>(&first)),
            S_OK);
  ASSERT_EQ(iep_get_class_object(CLSID_NULL, IID_IUnknown, reinterpret_cast<void**>(&second)),
            S_OK);
  EXPECT_NE(first, second) << "a factory each";
  EXPECT_EQ(module_lock_count(), 2);
  // Starts as a non-null value, so the check below proves that a refused request clears the output
  // pointer.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(iep_get_class_object(CLSID_NULL, IID_IDispatch, &none), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(module_lock_count(), 2) << "the refused factory is gone";
  EXPECT_EQ(iep_can_unload_now(), S_FALSE);

  EXPECT_EQ(first->CreateInstance(nullptr, IID_IDeskBand, nullptr), E_INVALIDARG);
  // Any non-null outer object will do to ask for aggregation; the second factory is simply at
  // hand.
  EXPECT_EQ(first->CreateInstance(second, IID_IDeskBand, &none), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(first->CreateInstance(nullptr, IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(live_bands(), 0) << "a band without the interface is destroyed";
  IDeskBand* band = nullptr;
  ASSERT_EQ(first->CreateInstance(nullptr, IID_IDeskBand, reinterpret_cast<void**>(&band)), S_OK);
  EXPECT_EQ(live_bands(), 1);

  EXPECT_EQ(first->LockServer(TRUE), S_OK);
  first->Release();
  // Two factories and one lock made 3; releasing the first factory leaves 2.
  EXPECT_EQ(module_lock_count(), 2) << "the other factory and the lock";
  // The lock was taken through the first factory and is given back through the second: the count
  // goes from 2 to 1, and the release below brings it to 0.
  EXPECT_EQ(second->LockServer(FALSE), S_OK);  // the module's count, whichever factory
  second->Release();
  EXPECT_EQ(module_lock_count(), 0);
  EXPECT_EQ(iep_can_unload_now(), S_FALSE) << "a band lives";
  EXPECT_EQ(band->Release(), 0u);
  EXPECT_EQ(iep_can_unload_now(), S_OK);
}

// What the sink heard, event by event.
class recording_sink : public ie_event_handler {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return com_unknown::query_interface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return com_unknown::add_ref(); }
  ULONG STDMETHODCALLTYPE Release() override { return com_unknown::release(); }
  void on_before_navigate(const OLECHAR* url) override { heard.push_back("before " + text(url)); }
  void on_navigate_complete(const OLECHAR* url) override {
    heard.push_back("complete " + text(url));
  }
  void on_document_complete(const OLECHAR* url) override {
    heard.push_back("document " + text(url));
  }
  void on_link_change(const OLECHAR* url) override { heard.push_back("link " + text(url)); }
  // Narrows each character by a cast, which is enough for the ASCII URL used here. The pointer
  // must not be null.
  static std::string text(const OLECHAR* url) {
    std::string out;
    for (; *url; ++url) out += static_cast<char>(*url);
    return out;
  }
  std::vector<std::string> heard;
};

struct event_case {
  DISPID id;
  int count;      // arguments
  int url_at;     // the element that refers to the URL; -1 none
  bool as_value;  // the URL as a plain BSTR instead of by reference
  const char* heard;
};

TEST(EventSink, ReadsTheUrlAtItsPlaceInTheEventsArguments) {
  // COM passes arguments last first, so BeforeNavigate2's URL, the second of seven parameters,
  // sits at element 7 - 1 - 1 = 5, and DocumentComplete's, the second of two, at element 0. The
  // rows with an empty result have a wrong count, a wrong place, a URL passed by value, no URL or
  // an id the sink doesn't handle, and must cause no callback.
  const event_case cases[] = {
      {DISPID_BEFORENAVIGATE2, 7, 5, false, "before http://a.example/"},
      {DISPID_BEFORENAVIGATE2, 5, 4, false, ""},
      {DISPID_BEFORENAVIGATE2, 7, 4, false, ""},
      {DISPID_BEFORENAVIGATE2, 7, 5, true, ""},
      {101, 2, 1, false, "complete http://a.example/"},
      {101, 1, 0, false, ""},
      {DISPID_DOCUMENTCOMPLETE, 2, 0, false, "document http://a.example/"},
      {DISPID_DOCUMENTCOMPLETE, 1, 0, false, ""},
      {DISPID_DOCUMENTCOMPLETE, 2, -1, false, ""},
      {300, 2, 0, false, ""},
  };
  for (const event_case& c : cases) {
    auto* sink = new recording_sink;
    BSTR url = SysAllocString(u"http://a.example/");
    VARIANT referred;
    VariantInit(&referred);
    referred.vt = VT_BSTR;
    referred.bstrVal = url;
    std::vector<VARIANT> args(static_cast<size_t>(c.count));
    for (VARIANT& v : args) {
      VariantInit(&v);
      // The other arguments are integers, so a sink that reads the wrong element finds no URL
      // there.
      v.vt = VT_I4;
    }
    if (c.url_at >= 0) {
      VARIANT& v = args[static_cast<size_t>(c.url_at)];
      if (c.as_value) {
        v.vt = VT_BSTR;
        v.bstrVal = url;
      } else {
        // The form the sink accepts: a reference to another VARIANT that holds the string.
        v.vt = VT_VARIANT | VT_BYREF;
        v.pvarVal = &referred;
      }
    }
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(c.count), 0};
    EXPECT_EQ(sink->Invoke(c.id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              S_OK);
    // An empty text in the table means that no callback is expected, not a callback with an empty
    // URL.
    const std::vector<std::string> expected =
        *c.heard ? std::vector<std::string>{c.heard} : std::vector<std::string>{};
    EXPECT_EQ(sink->heard, expected) << c.id << " " << c.count << " " << c.url_at;
    EXPECT_EQ(sink->Invoke(c.id, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(sink->advise(nullptr), E_INVALIDARG);
    // The variants only borrow the string and are never cleared, so it is freed exactly once,
    // here.
    SysFreeString(url);
    sink->Release();
  }
}

}  // namespace
