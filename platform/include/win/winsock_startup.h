// Windows Sockets ("ws2_32.dll", "wsock32.dll"): start-up and clean-up, the
// error numbers and the error of the last call, and host-name look-up. Names
// are looked for in the root's hosts file ("system32\drivers\etc\hosts" in
// its Windows folder) first, then by the system's resolver. <windows.h>
// includes this part; the sockets themselves are in <winsock.h>, which a
// file includes on its own, as they clash with the C library's socket
// headers (a file that uses those includes <windows.h> alone).
#pragma once

#include "win/types.h"

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

// The 64-bit form of the record.
typedef struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;

struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};
typedef struct hostent HOSTENT, *PHOSTENT, *LPHOSTENT;

#define SOCKET_ERROR (-1)

#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

// Versions 1.0 to 2.2; each start-up needs its clean-up.
WINBASEAPI int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
WINBASEAPI int WINAPI WSACleanup(void);
WINBASEAPI int WINAPI WSAGetLastError(void);
WINBASEAPI void WINAPI WSASetLastError(int iError);
// There are no blocking calls of Windows Sockets 1.1 to cancel: fails with
// WSAEOPNOTSUPP, as Windows Sockets 2 does.
WINBASEAPI int WINAPI WSACancelBlockingCall(void);
// The IPv4 addresses of a name (or of a dotted address). The record lives
// in the calling thread's own storage until its next call or WSACleanup.
// Errors: WSANOTINITIALISED before start-up, WSAHOST_NOT_FOUND for an
// unknown name, WSATRY_AGAIN, WSANO_RECOVERY, WSANO_DATA (a name without an
// IPv4 address). The layer's symbol keeps clear of the C library's
// function of the same name, whose record differs.
WINBASEAPI struct hostent* WINAPI gethostbyname(const char* name) __asm__("HbWinsockGetHostByName");
