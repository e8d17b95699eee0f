// The "IPAddr" control's private messages and the address record they pass;
// used by the control, the address chooser and the tests that drive them.
#pragma once

#include <cstdint>

#include <windows.h>

inline constexpr char kIpAddrClass[] = "IPAddr";

// wParam: report an incomplete address; lParam: ipaddr_record*. 1 when the
// four fields are complete.
inline constexpr UINT IPADDR_GETADDRESS = WM_USER;
// lParam: ipaddr_record* (its first 8 bytes), or null to empty the fields.
inline constexpr UINT IPADDR_SETADDRESS = WM_USER + 1;
// wParam: read-only flag.
inline constexpr UINT IPADDR_SETREADONLY = WM_USER + 2;
// wParam: whether "*" may be typed into an octet (the owner's switch).
inline constexpr UINT IPADDR_SETWILDCARDS = WM_USER + 3;

// The window style bit that turns the octet range check off.
inline constexpr DWORD IPADDR_NOVALIDATE = 0x0001;

inline constexpr BYTE kOctetTyped = 255;  // a mark: the octet was typed; 0 is the wildcard "*"

#pragma pack(push, 1)
struct ipaddr_record {
  BYTE octets[4];  // first octet first
  BYTE marks[4];   // kOctetTyped, or 0 for "*"
  DWORD error;     // 0 complete, else the number (1-4) of the first empty field
};
#pragma pack(pop)
static_assert(sizeof(ipaddr_record) == 12);
