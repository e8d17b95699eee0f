// The container hosting a test control: client site, verbs, extent and close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>
#include "container/ole_container.h"
#include "test_control.h"

namespace {

// Runs a control_host against real windows and a control that records its calls, then compares
// both sides: calls_ holds what the control was told, site_calls() what the host's site was asked.
// SetUp makes a frame, a 300 by 200 pane inside it and the control; each test then builds a local
// host on them. The fixture holds the control's first reference and gives it up in TearDown, so a
// test that releases it early must also null control_.
class Container : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    frame_ = CreateWindowExA(0, "Static", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr,
                             nullptr, nullptr);
    pane_ = CreateWindowExA(0, "Static", "pane", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, frame_, nullptr,
                            nullptr, nullptr);
    // The callback captures this, and the control logs once more while it is destroyed, so its
    // last release must come before the fixture's members go.
    control_ = new hbtest::test_control("hosted", [this](const std::string& call) { calls_.push_back(call); });
  }
  void TearDown() override {
    // Released before the frame is destroyed, because destroying the frame takes the pane and
    // every window inside it along.
    if (control_) control_->Release();
    DestroyWindow(frame_);
    CoUninitialize();
  }

  RECT window_rect_in_pane(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    // A null source window means screen coordinates; the RECT is passed as two points, its top
    // left and bottom right corners.
    MapWindowPoints(nullptr, pane_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  HWND frame_ = nullptr;
  HWND pane_ = nullptr;
  hbtest::test_control* control_ = nullptr;
  std::vector<std::string> calls_;
};

TEST_F(Container, ActivationGivesTheSiteAndTheControlTakesThePane) {
  hb::host::control_host host(pane_, frame_);
  ASSERT_EQ(host.attach(control_), S_OK);
  ASSERT_EQ(host.activate(), S_OK);
  EXPECT_EQ(calls_, (std::vector<std::string>{"SetClientSite site", "DoVerb -5"}));
  // Compared before the test questions the site itself, so these are the requests the control made
  // while activating.
  EXPECT_EQ(host.site_calls(), (std::vector<std::string>{"GetWindow", "GetWindowContext"}));
  ASSERT_NE(control_->window(), nullptr);
  EXPECT_EQ(GetParent(control_->window()), pane_);
  RECT r = window_rect_in_pane(control_->window());
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200);

  // The window context: real frame and document windows and a filled frame record.
  IOleClientSite* site = nullptr;
  ASSERT_EQ(control_->GetClientSite(&site), S_OK);
  IOleInPlaceSite* in_place = nullptr;
  ASSERT_EQ(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&in_place)), S_OK);
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* doc = nullptr;
  RECT position{}, clip{};
  // cb stays zero here, so the check of info.cb below passes only if the site writes the size
  // itself.
  OLEINPLACEFRAMEINFO info{};
  ASSERT_EQ(in_place->GetWindowContext(&frame, &doc, &position, &clip, &info), S_OK);
  HWND w = nullptr;
  EXPECT_EQ(frame->GetWindow(&w), S_OK);
  EXPECT_EQ(w, frame_);
  EXPECT_EQ(doc->GetWindow(&w), S_OK);
  EXPECT_EQ(w, pane_);
  EXPECT_EQ(info.cb, sizeof info);
  EXPECT_EQ(info.hwndFrame, frame_);
  EXPECT_EQ(info.fMDIApp, FALSE);
  EXPECT_EQ(position.right, 300);
  EXPECT_EQ(position.bottom, 200);
  frame->Release();
  doc->Release();
  in_place->Release();
  site->Release();
}

