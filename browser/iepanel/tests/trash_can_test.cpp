// The trash can's drop handling: what it accepts, what it hands to the
// banner blocker's window in another process through "ad_string", and the
// boxes of every refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <objidl.h>
#include <windows.h>

#include <hb_pictures.h>
#include <hb_testing.h>

#include "hb_test.h"
#include "bar_settings.h"
#include "module_state.h"
#include "trash_can_impl.h"

namespace {

// A data object holding one block of CF_TEXT, or nothing.
class text_data : public IDataObject {
 public:
  // The block is borrowed and must outlive this object. A null pointer means that no text is
  // offered, while an empty vector offers text of 0 bytes.
  explicit text_data(const std::vector<char>* block) : block_(block) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = this;
    return S_OK;
  }
  // The tests keep these objects on the stack, so the counts are constant and a Release never
  // deletes anything.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Each call hands out a fresh copy. With pUnkForRelease null, the memory belongs to the caller,
  // whose ReleaseStgMedium frees it.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block_->size());
    // An empty block has nothing to lock or copy. Its handle goes out with size 0, which is the
    // case Drop refuses as unsupported.
    if (!block_->empty()) {
      std::memcpy(GlobalLock(memory), block_->data(), block_->size());
      GlobalUnlock(memory);
    }
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  // tymed is a set of bits, so a caller that accepts several media still matches as long as
  // TYMED_HGLOBAL is among them.
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return block_ && format->cfFormat == CF_TEXT && (format->tymed & TYMED_HGLOBAL) ? S_OK
                                                                                    : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  const std::vector<char>* block_;
};

std::vector<std::string> boxes;
// Takes the place of the real message box: it records "caption: text" and answers at once, so a
// refusal never waits for a click.
int record_box(void*, HWND, LPCSTR text, LPCSTR caption, UINT) {
  boxes.push_back(std::string(caption) + ": " + text);
  return IDOK;
}

class TrashCan : public ::testing::Test {
 protected:
  // The order matters: the module must be set before trash_.create, because attaching loads the
  // icon from it, and the caption font must be in the shared metrics by then, because on_create
  // copies it.
  void SetUp() override {
    module_ = LoadLibraryA((hbtest::out_dir() + "/iepanel.dll").c_str());
    ASSERT_NE(module_, nullptr);
    set_bar_instance(module_);
    boxes.clear();
    HbSetMessageBoxHandler(record_box, nullptr);
    bar_metrics& metrics = module_metrics();
    metrics.caption_font = panebar_logfont{};
    metrics.caption_font.height = -11;
    metrics.caption_font.weight = FW_BOLD;
    std::strcpy(metrics.caption_font.face_name, "Tahoma");
    metrics.text_colour = RGB(33, 93, 198);
    metrics.disabled_text_colour = RGB(141, 141, 141);
    metrics.background_colour = RGB(214, 223, 247);
    RECT area{0, 0, 200, 76};
    parent_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 76, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(trash_.create(WS_CHILD, area, nullptr, parent_, nullptr));
    note_ = CreateEventA(nullptr, FALSE, FALSE, "trash_receiver_note");
  }
  // The can's window goes first, so its drop registration is revoked while trash_ and the parent
  // still exist.
  void TearDown() override {
    DestroyWindow(trash_.window);
    DestroyWindow(parent_);
    HbSetMessageBoxHandler(nullptr, nullptr);
    CloseHandle(note_);
  }
  // Waiting for "ready" keeps a drop from running before the other process has reported itself.
  bool start_receiver() {
    receiver_ = std::make_unique<hbtest::running_program>();
    return receiver_->start({hbtest::test_dir() + "/trash_receiver"}) && receiver_->read_until("ready");
  }
  // DragEnter has to come first, since Drop reports the effect that DragEnter stored. The effect
  // of entering goes into its own variable, so the caller's one shows only what Drop wrote.
  HRESULT drop(const std::vector<char>* block, DWORD* effect) {
    text_data data(block);
    DWORD entered = 0;
    trash_.DragEnter(&data, MK_LBUTTON, POINTL{10, 10}, &entered);
    return trash_.Drop(&data, 0, POINTL{10, 10}, effect);
  }

  HMODULE module_ = nullptr;
  HWND parent_ = nullptr;
  trash_can_impl trash_;
  HANDLE note_ = nullptr;
  std::unique_ptr<hbtest::running_program> receiver_;
};

// The size counts the closing NUL: 4 with 'u' gives "uuu", 1 gives an empty text, and 0 gives a
// block without even a NUL.
std::vector<char> text_block(size_t size, char fill) {
  std::vector<char> block(size, fill);
  if (size) block.back() = '\0';
  return block;
}

