// Windows Sockets' TCP sockets ("ws2_32.dll", "wsock32.dll") as the system
// calls them: socket, options, non-blocking mode, connect, select, send,
// receive, shutdown and close, byte order and dotted addresses; with the
// start-up, errors and name look-up of <windows.h>. A SOCKET is a handle of
// the layer. Blocking calls and their time-outs (SO_RCVTIMEO, SO_SNDTIMEO,
// select's timeval) are measured by the layer's clock, which tests drive.
//
// The C library declares functions of the same names with other records
// and error conventions (<sys/socket.h>, <netinet/in.h>): a file includes
// this header or those, never both. The layer's symbols keep clear of the C
// library's under names of their own; GetProcAddress finds them by the
// platform's names.
#pragma once

#include <sys/select.h>  // first: its fd_set and FD_ macros give way below
#include <sys/types.h>   // u_char, u_short, u_int, u_long

#include <windows.h>

// The layer's functions that share a name with the C library's.
#define HB_WS_RENAMED(name) __asm__(name)

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)

#define AF_UNSPEC 0
#define AF_INET 2
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define IPPROTO_IP 0
#define IPPROTO_TCP 6

#define INADDR_ANY ((ULONG)0x00000000)
#define INADDR_LOOPBACK ((ULONG)0x7f000001)
#define INADDR_NONE ((ULONG)0xffffffff)

#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define TCP_NODELAY 0x0001

#define FIONREAD ((long)0x4004667f)
#define FIONBIO ((long)0x8004667e)

#define MSG_OOB 0x1
#define MSG_PEEK 0x2

#define SD_RECEIVE 0x00
#define SD_SEND 0x01
#define SD_BOTH 0x02

struct in_addr {
  union {
    struct {
      UCHAR s_b1, s_b2, s_b3, s_b4;
    } S_un_b;
    struct {
      USHORT s_w1, s_w2;
    } S_un_w;
    ULONG S_addr;
  } S_un;
};
#define s_addr S_un.S_addr
typedef struct in_addr IN_ADDR, *PIN_ADDR, *LPIN_ADDR;

struct sockaddr {
  USHORT sa_family;
  char sa_data[14];
};
typedef struct sockaddr SOCKADDR, *PSOCKADDR, *LPSOCKADDR;

struct sockaddr_in {
  SHORT sin_family;
  USHORT sin_port;
  struct in_addr sin_addr;
  char sin_zero[8];
};
typedef struct sockaddr_in SOCKADDR_IN, *PSOCKADDR_IN, *LPSOCKADDR_IN;

// The platform's descriptor set: a count and the sockets, not a bit map.
// Its name stands apart from the C library's fd_set, which every file sees.
#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#undef FD_ZERO
#define FD_SETSIZE 64
#define fd_set hb_ws_fd_set
typedef struct hb_ws_fd_set {
  u_int fd_count;
  SOCKET fd_array[FD_SETSIZE];
} hb_ws_fd_set, FD_SET, *PFD_SET, *LPFD_SET;

WINBASEAPI int WINAPI __WSAFDIsSet(SOCKET s, fd_set* set);

// The set's helpers never go past FD_SETSIZE, whatever its count says.
inline u_int hb_ws_fd_used(const fd_set* set) { return set->fd_count < FD_SETSIZE ? set->fd_count : FD_SETSIZE; }
inline void hb_ws_fd_add(SOCKET s, fd_set* set) {
  u_int n = hb_ws_fd_used(set);
  for (u_int i = 0; i < n; ++i)
    if (set->fd_array[i] == s) return;
  if (n < FD_SETSIZE) {
    set->fd_array[n] = s;
    set->fd_count = n + 1;
  }
}
inline void hb_ws_fd_remove(SOCKET s, fd_set* set) {
  u_int n = hb_ws_fd_used(set), kept = 0;
  for (u_int i = 0; i < n; ++i)
    if (set->fd_array[i] != s) set->fd_array[kept++] = set->fd_array[i];
  set->fd_count = kept;
}
#define FD_ZERO(set) (((fd_set*)(set))->fd_count = 0)
#define FD_SET(s, set) hb_ws_fd_add((SOCKET)(s), (fd_set*)(set))
#define FD_CLR(s, set) hb_ws_fd_remove((SOCKET)(s), (fd_set*)(set))
#define FD_ISSET(s, set) __WSAFDIsSet((SOCKET)(s), (fd_set*)(set))

