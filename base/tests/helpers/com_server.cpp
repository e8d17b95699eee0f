// A COM in-process server carrying its own base library: one class, the
// four exports, registration through DllRegisterServer.
#include "base/com_module.h"

namespace {

const CLSID gadget_clsid = {0x5c0ffee1, 0x7a11, 0x4b1d, {0x8c, 0x3e, 0x44, 0x01, 0x9b, 0x2a, 0x6d, 0x17}};

class gadget : public com_unknown {
 public:
  gadget() { com_module::lock(true); }
  ~gadget() override { com_module::unlock(true); }
  COM_UNKNOWN_FORWARD
  static com_unknown* create() { return new gadget(); }
};

com_module* server = nullptr;

}  // namespace

HB_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    server = new com_module();
    server->init(instance);
    server->add_object(gadget::create, gadget_clsid, "Harbelt.TestGadget");
  } else if (reason == DLL_PROCESS_DETACH && server) {
    server->term();
    server->release();
    server = nullptr;
  }
  return TRUE;
}

COM_SERVER_EXPORTS(nullptr, nullptr)
