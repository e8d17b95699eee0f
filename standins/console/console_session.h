// The console stand-in's session: one snap-in, its scope tree shown in a
// tree view, the result pane hosting the snap-in's control, the status bar,
// and the notifications the console sends as items open and are selected.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>
#include <mmc.h>

#include "container/ole_container.h"

namespace hb::host {

class console_object;
class console_image_list;

struct scope_item {
  HSCOPEITEM id = 0;
  HSCOPEITEM parent = 0;
  LPARAM cookie = 0;  // the snap-in's lParam; 0 for the root
  std::string text;
  int image = 0;
  int open_image = 0;
  bool default_image = false;  // the snap-in gave it none: it wears the console's
  // What the snap-in said of its children: -1 unknown (the item shows a
  // button until it opens), 0 none, else some.
  int children_hint = -1;
  bool expanded = false;  // filled: the snap-in heard MMCN_EXPAND, or had said it had no children
  HTREEITEM tree_item = nullptr;
  std::vector<HSCOPEITEM> children;
};

class console_session {
 public:
  console_session();
  console_session(const console_session&) = delete;
  console_session& operator=(const console_session&) = delete;
  ~console_session();

  // Creates the snap-in of the class and starts it; false (with a message
  // on stderr) when it cannot be created or refuses to start.
  bool open(REFCLSID snapin);
  // Destroys the snap-in's component and data and releases them.
  void close();

  // The console's services, as the snap-in reaches them.
  HRESULT insert_item(SCOPEDATAITEM* item);
  HRESULT delete_item(HSCOPEITEM id, bool delete_this);
  HRESULT set_item(SCOPEDATAITEM* item);
  HRESULT select(HSCOPEITEM id);
  HRESULT set_status_text(LPOLESTR text);

  // Opens an item in the tree; the first time the snap-in inserts its
  // children.
  HRESULT expand(HSCOPEITEM id);
  // The item at a path of display texts ("/" is the root, which the path
  // may also name by its text: "/Root/A"); 0 when none.
  HSCOPEITEM find(const std::string& path) const;
  // The same, opening each item on the way as a person does to get there.
  HSCOPEITEM reach(const std::string& path);
  // The scope tree as lines: depth by two blanks, text and image indexes.
  std::vector<std::string> tree_lines() const;
  // The window texts of the result pane's windows, depth first.
  std::vector<std::string> pane_texts() const;
  const std::string& status_text() const { return status_; }
  // The status text as its parts show, each in its own part of the bar:
  // the snap-in separates them with "|".
  std::vector<std::string> status_parts() const;
  // Runs the queue until the view in the result pane is ready: nothing
  // waits in the queue and the status tells of no work going on
  // ("Opening..."); a view that sets no status at all is ready after a few
  // seconds. False when it is not ready within the bound.
  bool wait_until_ready(DWORD bound_ms);
  // Sizes the console's frame; the panes and the hosted control follow.
  void resize(int width, int height);
  HWND frame() const { return frame_; }
  HSCOPEITEM root() const { return root_; }
  HWND tree() const { return tree_; }
  // What the console holds of the snap-in, for tests that ask it directly.
  IComponentData* snapin_data() const { return data_; }
  IComponent* component() const { return component_; }
  // The snap-in's parameter of a scope item (0 for the root or an unknown item).
  LPARAM cookie_of(HSCOPEITEM id) const {
    auto it = items_.find(id);
    return it == items_.end() ? 0 : it->second.cookie;
  }

 private:
  static LRESULT CALLBACK frame_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT on_tree_notify(NMHDR* header);
  void create_windows();
  void layout();
  // Tells the snap-in the first time an item opens.
  HRESULT open_item(HSCOPEITEM id);
  void take_static_images(REFCLSID snapin);
  void show_static_images();
  // Images of items the snap-in gave none: the console's own.
  void take_default_images(scope_item& item);
  void layout_status_parts();
  std::vector<std::string> path_parts(const std::string& path) const;
  HRESULT scope_data_object(const scope_item& item, IDataObject** out);
  HRESULT result_data_object(const scope_item& item, IDataObject** out);
  void ask_display(scope_item& item);
  void add_to_tree(scope_item& item);
  void remove(HSCOPEITEM id);
  void leave_selection();
  HRESULT show_result(scope_item& item);
  void tree_lines_of(HSCOPEITEM id, int depth, std::vector<std::string>& lines) const;

