// The view control of a node: the window a host embeds for a log view. It
// knows its node (set_node) before it builds its view (create_view): the
// log grid under its header bar, or the start page of the root and of
// folder nodes.
#pragma once

#include <windows.h>

#include <ocidl.h>
#include <ole2.h>
#include <oleidl.h>

#include "base/com_unknown.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_header.h"
#include "grid/grid_owner.h"
#include "interfaces/log_nodes.h"
#include "ui/win_impl.h"
#include "view/inet_view.h"

// The control's commands and private messages.
namespace view_cmd {
constexpr int child_command_base = 1224;  // + i: the start page's child i was picked
constexpr int child_command_last = 1424;
constexpr UINT select_child_message = 1425;  // wParam: the child to select
constexpr int repair_command = 1426;
constexpr int header_id = 1001;  // also the start page's id
constexpr int list_id = 1002;
}  // namespace view_cmd

// The same control serves the viewer, which makes it a child window, and
// the management console, which embeds it as an ActiveX control and
// activates it in place.
class ax_ctrl : public com_unknown,
                public IOleObject,
                public IOleControl,
                public IOleInPlaceActiveObject,
                public IOleInPlaceObjectWindowless,
                public IDispatch,
                public IPersistStreamInit,
                public IViewObject,
                public win_impl,
                public ISnapinAXCtrl,
                public grid_owner {
 public:
  ax_ctrl();
  ~ax_ctrl() override;
  COM_UNKNOWN_FORWARD
  IUnknown* find_interface(REFIID iid) override;

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD save_option) override;
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override;
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override;
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* id) override;
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR* type) override;
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** list) override;
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleControl
  HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnMnemonic(MSG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL) override { return S_OK; }

  // IOleInPlaceActiveObject and IOleInPlaceObjectWindowless: none of it.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT, LPCRECT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget**) override { return E_NOTIMPL; }

  // IDispatch: none of it.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IPersistStreamInit: nothing is stored.
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override;
  HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Load(LPSTREAM) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Save(LPSTREAM, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitNew() override { return S_OK; }

  // IViewObject: the window draws itself.
  HRESULT STDMETHODCALLTYPE Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECTL, LPCRECTL,
                                 BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unfreeze(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
  HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;

  // Show, UI-activate and in-place-activate make the window inside the
  // in-place site's; hide hides it.
  HRESULT activate(LONG verb);

  // ISnapinAXCtrl
  int STDMETHODCALLTYPE create_view(BSTR section) override;
  int STDMETHODCALLTYPE reserved1(void*) override { return E_FAIL; }
  int STDMETHODCALLTYPE reserved2(void*) override { return E_FAIL; }
  int STDMETHODCALLTYPE set_node(IUnknown* node) override;

  // grid_owner
  const char* section_name() override { return section_; }
  IUnknown* node_unknown() override { return node; }
  grid_header* header_bar() override { return &header_; }
  void hold_view(bool on) override {
    if (on)
      com_unknown::add_ref();
    else
      com_unknown::release();
  }

  // win_impl
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_paint() override;
  LRESULT on_size(int width, int height, UINT size_type) override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_set_focus(HWND losing) override;
  LRESULT on_erase_bkgnd(HDC hdc) override;

  // Places the start page over the client area, or the bar above the list.
  void layout();

  grid_ctrl& grid() { return grid_; }
  grid_header& header() { return header_; }
  inet_view& start_page() { return start_page_; }

  // The node's IUnknown, not a reference.
  IUnknown* node = nullptr;

 private:
  int build_grid(const RECT& client);
  int build_start_page(const RECT& client);
  LRESULT answer_view_query(const GUID* part, void** out);
  void select_child(int index);
  void repair_database();
  void run_engine_repair();
  void release_sites();

  IOleClientSite* client_site_ = nullptr;
  IOleAdviseHolder* advise_holder_ = nullptr;
  IAdviseSink* view_sink_ = nullptr;
  IOleInPlaceSite* in_place_site_ = nullptr;
  SIZEL extent_{};
  char section_[256] = {};
  // Destroyed in reverse: the start page, the header, then the grid.
  grid_ctrl grid_;
  grid_header header_;
  inet_view start_page_;
};

com_unknown* create_ax_ctrl();
