// Drag and drop: drop targets registered with windows, and the drag loop
// driven through the input driver, as a person drags.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>
#include "hb_input.h"

namespace {

// A drop target that writes down each call it gets.
struct recording_target : IDropTarget {
  std::vector<std::string> log;
  // Starts at one for the fixture's own reference. Release only counts and never deletes, since
  // the targets are members of the fixture.
  ULONG refs = 1;
  DWORD answer = DROPEFFECT_COPY;  // the effect it asks for
  // What Drop returns. Drop still writes its answer to the effect, so a test can pair a failure
  // with an effect that looks like success.
  HRESULT drop_result = S_OK;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IDropTarget ? this : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    ++refs;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  // Keys and effect are written in hex, the point in decimal screen coordinates. For example,
  // keys=5 is MK_LBUTTON with MK_SHIFT, and ok=5 is copy with link.
  void note(const char* what, DWORD keys, POINTL pt, DWORD effect) {
    char line[96];
    std::snprintf(line, sizeof line, "%s keys=%lx at=%ld,%ld ok=%lx", what, static_cast<unsigned long>(keys),
                  static_cast<long>(pt.x), static_cast<long>(pt.y), static_cast<unsigned long>(effect));
    log.push_back(line);
  }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    // The note comes before the answer is stored, so the log shows the effects offered to the
    // target and not the one it picked. DragOver and Drop keep the same order.
    note(data ? "enter" : "enter without data", keys, pt, *effect);
    *effect = answer;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override {
    note("over", keys, pt, *effect);
    *effect = answer;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    log.push_back("leave");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    note(data ? "drop" : "drop without data", keys, pt, *effect);
    *effect = answer;
    return drop_result;
  }
};

// A source that goes on while the left button is held, drops when it is
// released and cancels on Esc (or at once when told to stop).
struct recording_source : IDropSource {
  // One entry for each GiveFeedback call, so the tests can check the effect shown at every step of
  // the drag.
  std::vector<DWORD> feedback;
  bool stop = false;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts are enough because the fixture owns the source and nothing here is freed by a
  // last Release.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    // Cancelling is tested first, so Esc or stop wins even when the button is released in the same
    // step.
    if (escape || stop) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
    feedback.push_back(effect);
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }
};

// A data object that offers nothing: the targets here never read it.
struct empty_data : IDataObject {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

// A frame at 100,100 (400x300) with a panel child at client 10,10 (200x150)
// and a label inside the panel at 5,5 (50x20).
class DragDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    // SUCCEEDED also accepts S_FALSE, the answer when COM is already initialised on the thread.
    // Each success needs the OleUninitialize in TearDown.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "DragTestWindow";
    // The result is not checked: once an earlier test in the process has registered the class,
    // this fails and the existing class serves.
    RegisterClassA(&wc);
    // WS_POPUP without a border or caption makes the client area start at the window's own corner,
    // so client 0,0 is screen 100,100. The coordinates in the tests rest on this.
    frame = CreateWindowExA(0, "DragTestWindow", "Frame", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                            nullptr, nullptr, nullptr);
    panel = CreateWindowExA(0, "DragTestWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 150, frame, nullptr,
                            nullptr, nullptr);
    label = CreateWindowExA(0, "DragTestWindow", "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, panel, nullptr,
                            nullptr, nullptr);
    SetFocus(frame);  // keys go to this thread
    hbtest::pump();
  }
  void TearDown() override {
    // The handler's context is this fixture, so it is taken out before the fixture goes away.
    HbSetDragHandler(nullptr, nullptr);
    // Destroying the frame destroys the panel and label too, which gives up their registrations
    // while OLE is still initialised.
    if (IsWindow(frame)) DestroyWindow(frame);
    HbTestReset(HB_RESET_INPUT);
    OleUninitialize();
  }

  // Runs a drag whose handler plays the steps, one per idle.
  HRESULT run(const std::vector<std::function<void()>>& steps, DWORD ok, DWORD* effect) {
    // Only a pointer is kept, so the caller's steps must live until DoDragDrop returns; a
    // temporary list in the call does.
    script = &steps;
    HbSetDragHandler(
        [](void* ctx, int step) -> BOOL {
          auto* self = static_cast<DragDrop*>(ctx);
          // With n steps, numbers 0 to n-1 are played; after that FALSE says there is nothing left
          // to play.
          if (step >= static_cast<int>(self->script->size())) return FALSE;
          (*self->script)[static_cast<size_t>(step)]();
          return TRUE;
        },
        this);
    // DoDragDrop runs its own loop and returns when the drag has ended, so the logs and the effect
    // are complete when run() returns.
    HRESULT hr = DoDragDrop(&data, &source, ok, effect);
    HbSetDragHandler(nullptr, nullptr);
    return hr;
  }

  HWND frame = nullptr, panel = nullptr, label = nullptr;
  // Targets outlive the windows, whose end releases them.
  recording_target t, on_panel, on_frame;
  empty_data data;
  recording_source source;
  const std::vector<std::function<void()>>* script = nullptr;
};