// A TCP socket over IPv4 (protocol 0 or IPPROTO_TCP), blocking, not
// inherited by programs the process starts. Errors: WSAEAFNOSUPPORT,
// WSAESOCKTNOSUPPORT, WSAEPROTONOSUPPORT, WSAEMFILE.
WINBASEAPI SOCKET WINAPI socket(int af, int type, int protocol) HB_WS_RENAMED("HbWinsockSocket");
// Every call on a SOCKET that is not an open socket of this process (closed
// or made up) fails with WSAENOTSOCK; every call before WSAStartup with
// WSANOTINITIALISED.
WINBASEAPI int WINAPI closesocket(SOCKET s);
// SOL_SOCKET: SO_RCVTIMEO and SO_SNDTIMEO (DWORD milliseconds, 0 for none),
// SO_REUSEADDR (BOOL); IPPROTO_TCP: TCP_NODELAY (BOOL).
WINBASEAPI int WINAPI setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen)
    HB_WS_RENAMED("HbWinsockSetSockOpt");
// The options above, SO_TYPE and SO_ERROR (the socket's pending error, as
// a Windows Sockets number, then cleared: how a non-blocking connect ended).
WINBASEAPI int WINAPI getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen)
    HB_WS_RENAMED("HbWinsockGetSockOpt");
// FIONBIO (non-zero: non-blocking) and FIONREAD (bytes ready to receive).
WINBASEAPI int WINAPI ioctlsocket(SOCKET s, long cmd, u_long* argp);
// A blocking socket waits for the connection; a non-blocking one fails with
// WSAEWOULDBLOCK and select reports the outcome: writable when connected,
// in the exception set when it failed (SO_ERROR then says why).
WINBASEAPI int WINAPI connect(SOCKET s, const struct sockaddr* name, int namelen) HB_WS_RENAMED("HbWinsockConnect");
// Sends all of buf on a blocking socket (within SO_SNDTIMEO), what fits now
// on a non-blocking one (WSAEWOULDBLOCK when nothing does).
WINBASEAPI int WINAPI send(SOCKET s, const char* buf, int len, int flags) HB_WS_RENAMED("HbWinsockSend");
// What has arrived, up to len (flags 0 or MSG_PEEK); 0 once the peer has
// closed its side. A blocking socket waits (WSAETIMEDOUT after
// SO_RCVTIMEO); a non-blocking one fails with WSAEWOULDBLOCK.
WINBASEAPI int WINAPI recv(SOCKET s, char* buf, int len, int flags) HB_WS_RENAMED("HbWinsockRecv");
// SD_RECEIVE, SD_SEND or SD_BOTH; later calls on a closed side fail with
// WSAESHUTDOWN.
WINBASEAPI int WINAPI shutdown(SOCKET s, int how) HB_WS_RENAMED("HbWinsockShutdown");
// Waits until a socket of the sets is ready or the time-out passes (NULL:
// no time-out), then leaves in each set only its ready sockets; returns
// their number. nfds is ignored. WSAEINVAL when no set holds a socket, a
// count is above FD_SETSIZE or the time-out is negative. Declared apart
// from the C library's select (same name, other sets) as its overload;
// pass a set, not only null pointers, to reach this one.
__attribute__((visibility("default"))) int WINAPI select(int nfds, fd_set* readfds, fd_set* writefds,
                                                          fd_set* exceptfds, const struct timeval* timeout)
    HB_WS_RENAMED("HbWinsockSelect");

WINBASEAPI u_short WINAPI htons(u_short hostshort) HB_WS_RENAMED("HbWinsockHtons");
WINBASEAPI u_short WINAPI ntohs(u_short netshort) HB_WS_RENAMED("HbWinsockNtohs");
WINBASEAPI ULONG WINAPI htonl(ULONG hostlong) HB_WS_RENAMED("HbWinsockHtonl");
WINBASEAPI ULONG WINAPI ntohl(ULONG netlong) HB_WS_RENAMED("HbWinsockNtohl");
// A dotted address ("a.b.c.d", "a.b.c", "a.b" or "a"; each part decimal,
// octal with a leading 0 or hex with 0x) in network order; INADDR_NONE
// when it is not one.
WINBASEAPI ULONG WINAPI inet_addr(const char* cp) HB_WS_RENAMED("HbWinsockInetAddr");
// "a.b.c.d" in the calling thread's own buffer, valid until its next call.
WINBASEAPI char* WINAPI inet_ntoa(struct in_addr in) HB_WS_RENAMED("HbWinsockInetNtoa");
