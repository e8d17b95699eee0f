// The published identifiers of the shell's link class and the interfaces
// it answers; kept with the shell, which serves the class.
#include <shlobj.h>

namespace {
// The platform's own interfaces share one tail: {xxxxxxxx-0000-0000-C000-000000000046}.
constexpr IID ole_iid(uint32_t first) { return {first, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}; }
}  // namespace

const CLSID CLSID_ShellLink = ole_iid(0x00021401);
const IID IID_IShellLinkA = ole_iid(0x000214EE);
const IID IID_IPersistFile = ole_iid(0x0000010B);