TEST_F(Container, EachVerbOnAnActiveControl) {
  hb::host::control_host host(pane_, frame_);
  ASSERT_EQ(host.attach(control_), S_OK);
  ASSERT_EQ(host.activate(), S_OK);
  IOleObject* object = nullptr;
  ASSERT_EQ(host.control()->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
  struct verb_case {
    LONG verb;
    HRESULT result;
    bool visible;
  };
  // The order matters, since each case starts from the visibility the last one left. After the
  // second HIDE neither activating verb shows the window again; of the verbs listed, only SHOW
  // does.
  const verb_case cases[] = {
      {OLEIVERB_HIDE, S_OK, false},          {OLEIVERB_SHOW, S_OK, true},   {OLEIVERB_HIDE, S_OK, false},
      {OLEIVERB_UIACTIVATE, S_OK, false},    {OLEIVERB_INPLACEACTIVATE, S_OK, false},
      {OLEIVERB_OPEN, E_NOTIMPL, false},     {OLEIVERB_PRIMARY, E_NOTIMPL, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(object->DoVerb(c.verb, nullptr, nullptr, 0, pane_, nullptr), c.result) << c.verb;
    // Reads the window's own style bit. IsWindowVisible would also look at the parents, and the
    // frame is never shown, so it would be false throughout.
    EXPECT_EQ((GetWindowLongA(control_->window(), GWL_STYLE) & WS_VISIBLE) != 0, c.visible) << c.verb;
  }
  object->Release();
}

TEST_F(Container, ResizeMovesThePlaceAndGivesTheExtentInHimetric) {
  hb::host::control_host host(pane_, frame_);
  ASSERT_EQ(host.attach(control_), S_OK);
  ASSERT_EQ(host.activate(), S_OK);
  MoveWindow(pane_, 10, 10, 400, 250, TRUE);
  ASSERT_EQ(host.resize(), S_OK);
  // HIMETRIC counts 2540 units to the inch. At 96 pixels to the inch, 400 * 2540 / 96 = 10583.3
  // and 250 * 2540 / 96 = 6614.6, so these values expect rounding to the nearest unit.
  EXPECT_EQ(calls_.back(), "SetExtent 10583x6615");
  RECT r = window_rect_in_pane(control_->window());
  EXPECT_EQ(r.right - r.left, 400);
  EXPECT_EQ(r.bottom - r.top, 250);

  SIZEL size{};
  EXPECT_EQ(control_->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  EXPECT_EQ(size.cx, 10583);
  EXPECT_EQ(size.cy, 6615);
  EXPECT_EQ(control_->GetExtent(DVASPECT_ICON, &size), E_FAIL);
  EXPECT_EQ(control_->SetExtent(DVASPECT_ICON, &size), DV_E_DVASPECT);
}

TEST_F(Container, CloseHidesDestroysAndLetsTheControlGo) {
  {
    // The host lives in an inner scope so that calls_ is compared after its destructor has run; a
    // second Close from there would show up in the list.
    hb::host::control_host host(pane_, frame_);
    ASSERT_EQ(host.attach(control_), S_OK);
    ASSERT_EQ(host.activate(), S_OK);
    HWND window = control_->window();
    control_->Release();  // the host's reference is the last one
    control_ = nullptr;
    host.close();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(host.control(), nullptr);
    EXPECT_EQ(host.site_calls().back(), "OnShowWindow 0");
  }
  // Close has to precede the null site, because the control reports OnShowWindow through the site
  // it still holds.
  EXPECT_EQ(calls_, (std::vector<std::string>{"SetClientSite site", "DoVerb -5", "Close", "SetClientSite null",
                                              "destroyed hosted"}));
}

TEST_F(Container, AnObjectWithoutIOleObjectIsNotHosted) {
  // The fixed counts keep this stack object alive whatever AddRef and Release calls the host
  // makes.
  struct plain : IUnknown {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
  } object;
  hb::host::control_host host(pane_, frame_);
  EXPECT_EQ(host.attach(&object), E_NOINTERFACE);
  EXPECT_EQ(host.activate(), E_UNEXPECTED);
  EXPECT_EQ(host.create(CLSID_NULL), REGDB_E_CLASSNOTREG);
}

}  // namespace
