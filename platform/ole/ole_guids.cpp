// The published identifiers of the OLE object, document and control interfaces.
#include <ole2.h>

namespace {
// The platform's own interfaces share one tail: {xxxxxxxx-0000-0000-C000-000000000046}.
constexpr IID ole_iid(uint32_t first) { return {first, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}; }
}  // namespace

// Only the first field varies, so this one is {0000000C-0000-0000-C000-000000000046}. The helper
// is constexpr and its arguments are constants, so the values are in place before any dynamic
// initializer runs.
const IID IID_IStream = ole_iid(0x0000000C);
// This identifier lies outside the common tail and has to be spelled out in full.
const IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
const IID IID_IPersist = ole_iid(0x0000010C);
const IID IID_IPersistStream = ole_iid(0x00000109);
const IID IID_IAdviseSink = ole_iid(0x0000010F);
// The advise holder's enumerator takes this as a reference template argument, so it must be a
// named object with static storage, not just a value.
const IID IID_IEnumSTATDATA = ole_iid(0x00000105);
const IID IID_IDataObject = ole_iid(0x0000010E);
const IID IID_IEnumFORMATETC = ole_iid(0x00000103);
const IID IID_IDropSource = ole_iid(0x00000121);
const IID IID_IDropTarget = ole_iid(0x00000122);

const IID IID_IOleAdviseHolder = ole_iid(0x00000111);
const IID IID_IEnumOLEVERB = ole_iid(0x00000104);
const IID IID_IOleClientSite = ole_iid(0x00000118);
const IID IID_IOleObject = ole_iid(0x00000112);
const IID IID_IOleWindow = ole_iid(0x00000114);
const IID IID_IOleInPlaceObject = ole_iid(0x00000113);
const IID IID_IOleInPlaceActiveObject = ole_iid(0x00000117);
const IID IID_IOleInPlaceUIWindow = ole_iid(0x00000115);
const IID IID_IOleInPlaceFrame = ole_iid(0x00000116);
const IID IID_IOleInPlaceSite = ole_iid(0x00000119);
const IID IID_IViewObject = ole_iid(0x0000010D);

// These three also have tails of their own, so the helper cannot build them.
const IID IID_IOleControl = {0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IPersistStreamInit = {0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
const IID IID_IOleInPlaceObjectWindowless = {0x1C2056CC, 0x5EF4, 0x101B, {0x8B, 0xC8, 0x00, 0xAA, 0x00, 0x3E, 0x3B, 0x29}};
