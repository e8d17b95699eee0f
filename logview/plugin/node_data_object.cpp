// The snap-in's data object: its clipboard formats, the data it writes, and the way back to it from the console.
#include "plugin/node_data_object.h"

#include <cstring>
#include <mutex>
#include <set>

#include "interfaces/harbelt_ids.h"
#include "tree/node_item.h"

namespace {

snapin_formats g_formats;

// The data objects that live, so that an address read from a data object is
// taken only when it names one of them.
struct live_objects {
  std::mutex mu;
  std::set<const node_data_object*> objects;
};

live_objects& live() {
  static live_objects* set = new live_objects;  // outlives objects released at process exit
  return *set;
}

HRESULT write_bytes(STGMEDIUM* medium, const void* bytes, ULONG size) {
  IStream* stream = nullptr;
  // The medium belongs to the caller: the stream leaves it when released.
  HRESULT hr = CreateStreamOnHGlobal(medium->hGlobal, FALSE, &stream);
  if (FAILED(hr)) return hr;
  ULONG written = 0;
  hr = stream->Write(bytes, size, &written);
  stream->Release();
  return hr;
}

HRESULT write_wide(STGMEDIUM* medium, const OLECHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return write_bytes(medium, text, static_cast<ULONG>((n + 1) * sizeof(OLECHAR)));
}

}  // namespace

void register_snapin_formats() {
  g_formats.display_name = RegisterClipboardFormatA("CCF_DISPLAY_NAME");
  g_formats.node_type = RegisterClipboardFormatA("CCF_NODETYPE");
  g_formats.sz_node_type = RegisterClipboardFormatA("CCF_SZNODETYPE");
  g_formats.snapin_classid = RegisterClipboardFormatA("CCF_SNAPIN_CLASSID");
  g_formats.node_pointer = RegisterClipboardFormatA(node_pointer_format_name);
}

const snapin_formats& snapin_clipboard_formats() {
  if (!g_formats.node_pointer) register_snapin_formats();  // a test that links the code without the module
  return g_formats;
}

node_data_object::node_data_object(node_item* node_of, DATA_OBJECT_TYPES type_of) : node(node_of), type(type_of) {
  if (node) node->com_unknown::add_ref();
  std::lock_guard<std::mutex> guard(live().mu);
  live().objects.insert(this);
}

node_data_object::~node_data_object() {
  {
    std::lock_guard<std::mutex> guard(live().mu);
    live().objects.erase(this);
  }
  if (node) node->com_unknown::release();
}

IUnknown* node_data_object::find_interface(REFIID iid) {
  if (iid == IID_IDataObject) return static_cast<IDataObject*>(this);
  return com_unknown::find_interface(iid);
}

HRESULT node_data_object::GetDataHere(FORMATETC* format, STGMEDIUM* medium) {
  if (!format || !medium) return E_POINTER;
  const snapin_formats& cf = snapin_clipboard_formats();
  const UINT asked = format->cfFormat;
  if (asked == cf.node_pointer) {
    const node_data_object* self = this;
    return write_bytes(medium, &self, sizeof self);
  }
  if (asked != cf.display_name && asked != cf.node_type && asked != cf.sz_node_type && asked != cf.snapin_classid)
    return DV_E_FORMATETC;
  if (!node) return E_FAIL;
  if (asked == cf.display_name) return write_wide(medium, node->wide_display_text());
  if (asked == cf.node_type) return write_bytes(medium, &node->identity, sizeof(GUID));
  if (asked == cf.snapin_classid) return write_bytes(medium, &CLSID_log_snapin, sizeof(CLSID));
  LPOLESTR text = nullptr;
  HRESULT hr = StringFromCLSID(node->identity, &text);
  if (FAILED(hr)) return hr;
  hr = write_wide(medium, text);
  CoTaskMemFree(text);
  return hr;
}

node_data_object* node_from_data_object(IDataObject* object) {
  // The console's special data objects are small numbers, not objects.
  const auto value = reinterpret_cast<LONG_PTR>(object);
  if (value >= -10 && value <= 0) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_SHARE | GMEM_MOVEABLE, sizeof(node_data_object*));
  if (!block) return nullptr;
  FORMATETC format{static_cast<CLIPFORMAT>(snapin_clipboard_formats().node_pointer), nullptr, DVASPECT_CONTENT, -1,
                   TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  const node_data_object* claimed = nullptr;
  if (SUCCEEDED(object->GetDataHere(&format, &medium)) && GlobalSize(block) >= sizeof claimed) {
    if (const void* bytes = GlobalLock(block)) {
      std::memcpy(&claimed, bytes, sizeof claimed);
      GlobalUnlock(block);
    }
  }
  GlobalFree(block);
  if (!claimed) return nullptr;
  std::lock_guard<std::mutex> guard(live().mu);
  // Only an address of one of the live data objects is taken.
  return live().objects.count(claimed) ? const_cast<node_data_object*>(claimed) : nullptr;
}