TEST_F(TrashCan, ADataObjectWithoutTextHasNoEffectAndIsIgnored) {
  text_data none(nullptr);
  // 99 is no value the can reports, so finding 0 afterwards proves that the call wrote the effect
  // and did not just leave it alone.
  DWORD effect = 99;
  EXPECT_EQ(trash_.DragEnter(&none, MK_LBUTTON, POINTL{}, &effect), S_OK);
  EXPECT_EQ(effect, 0u);
  effect = 99;
  EXPECT_EQ(trash_.DragOver(MK_LBUTTON, POINTL{}, &effect), S_OK);
  EXPECT_EQ(effect, 0u);
  effect = 99;
  // A drop without text is no error: GetData fails, Drop answers S_OK with the stored effect 0,
  // and no box appears.
  EXPECT_EQ(trash_.Drop(&none, 0, POINTL{}, &effect), S_OK);
  EXPECT_EQ(effect, 0u);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TrashCan, AnswersAsADropTargetOnly) {
  std::vector<char> link = text_block(4, 'u');
  text_data data(&link);
  DWORD effect = 0;
  trash_.DragEnter(&data, MK_LBUTTON, POINTL{}, &effect);
  EXPECT_EQ(effect, trash_effect_link);
  effect = 0;
  EXPECT_EQ(trash_.DragOver(MK_LBUTTON, POINTL{}, &effect), S_OK);
  EXPECT_EQ(effect, trash_effect_link);
  EXPECT_EQ(trash_.DragLeave(), S_OK);

  void* out = nullptr;
  ASSERT_EQ(trash_.QueryInterface(IID_IDropTarget, &out), S_OK);
  // The pointer must be that of the IDropTarget base, as the object has several bases and their
  // addresses can differ.
  EXPECT_EQ(out, static_cast<IDropTarget*>(&trash_));
  static_cast<IUnknown*>(out)->Release();
  ASSERT_EQ(trash_.QueryInterface(IID_IUnknown, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();
  EXPECT_EQ(trash_.QueryInterface(IID_IDataObject, &out), E_NOINTERFACE);
}

TEST_F(TrashCan, HandsTheTextOverWithinItsBlock) {
  ASSERT_TRUE(start_receiver());
  struct row {
    std::vector<char> block;
    const char* line;
  };
  // Of these four bytes at most three are copied, and the fourth byte of the section takes the
  // NUL, hence "ads" with length 3.
  std::vector<char> unterminated = {'a', 'd', 's', 'x'};
  // Each expected line holds the text's length and then its start. The last block has 524287
  // bytes, one below trash_block_limit (0x80000 = 524288), so it is the largest one accepted and
  // carries 524286 characters; only its first 16 are compared.
  const row rows[] = {
      {text_block(1, 'x'), "text 0 "},
      {{'h', 't', 't', 'p', ':', '/', '/', 'a', 'd', '\0'}, "text 9 http://ad"},
      // A block without NUL is cut at its last byte.
      {unterminated, "text 3 ads"},
      {text_block(524287, 'k'), "text 524286 kkkkkkkkkkkkkkkk"},
  };
  for (const row& r : rows) {
    DWORD effect = 0;
    EXPECT_EQ(drop(&r.block, &effect), S_OK) << r.line;
    EXPECT_EQ(effect, trash_effect_link);
    EXPECT_TRUE(receiver_->read_until(r.line)) << r.line;
  }
  EXPECT_TRUE(boxes.empty());
  // The section lived only for the message.
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "ad_string"), nullptr);
}

TEST_F(TrashCan, RefusesWithItsBoxes) {
  // The sizes pick the refusal: 0 and 524288 fail the size check, which comes before the search
  // for the receiver's window, while 8 bytes pass it and fail because this test starts no
  // receiver.
  std::vector<char> empty, too_large = text_block(524288, 'k'), link = text_block(8, 'u');
  DWORD effect = 0;
  EXPECT_EQ(drop(&empty, &effect), E_INVALIDARG);
  EXPECT_EQ(drop(&too_large, &effect), E_INVALIDARG);
  EXPECT_EQ(drop(&link, &effect), E_INVALIDARG) << "no receiver";
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Trashcan: This data type is not supported. Only links can be added.",
                       "Trashcan: This data type is not supported. Only links can be added.",
                       "Trashcan: Firewall is not loaded. Cannot put the link into trashcan."}));
}

TEST_F(TrashCan, ASectionOfAnotherProcessIsLeftAsItIs) {
  ASSERT_TRUE(start_receiver());
  // Holding the name here makes the can's own CreateFileMappingA report that the section exists.
  // The 20 bytes dropped would fit into these 64, so the refusal is due to the name and not to the
  // room.
  HANDLE squatter = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, "ad_string");
  ASSERT_NE(squatter, nullptr);
  auto* view = static_cast<char*>(MapViewOfFile(squatter, FILE_MAP_ALL_ACCESS, 0, 0, 64));
  std::strcpy(view, "squatter");
  std::vector<char> link = text_block(20, 'u');
  DWORD effect = 0;
  EXPECT_EQ(drop(&link, &effect), E_INVALIDARG);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Trash Bar: Can't create memory mapped file"}));
  // The old text must still be there, which shows that the refusal came before any write.
  EXPECT_STREQ(view, "squatter");
  UnmapViewOfFile(view);
  CloseHandle(squatter);
}

TEST_F(TrashCan, PaintsItsIconAndTextGreyedWhileDisabled) {
  ShowWindow(parent_, SW_SHOW);
  ShowWindow(trash_.window, SW_SHOW);
  EXPECT_FALSE(IsWindowEnabled(trash_.window)) << "disabled from its creation";
  hbtest::repaint(trash_.window);
  EXPECT_TRUE(hbtest::matches_reference(trash_.window, "trash_can_disabled"));
  EnableWindow(trash_.window, TRUE);
  hbtest::repaint(trash_.window);
  EXPECT_TRUE(hbtest::matches_reference(trash_.window, "trash_can_enabled"));
  // One pixel short of the icon's height: no room for it, so half its size.
  MoveWindow(trash_.window, 0, 0, 200, 31, TRUE);
  // With a height of 31 the margin is (31 - 32) / 2, which integer division makes 0, so the icon
  // gets a space 31 high instead of 32.
  hbtest::repaint(trash_.window);
  EXPECT_TRUE(hbtest::matches_reference(trash_.window, "trash_can_halved"));
}

}  // namespace