// Gives back an action for the script: the mouse moves only when the handler plays the step, not
// when the list is built.
std::function<void()> move(int x, int y) {
  return [x, y] { HbInputMouseMove(x, y); };
}
// FALSE means the button goes up. The coordinates may differ from the cursor's place, which adds a
// move before the drop.
std::function<void()> release(int x, int y) {
  return [x, y] { HbInputMouseButton(VK_LBUTTON, FALSE, x, y); };
}

TEST_F(DragDrop, RegisteringTwiceRevokingAndWithoutOle) {
  EXPECT_EQ(RegisterDragDrop(panel, &t), S_OK);
  EXPECT_EQ(t.refs, 2u) << "the registry holds a reference";
  EXPECT_EQ(RegisterDragDrop(panel, &t), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(RegisterDragDrop(nullptr, &t), DRAGDROP_E_INVALIDHWND);
  EXPECT_EQ(RegisterDragDrop(frame, nullptr), E_INVALIDARG);
  EXPECT_EQ(RevokeDragDrop(panel), S_OK);
  // Back to one after a single revoke, so the refused second registration kept no reference.
  EXPECT_EQ(t.refs, 1u);
  EXPECT_EQ(RevokeDragDrop(panel), DRAGDROP_E_NOTREGISTERED);

  OleUninitialize();
  EXPECT_EQ(RegisterDragDrop(panel, &t), E_OUTOFMEMORY) << "OLE is not initialised on this thread";
  // Initialised again so that TearDown's OleUninitialize has a call to pair with.
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
}

TEST_F(DragDrop, DestroyedWindowLetsItsTargetGo) {
  ASSERT_EQ(RegisterDragDrop(label, &t), S_OK);
  DestroyWindow(label);
  EXPECT_EQ(t.refs, 1u);
  // A new window in the same place must accept a registration, even if it is given the old handle
  // value, so nothing of the destroyed one may remain.
  HWND again = CreateWindowExA(0, "DragTestWindow", "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, panel, nullptr,
                               nullptr, nullptr);
  EXPECT_EQ(RegisterDragDrop(again, &t), S_OK);
  EXPECT_EQ(RevokeDragDrop(again), S_OK);
}

// Frame client 0,0 is screen 100,100: the panel spans 110..310 x 110..260,
// the label 115..165 x 115..135.
TEST_F(DragDrop, EnterOverLeaveAndDropOnTheNearestRegisteredAncestor) {
  ASSERT_EQ(RegisterDragDrop(panel, &on_panel), S_OK);
  ASSERT_EQ(RegisterDragDrop(frame, &on_frame), S_OK);
  on_frame.answer = DROPEFFECT_MOVE;
  // The button goes down before the drag starts; without it the source's first QueryContinueDrag
  // would see no MK_LBUTTON and ask for a drop.
  HbInputMouseButton(VK_LBUTTON, TRUE, 120, 120);
  hbtest::pump();
  // The value 99 is no result the tests expect, so a call that leaves the effect unwritten is
  // noticed.
  DWORD effect = 99;
  // The path starts over the label, moves within it with Shift down, leaves the panel for bare
  // frame at 350,300 (the panel ends at x 310), and comes back below the label to drop.
  HRESULT hr = run({move(130, 125), [] { HbInputKey(VK_SHIFT, TRUE); HbInputMouseMove(140, 126); },
                    [] { HbInputKey(VK_SHIFT, FALSE); HbInputMouseMove(350, 300); }, move(150, 200),
                    release(151, 201)},
                   DROPEFFECT_COPY | DROPEFFECT_LINK, &effect);
  EXPECT_EQ(hr, DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
  // The label has no target: its panel's takes the drag over it.
  // A key that changes the state is a step of its own, where the mouse is;
  // a release away from the cursor moves it there first.
  EXPECT_EQ(on_panel.log, (std::vector<std::string>{
                              "enter keys=1 at=120,120 ok=5", "over keys=1 at=130,125 ok=5",
                              "over keys=5 at=130,125 ok=5", "over keys=5 at=140,126 ok=5",
                              "over keys=1 at=140,126 ok=5", "leave", "enter keys=1 at=150,200 ok=5",
                              "over keys=1 at=151,201 ok=5", "drop keys=0 at=151,201 ok=5"}));
  // The frame answered a move, which the source does not offer.
  EXPECT_EQ(on_frame.log, (std::vector<std::string>{"enter keys=1 at=350,300 ok=5", "leave"}));
  // The frame's step gives 0 because its move (2) shares no bit with the offered copy and link
  // (5). The five steps before it and the two after it on the panel give copy (1); the leaves and
  // the drop add no entry.
  EXPECT_EQ(source.feedback, (std::vector<DWORD>{1, 1, 1, 1, 1, 0, 1, 1}));
  // One reference is the fixture's and one the registration's, so whatever the drag itself took
  // has been given back.
  EXPECT_EQ(on_panel.refs, 2u);
  EXPECT_EQ(on_frame.refs, 2u);
}

struct cancel_case {
  const char* name;
  // Gets the source because one of the ways sets its stop flag; the others act through the input
  // driver and ignore it.
  std::function<void(recording_source&)> act;
};

class DragCancel : public DragDrop, public ::testing::WithParamInterface<cancel_case> {};

TEST_P(DragCancel, LeavesTheTargetAndReportsNoEffect) {
  ASSERT_EQ(RegisterDragDrop(panel, &t), S_OK);
  HbInputMouseButton(VK_LBUTTON, TRUE, 120, 120);
  hbtest::pump();
  DWORD effect = 99;
  recording_source& src = source;
  // The first move makes sure the target has been entered, the second step cancels, and the last
  // move is there to show that a drag still running would not pass unnoticed.
  HRESULT hr = run({move(130, 130), [&src] { GetParam().act(src); }, move(131, 131)}, DROPEFFECT_COPY, &effect);
  EXPECT_EQ(hr, DRAGDROP_S_CANCEL);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
  // Guards back(), which is undefined on an empty vector, and shows that the target was reached at
  // all.
  ASSERT_FALSE(t.log.empty());
  EXPECT_EQ(t.log.back(), "leave");
  for (const std::string& line : t.log) EXPECT_EQ(line.find("drop"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DragCancel,
    ::testing::Values(cancel_case{"escape", [](recording_source&) { HbInputKeyPress(VK_ESCAPE); }},
                      cancel_case{"source_stops", [](recording_source& s) { s.stop = true; }},
                      // A target that takes nothing turns the release into a cancel.
                      cancel_case{"nothing_taken", [](recording_source&) {
                                    // The frame ends at 500,400, so 700,700 lies outside it and no
                                    // registered target is under the mouse when the button goes
                                    // up.
                                    HbInputMouseMove(700, 700);
                                    HbInputMouseButton(VK_LBUTTON, FALSE, 700, 700);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragDrop, NobodyDrivingCancelsAtOnce) {
  ASSERT_EQ(RegisterDragDrop(panel, &t), S_OK);
  HbInputMouseButton(VK_LBUTTON, TRUE, 120, 120);
  hbtest::pump();
  DWORD effect = 99;
  // Called directly and not through run(), so no handler is set. The button is still held, yet the
  // loop must end by itself, and the empty log shows that the target was not even entered.
  EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
  EXPECT_TRUE(t.log.empty());
  EXPECT_EQ(DoDragDrop(nullptr, &source, DROPEFFECT_COPY, &effect), E_INVALIDARG);
}

TEST_F(DragDrop, FailedDropReportsNoEffect) {
  t.drop_result = E_INVALIDARG;
  ASSERT_EQ(RegisterDragDrop(panel, &t), S_OK);
  HbInputMouseButton(VK_LBUTTON, TRUE, 120, 120);
  hbtest::pump();
  DWORD effect = 99;
  // The release is where the cursor already is. The result still says that a drop took place; only
  // the effect tells the source that it failed, although the target wrote copy.
  EXPECT_EQ(run({move(130, 130), release(130, 130)}, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
  // Shows that Drop was really called: the button is already up (keys=0) and copy was on offer
  // (ok=1).
  EXPECT_EQ(t.log.back(), "drop keys=0 at=130,130 ok=1");
}

}  // namespace
