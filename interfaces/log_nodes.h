// A log view's way back to its node (INodeItem), the records of the host
// notifications a node sends (node_record, description_record), the view
// control's interface (ISnapinAXCtrl) and the management console's
// component as a node asks it (ISnapinComponent, scope_request). The log
// viewer plug-in serves them; the hosts read the records.
#pragma once

#include <cstdint>

#include <windows.h>

class harbelt_plugin;

inline constexpr IID IID_INodeItem = {0x6d1c0a86, 0x3b5e, 0x4f0a,
                                      {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};
inline constexpr IID IID_ISnapinAXCtrl = {0x6d1c0a87, 0x3b5e, 0x4f0a,
                                          {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};
inline constexpr IID IID_ISnapinComponent = {0x6d1c0a88, 0x3b5e, 0x4f0a,
                                             {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};

// Codes a node sends the host on the plug-in command set.
namespace node_notify {
constexpr int add = 48;
constexpr int remove = 49;
constexpr int refresh_text = 50;
constexpr int select = 51;
constexpr int description = 64;
}  // namespace node_notify

// The type argument of the notifications.
constexpr uint32_t node_record_type = 12;
constexpr uint32_t description_record_type = 9;

// Data of notifications 48 to 51: 12 bytes on the original platform,
// pointer-sized pointers here in the same order.
struct node_record {
  harbelt_plugin* owner = nullptr;
  void* node = nullptr;  // the node handle the tree walk gives
  uint32_t zero = 0;
};

// Data of notification 64: NUL-terminated texts one after the other,
// closed by an empty one, and the status icon.
struct description_record {
  const char* texts = nullptr;
  HICON icon = nullptr;
  uint8_t zero = 0;
};

// A node of the log tree as its view sees it.
class INodeItem : public IUnknown {
 public:
  virtual int STDMETHODCALLTYPE add_child(BSTR section) = 0;
  virtual int STDMETHODCALLTYPE rename(BSTR display_text) = 0;
  virtual int STDMETHODCALLTYPE remove() = 0;
  virtual int STDMETHODCALLTYPE select_child(int index) = 0;
  // Texts joined by "|", and the status icon.
  virtual int STDMETHODCALLTYPE set_description(BSTR texts, HICON icon) = 0;
  // The caller frees the BSTR.
  virtual int STDMETHODCALLTYPE get_parent_section(BSTR* result) = 0;

 protected:
  ~INodeItem() = default;
};

// The view control of a node.
class ISnapinAXCtrl : public IUnknown {
 public:
  virtual int STDMETHODCALLTYPE create_view(BSTR section) = 0;
  virtual int STDMETHODCALLTYPE reserved1(void*) = 0;
  virtual int STDMETHODCALLTYPE reserved2(void*) = 0;
  // Keeps the node's IUnknown without a reference.
  virtual int STDMETHODCALLTYPE set_node(IUnknown* node) = 0;

 protected:
  ~ISnapinAXCtrl() = default;
};

// The record of ISnapinComponent's scope operations: 20 bytes of 4-byte
// fields on the original platform; here the scope item ids are the
// console's HSCOPEITEM values and the node a pointer, both pointer-sized.
struct scope_request {
  uint32_t size = sizeof(scope_request);
  uint32_t reserved = 0;
  LONG_PTR scope_id = 0;  // for an insertion the parent's
  void* node = nullptr;
  LONG_PTR new_scope_id = 0;
};

// The console component that shows a node.
class ISnapinComponent : public IUnknown {
 public:
  virtual int STDMETHODCALLTYPE select_child_scope_item(int index) = 0;
  virtual int STDMETHODCALLTYPE set_status_text(BSTR text) = 0;
  virtual int STDMETHODCALLTYPE insert_scope_item(void* unused, scope_request* request) = 0;
  virtual int STDMETHODCALLTYPE delete_scope_item(scope_request* request) = 0;
  virtual int STDMETHODCALLTYPE set_scope_item_text(scope_request* request, void* unused) = 0;
  virtual int STDMETHODCALLTYPE select_scope_item(scope_request* request) = 0;

 protected:
  ~ISnapinComponent() = default;
};
