// The view control in a test OLE container (the test's own client and
// in-place sites): verbs, extent, class identifier, persistence and advise
// answers, and Close with and without a site.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <functional>
#include <string>
#include <vector>

#include "hb_test.h"
#include "interfaces/harbelt_ids.h"
#include "log_fixture.h"
#include "view/ax_ctrl.h"

namespace logtest {
namespace {

// The container's client site, which is also its in-place site.
class test_site : public IOleClientSite, public IOleInPlaceSite {
 public:
  // The window is what GetWindow answers, and so becomes the parent of the window the control
  // creates on activation.
  explicit test_site(HWND window) : window_(window) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both bases carry an IUnknown. It is answered through IOleClientSite, so the object has one
    // identity for whoever compares pointers.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) *out = static_cast<IOleClientSite*>(this);
    // With in_place set to false the same object acts as a container that cannot activate in
    // place.
    if (iid == IID_IOleInPlaceSite && in_place) *out = static_cast<IOleInPlaceSite*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Counts but never deletes: the tests keep the site on their stack and read refs to see what the
  // control still holds.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL show) override {
    // Keeps the calls in order, so a test sees how often the control reported as well as what it
    // reported.
    shown.push_back(show != FALSE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }
  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    *out = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO) override {
    *frame = nullptr;
    *document = nullptr;
    *position = place;
    *clip = place;
    // Frame and document are null, which leaves the control nothing to release. The place is read
    // at each call, so a test can change it between activation and SetExtent.
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

  // Edges, not a size: the window is 330 - 10 = 320 wide and 220 - 20 = 200 high.
  RECT place{10, 20, 330, 220};
  bool in_place = true;
  std::vector<bool> shown;
  // Starts at 1 for the test itself, so a count of 2 means that the control holds one reference.
  ULONG refs = 1;

 private:
  HWND window_;
};

// Gives each test a visible top-level window as the container and a fresh control with neither
// site nor window. A test that needs a site makes its own.
class OleContainer : public LogModule {
 protected:
  void SetUp() override {
    LogModule::SetUp();
    frame = CreateWindowExA(0, "STATIC", "console", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                            nullptr);
    // The fixture owns this reference and gives it back in TearDown.
    control = static_cast<ax_ctrl*>(create_ax_ctrl());
  }
  void TearDown() override {
    // A test that releases the control itself must set the pointer to null, or it would be
    // released twice here. The control goes before the frame, which is the parent of its window.
    if (control) control->com_unknown::release();
    DestroyWindow(frame);
    LogModule::TearDown();
  }
  HWND frame = nullptr;
  ax_ctrl* control = nullptr;
};

// Calls the interfaces through their own pointers, since the control inherits from all of them,
// and compares the answers with a second table by position. A new row needs its expected value at
// the same place in the other table.
TEST_F(OleContainer, AnswersOfTheInterfaces) {
  IOleObject* object = control;
  IPersistStreamInit* persist = control;
  IViewObject* view = control;
  IOleControl* ole_control = control;
  IDispatch* dispatch = control;
  IOleInPlaceObjectWindowless* in_place = control;
  CLSID id{};
  SIZEL size{300, 200};
  // The calls run in the order written, because a braced list is evaluated from left to right.
  // Later rows rely on it: Unadvise and EnumAdvise come while no Advise has made a holder, and the
  // one successful SetExtent stores the size read back at the end.
  const std::pair<const char*, HRESULT> answers[] = {
      {"GetUserClassID", object->GetUserClassID(&id)},
      {"GetUserClassID null", object->GetUserClassID(nullptr)},
      {"GetClientSite null", object->GetClientSite(nullptr)},
      {"SetHostNames", object->SetHostNames(nullptr, nullptr)},
      {"SetMoniker", object->SetMoniker(0, nullptr)},
      {"DoVerb primary", object->DoVerb(0, nullptr, nullptr, 0, nullptr, nullptr)},
      {"EnumVerbs null", object->EnumVerbs(nullptr)},
      {"Update", object->Update()},
      {"IsUpToDate", object->IsUpToDate()},
      {"SetExtent other aspect", object->SetExtent(DVASPECT_ICON, &size)},
      {"SetExtent null", object->SetExtent(DVASPECT_CONTENT, nullptr)},
      {"SetExtent", object->SetExtent(DVASPECT_CONTENT, &size)},
      {"GetExtent other aspect", object->GetExtent(DVASPECT_ICON, &size)},
      {"GetExtent null", object->GetExtent(DVASPECT_CONTENT, nullptr)},
      {"Unadvise without a holder", object->Unadvise(1)},
      {"EnumAdvise without a holder", object->EnumAdvise(nullptr)},
      {"SetColorScheme", object->SetColorScheme(nullptr)},
      {"GetControlInfo", ole_control->GetControlInfo(nullptr)},
      {"OnAmbientPropertyChange", ole_control->OnAmbientPropertyChange(0)},
      {"FreezeEvents", ole_control->FreezeEvents(TRUE)},
      {"in-place GetWindow", in_place->GetWindow(nullptr)},
      {"GetTypeInfoCount", dispatch->GetTypeInfoCount(nullptr)},
      {"GetClassID null", persist->GetClassID(nullptr)},
      {"IsDirty", persist->IsDirty()},
      {"Load", persist->Load(nullptr)},
      {"Save", persist->Save(nullptr, TRUE)},
      {"InitNew", persist->InitNew()},
      {"GetSizeMax", persist->GetSizeMax(nullptr)},
      {"Draw", view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)},
      {"Freeze", view->Freeze(DVASPECT_CONTENT, -1, nullptr, nullptr)},
      {"GetAdvise null", view->GetAdvise(nullptr, nullptr, nullptr)},
  };
  // The wrong aspect is answered differently by the two extent calls: DV_E_DVASPECT from
  // SetExtent, E_FAIL from GetExtent.
  const HRESULT expected[] = {E_NOTIMPL, E_INVALIDARG, E_INVALIDARG, S_OK, E_NOTIMPL, E_NOTIMPL, E_INVALIDARG,
                              S_OK, S_OK, DV_E_DVASPECT, E_POINTER, S_OK, E_FAIL, E_POINTER, E_FAIL, E_FAIL,
                              E_NOTIMPL, E_NOTIMPL, S_OK, S_OK, E_NOTIMPL, E_NOTIMPL, E_INVALIDARG, S_FALSE, S_OK,
                              S_OK, S_OK, E_NOTIMPL, S_OK, E_NOTIMPL, E_POINTER};
  // The loop runs to the length of the first table, so a shorter second one would be read past its
  // end. ASSERT stops the test before that.
  ASSERT_EQ(std::size(answers), std::size(expected));
  // The row's name goes into the failure text, as the index alone would not tell which call
  // failed.
  for (size_t i = 0; i < std::size(answers); ++i) EXPECT_EQ(answers[i].second, expected[i]) << answers[i].first;
  // GetUserClassID fills the identifier although it answers E_NOTIMPL.
  EXPECT_TRUE(id == CLSID_snapin_ax_ctrl);
  // The persistence interface gives the same identifier, but with S_OK.
  CLSID persisted{};
  EXPECT_EQ(persist->GetClassID(&persisted), S_OK);
  EXPECT_TRUE(persisted == CLSID_snapin_ax_ctrl);
  // 300 by 200 is the size the table's successful SetExtent stored. The refused calls around it
  // must not have changed it.
  SIZEL kept{};
  EXPECT_EQ(object->GetExtent(DVASPECT_CONTENT, &kept), S_OK);
  EXPECT_EQ(kept.cx, 300);
  EXPECT_EQ(kept.cy, 200);
}

// Asks for interfaces the control has, and for three it must refuse. IOleWindow is among these
// although the in-place interfaces derive from it: find_interface compares identifiers and does
// not follow inheritance.
TEST_F(OleContainer, InterfacesAnsweredAndNot) {
  const std::pair<const IID*, bool> asked[] = {
      {&IID_IUnknown, true},         {&IID_IOleObject, true},   {&IID_IOleControl, true},
      {&IID_IOleInPlaceActiveObject, true}, {&IID_IOleInPlaceObjectWindowless, true},
      {&IID_IOleInPlaceObject, true}, {&IID_IDispatch, true},    {&IID_IPersistStreamInit, true},
      {&IID_IPersist, true},         {&IID_IViewObject, true},  {&IID_ISnapinAXCtrl, true},
      {&IID_IOleWindow, false},      {&IID_IOleClientSite, false}, {&IID_INodeItem, false},
  };
  for (const auto& [iid, answered] : asked) {
    void* out = nullptr;
    EXPECT_EQ(control->com_unknown::query_interface(*iid, &out) == S_OK, answered);
    // A successful query added a reference. Giving it back leaves the control with the fixture's
    // own, so that TearDown ends it.
    if (out) static_cast<IUnknown*>(out)->Release();
  }
}

// Covers the two separate ways a sink is held: in the advise holder behind IOleObject, and
// directly by the control for IViewObject.
TEST_F(OleContainer, AdviseConnectionsAndTheViewSink) {
  IOleObject* object = control;
  class sink : public IAdviseSink {
   public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    void STDMETHODCALLTYPE OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    void STDMETHODCALLTYPE OnViewChange(DWORD, LONG) override {}
    void STDMETHODCALLTYPE OnRename(IMoniker*) override {}
    void STDMETHODCALLTYPE OnSave() override {}
    void STDMETHODCALLTYPE OnClose() override {}
    // The sink is a local object and its count never frees it. The control must therefore go
    // inside the test, while the sink still exists.
    ULONG refs = 1;
  } s;
  DWORD connection = 0;
  EXPECT_EQ(object->Advise(&s, &connection), S_OK);
  // The variable began as 0, so another value shows that the holder has filled it in.
  EXPECT_NE(connection, 0u);
  EXPECT_EQ(object->Unadvise(connection), S_OK);
  IViewObject* view = control;
  EXPECT_EQ(view->SetAdvise(DVASPECT_CONTENT, 0, &s), S_OK);
  IAdviseSink* back = nullptr;
  // Both values are mere marks: GetAdvise returns the sink alone and must leave them as they are.
  DWORD aspects = 77, flags = 88;
  EXPECT_EQ(view->GetAdvise(&aspects, &flags, &back), S_OK);
  EXPECT_EQ(back, &s);
  EXPECT_EQ(aspects, 77u);
  EXPECT_EQ(flags, 88u);
  // GetAdvise added a reference for the caller. It goes back before the count is taken, or the
  // comparison below would include it.
  back->Release();
  // The connection is already ended, so what the control still holds is the view sink. Its end
  // must lower the count by exactly one.
  const ULONG held = s.refs;
  control->com_unknown::release();
  control = nullptr;
  EXPECT_EQ(s.refs, held - 1);
}

TEST_F(OleContainer, VerbsInTheContainersWindowAndClose) {
  IOleObject* object = control;
  test_site site(frame);
  // Without a site a verb does nothing.
  EXPECT_EQ(object->DoVerb(OLEIVERB_SHOW, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
  // activate returns before it asks for an in-place site, so success here does not mean that a
  // window exists.
  EXPECT_EQ(control->window, nullptr);
  EXPECT_EQ(object->SetClientSite(&site), S_OK);
  IOleClientSite* back = nullptr;
  EXPECT_EQ(object->GetClientSite(&back), S_OK);
  EXPECT_EQ(back, static_cast<IOleClientSite*>(&site));
  // Gives back the reference from GetClientSite, so that the counts at the end of the test come
  // out exact.
  back->Release();
  // The first activation with a site: the control asks it for its in-place interface, its window
  // and its place, then creates the child window there.
  EXPECT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
  ASSERT_NE(control->window, nullptr);
  EXPECT_EQ(GetParent(control->window), frame);
  RECT r{};
  GetWindowRect(control->window, &r);
  // A RECT is two points in a row, so a count of 2 moves both corners from screen to frame
  // coordinates.
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}), std::vector<LONG>({10, 20, 330, 220}));
  const DWORD style = static_cast<DWORD>(GetWindowLongA(control->window, GWL_STYLE));
  // Masked to the four bits asked for, so that other style bits do not matter.
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
            DWORD{WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN});
  EXPECT_EQ(object->DoVerb(OLEIVERB_HIDE, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
  EXPECT_FALSE(IsWindowVisible(control->window));
  // The in-place site is held by now, so this shows the existing window and creates none.
  EXPECT_EQ(object->DoVerb(OLEIVERB_SHOW, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
  EXPECT_TRUE(IsWindowVisible(control->window));
  // A new extent moves the window to the site's place.
  site.place = RECT{0, 0, 200, 100};
  // Chosen unlike the site's 200 by 100, so the check below can tell which of the two decides the
  // window's size.
  SIZEL size{5000, 2500};
  EXPECT_EQ(object->SetExtent(DVASPECT_CONTENT, &size), S_OK);
  GetClientRect(control->window, &r);
  EXPECT_EQ(r.right, 200);
  EXPECT_EQ(r.bottom, 100);
  // Close clears the control's own member, so the handle is kept here to ask whether the window is
  // really gone.
  HWND made = control->window;
  EXPECT_EQ(object->Close(0), S_OK);
  EXPECT_FALSE(IsWindow(made));
  EXPECT_EQ(control->window, nullptr);
  // One entry: showing and hiding by verb is not reported to the site, closing is.
  EXPECT_EQ(site.shown, (std::vector<bool>{false}));
  // The in-place site stays held until the control goes.
  EXPECT_EQ(object->SetClientSite(nullptr), S_OK);
  // One reference is the test's own, the other is the in-place site. The client site's went with
  // the null just set.
  EXPECT_EQ(site.refs, 2u);
  control->com_unknown::release();
  control = nullptr;
  EXPECT_EQ(site.refs, 1u);
}

// The client site is there but refuses the in-place interface, so activation fails before any
// window is created.
TEST_F(OleContainer, ASiteWithoutInPlaceRefusesActivation) {
  test_site site(frame);
  site.in_place = false;
  IOleObject* object = control;
  object->SetClientSite(&site);
  EXPECT_EQ(object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, nullptr, 0, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(control->window, nullptr);
  // The site is a local object and ends before TearDown releases the control, which would then
  // call Release on a dead site. No in-place site was held, so this call gives back the last
  // reference.
  object->SetClientSite(nullptr);
}

// The viewer's control has no client site: Close destroys its window and
// tells nobody.
TEST_F(OleContainer, CloseWithoutASite) {
  // For a child window the menu argument is its identifier, here -1. The window is made directly,
  // without a verb, so no site takes part.
  control->create_ex(0x50000400, RECT{0, 0, 100, 100}, nullptr, frame, reinterpret_cast<HMENU>(intptr_t{-1}), nullptr,
                     WS_EX_CONTROLPARENT);
  HWND made = control->window;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(static_cast<IOleObject*>(control)->Close(0), S_OK);
  EXPECT_FALSE(IsWindow(made));
}

}  // namespace
}  // namespace logtest
