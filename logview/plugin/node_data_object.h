// The data object the snap-in hands the console for a node, its clipboard
// formats, and the way back from a data object the console passes in to the
// node it stands for. Used by snapin_data and snapin_component.
#pragma once

#include <windows.h>

#include <mmc.h>

#include "base/com_unknown.h"

class node_item;

// The formats, registered when the module starts (register_snapin_formats).
struct snapin_formats {
  UINT display_name = 0;    // "CCF_DISPLAY_NAME": the display text, wide, with its terminator
  UINT node_type = 0;       // "CCF_NODETYPE": the node's identity, 16 bytes
  UINT sz_node_type = 0;    // "CCF_SZNODETYPE": the identity's braced text, wide, with its terminator
  UINT snapin_classid = 0;  // "CCF_SNAPIN_CLASSID": the snap-in data class, 16 bytes
  UINT node_pointer = 0;    // the private format: the data object's own address
};
// The name of the private format.
inline constexpr char node_pointer_format_name[] = "{5A3E7B2F-4C19-4D6E-8F31-2A906B1DC472}";

void register_snapin_formats();
const snapin_formats& snapin_clipboard_formats();

class node_data_object : public com_unknown, public IDataObject {
 public:
  // node is null for a snap-in without a root.
  node_data_object(node_item* node, DATA_OBJECT_TYPES type);
  ~node_data_object() override;
  COM_UNKNOWN_FORWARD
  IUnknown* find_interface(REFIID iid) override;

  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

  node_item* const node;
  const DATA_OBJECT_TYPES type;
};

// The data object of this process that the console passed; null for the
// console's special values (-10 to 0), for data objects of others, and for
// an address in the private format that is not one of the live data
// objects of this module.
node_data_object* node_from_data_object(IDataObject* object);
