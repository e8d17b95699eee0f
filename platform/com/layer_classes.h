// Classes the layer itself serves, for the system libraries that resolve to
// it ("shell32.dll"): a part installs its maker at the attach; the class
// objects of the COM part find it when the registered server is the layer.
#pragma once

#include "win/com.h"

namespace hb::com {

using layer_maker = HRESULT (*)(REFIID riid, void** ppv);

void install_layer_class(REFCLSID clsid, layer_maker make);
// Whether the class is installed.
bool layer_serves(REFCLSID clsid);
// The class object of an installed class; CLASS_E_CLASSNOTAVAILABLE else.
HRESULT layer_class_object(REFCLSID clsid, REFIID riid, void** ppv);

}  // namespace hb::com