  IComponentData* data_ = nullptr;
  IComponent* component_ = nullptr;
  console_object* console_ = nullptr;
  console_image_list* scope_images_ = nullptr;
  console_image_list* result_images_ = nullptr;
  std::map<HSCOPEITEM, scope_item> items_;
  HSCOPEITEM root_ = 0;
  HSCOPEITEM next_id_ = 1;
  HSCOPEITEM selected_ = 0;
  bool images_added_ = false;
  bool static_images_ = false;  // the root wears its about object's folder images
  bool deleting_ = false;       // the snap-in deletes items: the tree's moves are not the user's
  std::string status_;
  HWND frame_ = nullptr;
  HWND tree_ = nullptr;
  HWND pane_ = nullptr;
  HWND status_bar_ = nullptr;
  std::unique_ptr<control_host> host_;
};

// The object the snap-in holds as its console: IConsole2 and
// IConsoleNameSpace over one session.
class console_object final : public IConsole2, public IConsoleNameSpace {
 public:
  console_object(console_session* session, console_image_list* scope, console_image_list* result)
      : session_(session), scope_(scope), result_(result) {}
  // The session ends: calls after it fail.
  void detach() { session_ = nullptr; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE SetHeader(LPHEADERCTRL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetToolbar(LPTOOLBAR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryResultView(LPUNKNOWN*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryScopeImageList(LPIMAGELIST* out) override;
  HRESULT STDMETHODCALLTYPE QueryResultImageList(LPIMAGELIST* out) override;
  HRESULT STDMETHODCALLTYPE UpdateAllViews(LPDATAOBJECT, LPARAM, LONG_PTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE MessageBox(LPCWSTR, LPCWSTR, UINT, int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryConsoleVerb(LPCONSOLEVERB*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SelectScopeItem(HSCOPEITEM id) override;
  HRESULT STDMETHODCALLTYPE GetMainWindow(HWND* phwnd) override;
  HRESULT STDMETHODCALLTYPE NewWindow(HSCOPEITEM, unsigned long) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Expand(HSCOPEITEM id, BOOL expand) override;
  HRESULT STDMETHODCALLTYPE IsTaskpadViewPreferred() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPOLESTR text) override;

  HRESULT STDMETHODCALLTYPE InsertItem(LPSCOPEDATAITEM item) override;
  HRESULT STDMETHODCALLTYPE DeleteItem(HSCOPEITEM id, long delete_this) override;
  HRESULT STDMETHODCALLTYPE SetItem(LPSCOPEDATAITEM item) override;
  HRESULT STDMETHODCALLTYPE GetItem(LPSCOPEDATAITEM) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetChildItem(HSCOPEITEM, HSCOPEITEM*, MMC_COOKIE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetNextItem(HSCOPEITEM, HSCOPEITEM*, MMC_COOKIE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetParentItem(HSCOPEITEM, HSCOPEITEM*, MMC_COOKIE*) override { return E_NOTIMPL; }

 private:
  console_session* session_;
  console_image_list* scope_;
  console_image_list* result_;
  ULONG refs_ = 1;
};

// An image list of the console: keeps the strips a snap-in gives it, with
// their mask colour, in an image list of the layer.
class console_image_list final : public IImageList {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE ImageListSetIcon(LONG_PTR*, long) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ImageListSetStrip(LONG_PTR* small_strip, LONG_PTR* large_strip, long start,
                                              COLORREF mask) override;
  HIMAGELIST small_images() const { return small_; }
  // The static node's closed and open images, kept after the snap-in's
  // strips; false when they cannot be copied.
  bool set_static_images(HBITMAP closed, HBITMAP open, COLORREF mask);
  // The place of the first of them; -1 when there are none.
  int static_index() const { return static_index_; }
  // The console's own image for items the snap-in gives none, kept after
  // the static ones; its place, -1 when it cannot be made.
  int default_index();
  // Called when a strip of the snap-in moved them (or the default image).
  std::function<void()> on_static_moved;

 private:
  ~console_image_list();
  void drop_own_images();
  void append_own_images();
  HIMAGELIST small_ = nullptr;
  HBITMAP statics_[2] = {};
  COLORREF static_mask_ = 0;
  int static_index_ = -1;
  HBITMAP default_image_ = nullptr;
  int default_index_ = -1;
  ULONG refs_ = 1;
};

}  // namespace hb::host
