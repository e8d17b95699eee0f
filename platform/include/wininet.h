// The Internet functions ("wininet.dll"): cracking a URL into its parts,
// sessions, HTTP and FTP requests over libcurl. Used by the browser bar for
// the host of the page shown and by the update engine for its downloads.
#pragma once

#include <windows.h>

typedef WORD INTERNET_PORT;
typedef INTERNET_PORT* LPINTERNET_PORT;

#define INTERNET_INVALID_PORT_NUMBER 0
#define INTERNET_DEFAULT_FTP_PORT 21
#define INTERNET_DEFAULT_GOPHER_PORT 70
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443

typedef enum {
  INTERNET_SCHEME_PARTIAL = -2,
  INTERNET_SCHEME_UNKNOWN = -1,
  INTERNET_SCHEME_DEFAULT = 0,
  INTERNET_SCHEME_FTP,
  INTERNET_SCHEME_GOPHER,
  INTERNET_SCHEME_HTTP,
  INTERNET_SCHEME_HTTPS,
  INTERNET_SCHEME_FILE,
  INTERNET_SCHEME_NEWS,
  INTERNET_SCHEME_MAILTO,
  INTERNET_SCHEME_SOCKS,
  INTERNET_SCHEME_JAVASCRIPT,
  INTERNET_SCHEME_VBSCRIPT,
  INTERNET_SCHEME_RES,
  INTERNET_SCHEME_FIRST = INTERNET_SCHEME_FTP,
  INTERNET_SCHEME_LAST = INTERNET_SCHEME_RES,
} INTERNET_SCHEME,
    *LPINTERNET_SCHEME;

#define INTERNET_MAX_HOST_NAME_LENGTH 256
#define INTERNET_MAX_USER_NAME_LENGTH 128
#define INTERNET_MAX_PASSWORD_LENGTH 128
#define INTERNET_MAX_PATH_LENGTH 2048
#define INTERNET_MAX_SCHEME_LENGTH 32
#define INTERNET_MAX_URL_LENGTH (INTERNET_MAX_SCHEME_LENGTH + sizeof("://") + INTERNET_MAX_PATH_LENGTH)

// InternetCrackUrlA's flags.
#define ICU_ESCAPE 0x80000000
#define ICU_DECODE 0x10000000

#define ERROR_INTERNET_BASE 12000
#define ERROR_INTERNET_OUT_OF_HANDLES (ERROR_INTERNET_BASE + 1)
#define ERROR_INTERNET_TIMEOUT (ERROR_INTERNET_BASE + 2)
#define ERROR_INTERNET_EXTENDED_ERROR (ERROR_INTERNET_BASE + 3)
#define ERROR_INTERNET_INTERNAL_ERROR (ERROR_INTERNET_BASE + 4)
#define ERROR_INTERNET_INVALID_URL (ERROR_INTERNET_BASE + 5)
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME (ERROR_INTERNET_BASE + 6)
#define ERROR_INTERNET_NAME_NOT_RESOLVED (ERROR_INTERNET_BASE + 7)
#define ERROR_INTERNET_PROTOCOL_NOT_FOUND (ERROR_INTERNET_BASE + 8)
#define ERROR_INTERNET_INVALID_OPTION (ERROR_INTERNET_BASE + 9)
#define ERROR_INTERNET_BAD_OPTION_LENGTH (ERROR_INTERNET_BASE + 10)
#define ERROR_INTERNET_OPTION_NOT_SETTABLE (ERROR_INTERNET_BASE + 11)
#define ERROR_INTERNET_SHUTDOWN (ERROR_INTERNET_BASE + 12)
#define ERROR_INTERNET_INCORRECT_USER_NAME (ERROR_INTERNET_BASE + 13)
#define ERROR_INTERNET_INCORRECT_PASSWORD (ERROR_INTERNET_BASE + 14)
#define ERROR_INTERNET_LOGIN_FAILURE (ERROR_INTERNET_BASE + 15)
#define ERROR_INTERNET_INVALID_OPERATION (ERROR_INTERNET_BASE + 16)
#define ERROR_INTERNET_OPERATION_CANCELLED (ERROR_INTERNET_BASE + 17)
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE (ERROR_INTERNET_BASE + 18)
#define ERROR_INTERNET_INCORRECT_HANDLE_STATE (ERROR_INTERNET_BASE + 19)
#define ERROR_INTERNET_CANNOT_CONNECT (ERROR_INTERNET_BASE + 29)
#define ERROR_INTERNET_CONNECTION_ABORTED (ERROR_INTERNET_BASE + 30)
#define ERROR_INTERNET_CONNECTION_RESET (ERROR_INTERNET_BASE + 31)
#define ERROR_INTERNET_SEC_CERT_DATE_INVALID (ERROR_INTERNET_BASE + 37)
#define ERROR_INTERNET_SEC_CERT_CN_INVALID (ERROR_INTERNET_BASE + 38)
#define ERROR_INTERNET_INVALID_CA (ERROR_INTERNET_BASE + 45)
#define ERROR_FTP_TRANSFER_IN_PROGRESS (ERROR_INTERNET_BASE + 110)
#define ERROR_FTP_DROPPED (ERROR_INTERNET_BASE + 111)
#define ERROR_HTTP_HEADER_NOT_FOUND (ERROR_INTERNET_BASE + 150)
#define ERROR_HTTP_INVALID_SERVER_RESPONSE (ERROR_INTERNET_BASE + 152)
#define ERROR_HTTP_INVALID_HEADER (ERROR_INTERNET_BASE + 153)
#define ERROR_HTTP_INVALID_QUERY_REQUEST (ERROR_INTERNET_BASE + 154)
#define ERROR_HTTP_HEADER_ALREADY_EXISTS (ERROR_INTERNET_BASE + 155)
#define ERROR_INTERNET_SECURITY_CHANNEL_ERROR (ERROR_INTERNET_BASE + 157)
#define ERROR_INTERNET_SEC_INVALID_CERT (ERROR_INTERNET_BASE + 169)

// Each part is asked for by its length: 0 leaves it alone; with a null
// pointer it is answered as a pointer into the URL and its length (an empty
// part points at the URL's end: "about:blank" has no host); with a
// buffer it is copied there with its terminator (the length in: the
// buffer's size; out: the part's length). The record's 32-bit form is 60
// bytes, the size the system's code may give in dwStructSize (this form's
// size is accepted too).
typedef struct {
  DWORD dwStructSize;
  LPSTR lpszScheme;
  DWORD dwSchemeLength;
  INTERNET_SCHEME nScheme;
  LPSTR lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;
  LPSTR lpszUserName;
  DWORD dwUserNameLength;
  LPSTR lpszPassword;
  DWORD dwPasswordLength;
  LPSTR lpszUrlPath;
  DWORD dwUrlPathLength;
  LPSTR lpszExtraInfo;
  DWORD dwExtraInfoLength;
} URL_COMPONENTSA, *LPURL_COMPONENTSA;
#define URL_COMPONENTSA_SIZE32 60u

// Splits lpszUrl (dwUrlLength characters, or up to its terminator when 0)
// into scheme, host, port, user, password, path and extra information (from
// "?" or "#"). A scheme is two or more letters, digits, "+", "-" or "."
// before a colon; the names of INTERNET_SCHEME give their numbers, others
// INTERNET_SCHEME_UNKNOWN. "//" after the colon begins the user, password,
// host and port, but file URLs have no host ("file:///c:/a" has the path
// "/c:/a", "file://server/a" the path "//server/a"); without "//" all after
// the colon is the path ("about:blank"). The port is the scheme's own when
// none is given. A text without a scheme (a drive letter is none) fails
// with ERROR_INTERNET_UNRECOGNIZED_SCHEME, a port that is not a number up
// to 65535 with ERROR_INTERNET_INVALID_URL, a buffer too small with
// ERROR_INSUFFICIENT_BUFFER (its length then says the size needed, the
// terminator counted). No decoding or escaping: ICU_DECODE and ICU_ESCAPE
// fail with ERROR_INVALID_PARAMETER.
WINBASEAPI BOOL WINAPI InternetCrackUrlA(LPCSTR lpszUrl, DWORD dwUrlLength, DWORD dwFlags,
                                         LPURL_COMPONENTSA lpUrlComponents);

// --- Sessions, connections and requests -------------------------------------
// HINTERNET values name the layer's own objects (a session, a connection, a
// request or FTP file), not kernel handles: only InternetCloseHandle frees them.
typedef LPVOID HINTERNET;
typedef HINTERNET* LPHINTERNET;

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3

#define INTERNET_SERVICE_FTP 1
#define INTERNET_SERVICE_GOPHER 2
#define INTERNET_SERVICE_HTTP 3

#define INTERNET_FLAG_RELOAD 0x80000000
#define INTERNET_FLAG_RAW_DATA 0x40000000
#define INTERNET_FLAG_EXISTING_CONNECT 0x20000000
#define INTERNET_FLAG_ASYNC 0x10000000
#define INTERNET_FLAG_PASSIVE 0x08000000
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000
#define INTERNET_FLAG_DONT_CACHE INTERNET_FLAG_NO_CACHE_WRITE
#define INTERNET_FLAG_MAKE_PERSISTENT 0x02000000
#define INTERNET_FLAG_FROM_CACHE 0x01000000
#define INTERNET_FLAG_OFFLINE INTERNET_FLAG_FROM_CACHE
#define INTERNET_FLAG_SECURE 0x00800000
#define INTERNET_FLAG_KEEP_CONNECTION 0x00400000
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000
#define INTERNET_FLAG_READ_PREFETCH 0x00100000
#define INTERNET_FLAG_NO_COOKIES 0x00080000
#define INTERNET_FLAG_NO_AUTH 0x00040000
#define INTERNET_FLAG_CACHE_IF_NET_FAIL 0x00010000
#define INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP 0x00008000
#define INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS 0x00004000
#define INTERNET_FLAG_IGNORE_CERT_DATE_INVALID 0x00002000
#define INTERNET_FLAG_IGNORE_CERT_CN_INVALID 0x00001000
#define INTERNET_FLAG_RESYNCHRONIZE 0x00000800
#define INTERNET_FLAG_HYPERLINK 0x00000400
#define INTERNET_FLAG_NO_UI 0x00000200
#define INTERNET_FLAG_PRAGMA_NOCACHE 0x00000100
#define INTERNET_FLAG_CACHE_ASYNC 0x00000080
#define INTERNET_FLAG_FORMS_SUBMIT 0x00000040
#define INTERNET_FLAG_NEED_FILE 0x00000010
#define INTERNET_FLAG_TRANSFER_ASCII 0x00000001
#define INTERNET_FLAG_TRANSFER_BINARY 0x00000002
#define FTP_TRANSFER_TYPE_ASCII INTERNET_FLAG_TRANSFER_ASCII
#define FTP_TRANSFER_TYPE_BINARY INTERNET_FLAG_TRANSFER_BINARY

// Options. Certificate checks cannot be switched off here: the
// SECURITY_FLAG_IGNORE_* values and the IGNORE_CERT flags are declared so
// that callers compile, and a call passing them fails with
// ERROR_INVALID_PARAMETER.
#define INTERNET_OPTION_CALLBACK 1
#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6
#define INTERNET_OPTION_SECURITY_FLAGS 31
#define INTERNET_OPTION_PROXY 38
#define INTERNET_OPTION_USERNAME 28
#define INTERNET_OPTION_PASSWORD 29
#define INTERNET_OPTION_CONNECTED_STATE 50
#define INTERNET_OPTION_HTTP_VERSION 59
#define INTERNET_OPTION_PROXY_USERNAME 43
#define INTERNET_OPTION_PROXY_PASSWORD 44
#define SECURITY_FLAG_IGNORE_REVOCATION 0x00000080
#define SECURITY_FLAG_IGNORE_UNKNOWN_CA 0x00000100
#define SECURITY_FLAG_IGNORE_WRONG_USAGE 0x00000200
#define SECURITY_FLAG_IGNORE_CERT_CN_INVALID 0x00001000
#define SECURITY_FLAG_IGNORE_CERT_DATE_INVALID 0x00002000

typedef struct {
  DWORD dwAccessType;
  LPCSTR lpszProxy;
  LPCSTR lpszProxyBypass;
} INTERNET_PROXY_INFO, *LPINTERNET_PROXY_INFO;

typedef struct {
  DWORD dwConnectedState;
  DWORD dwFlags;
} INTERNET_CONNECTED_INFO, *LPINTERNET_CONNECTED_INFO;
#define INTERNET_STATE_CONNECTED 0x00000001
#define INTERNET_STATE_DISCONNECTED 0x00000002
#define INTERNET_STATE_DISCONNECTED_BY_USER 0x00000010
#define INTERNET_STATE_IDLE 0x00000100
#define INTERNET_STATE_BUSY 0x00000200
#define ISO_FORCE_DISCONNECTED 0x00000001

typedef struct {
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
} HTTP_VERSION_INFO, *LPHTTP_VERSION_INFO;

// InternetGetConnectedState's flags and InternetAutodial's.
#define INTERNET_CONNECTION_MODEM 0x01
#define INTERNET_CONNECTION_LAN 0x02
#define INTERNET_CONNECTION_PROXY 0x04
#define INTERNET_RAS_INSTALLED 0x10
#define INTERNET_CONNECTION_OFFLINE 0x20
#define INTERNET_CONNECTION_CONFIGURED 0x40
#define INTERNET_AUTODIAL_FORCE_ONLINE 1
#define INTERNET_AUTODIAL_FORCE_UNATTENDED 2

// Statuses given to the status callback (only for a handle whose context is
// not 0), on the thread whose call caused them.
#define INTERNET_STATUS_RESOLVING_NAME 10
#define INTERNET_STATUS_NAME_RESOLVED 11
#define INTERNET_STATUS_CONNECTING_TO_SERVER 20
#define INTERNET_STATUS_CONNECTED_TO_SERVER 21
#define INTERNET_STATUS_CLOSING_CONNECTION 50
#define INTERNET_STATUS_CONNECTION_CLOSED 51
#define INTERNET_STATUS_REDIRECT 110
#define INTERNET_STATUS_INTERMEDIATE_RESPONSE 120
typedef void(CALLBACK* INTERNET_STATUS_CALLBACK)(HINTERNET hInternet, DWORD_PTR dwContext,
                                                 DWORD dwInternetStatus, LPVOID lpvStatusInformation,
                                                 DWORD dwStatusInformationLength);
typedef INTERNET_STATUS_CALLBACK* LPINTERNET_STATUS_CALLBACK;
#define INTERNET_INVALID_STATUS_CALLBACK ((INTERNET_STATUS_CALLBACK)(LONG_PTR)-1)

// HttpAddRequestHeadersA's modifiers.
#define HTTP_ADDREQ_FLAG_ADD_IF_NEW 0x10000000
#define HTTP_ADDREQ_FLAG_ADD 0x20000000
#define HTTP_ADDREQ_FLAG_REPLACE 0x80000000

// HttpQueryInfoA: what (low 16 bits) and how (the flags).
#define HTTP_QUERY_CONTENT_TYPE 1
#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_STATUS_TEXT 20
#define HTTP_QUERY_RAW_HEADERS_CRLF 22
#define HTTP_QUERY_CONTENT_RANGE 68
#define HTTP_QUERY_FLAG_NUMBER 0x20000000

#define HTTP_STATUS_OK 200
#define HTTP_STATUS_PARTIAL_CONTENT 206
#define HTTP_STATUS_DENIED 401
#define HTTP_STATUS_NOT_FOUND 404
#define HTTP_STATUS_PROXY_AUTH_REQ 407
#define HTTP_STATUS_SERVER_ERROR 500

// The session. PRECONFIG takes the proxy from the machine's Internet
// settings (HKCU "Software\Microsoft\Windows\CurrentVersion\Internet
// Settings": ProxyEnable, ProxyServer, ProxyOverride); the process's proxy
// variables are never used.
WINBASEAPI HINTERNET WINAPI InternetOpenA(LPCSTR lpszAgent, DWORD dwAccessType, LPCSTR lpszProxy,
                                          LPCSTR lpszProxyBypass, DWORD dwFlags);
WINBASEAPI HINTERNET WINAPI InternetConnectA(HINTERNET hInternet, LPCSTR lpszServerName, INTERNET_PORT nServerPort,
                                             LPCSTR lpszUserName, LPCSTR lpszPassword, DWORD dwService,
                                             DWORD dwFlags, DWORD_PTR dwContext);
// Closes any handle. A call blocked on it in another thread (or on a request
// of a closed connection) fails with ERROR_INTERNET_OPERATION_CANCELLED; the
// object is freed once no call uses it. Closing a connection closes its
// requests.
WINBASEAPI BOOL WINAPI InternetCloseHandle(HINTERNET hInternet);
WINBASEAPI BOOL WINAPI InternetSetOptionA(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer,
                                          DWORD dwBufferLength);
WINBASEAPI BOOL WINAPI InternetQueryOptionA(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer,
                                            LPDWORD lpdwBufferLength);
WINBASEAPI INTERNET_STATUS_CALLBACK WINAPI InternetSetStatusCallback(HINTERNET hInternet,
                                                                    INTERNET_STATUS_CALLBACK lpfnInternetCallback);
WINBASEAPI BOOL WINAPI InternetGetConnectedState(LPDWORD lpdwFlags, DWORD dwReserved);
WINBASEAPI BOOL WINAPI InternetAutodial(DWORD dwFlags, HWND hwndParent);
// Reads what arrived, waiting for data; 0 bytes read at the end. A body
// that brings less than 128 bytes a second over a whole receive time-out
// (INTERNET_OPTION_RECEIVE_TIMEOUT, a minute unless set) fails with
// ERROR_INTERNET_TIMEOUT; so does an answer whose head (an FTP exchange
// before its data) has not come whole within it.
WINBASEAPI BOOL WINAPI InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                                        LPDWORD lpdwNumberOfBytesRead);
// Only FILE_BEGIN before the first read: an HTTP request is sent again asking
// for the rest ("Range: bytes=N-"; a server that answers 200 has its first N
// bytes dropped), an FTP file starts there (REST).
WINBASEAPI DWORD WINAPI InternetSetFilePointer(HINTERNET hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                              DWORD dwMoveMethod, DWORD_PTR dwContext);
// The server's last FTP reply (after ERROR_INTERNET_EXTENDED_ERROR).
WINBASEAPI BOOL WINAPI InternetGetLastResponseInfoA(LPDWORD lpdwError, LPSTR lpszBuffer,
                                                    LPDWORD lpdwBufferLength);

WINBASEAPI HINTERNET WINAPI HttpOpenRequestA(HINTERNET hConnect, LPCSTR lpszVerb, LPCSTR lpszObjectName,
                                             LPCSTR lpszVersion, LPCSTR lpszReferrer, LPCSTR* lplpszAcceptTypes,
                                             DWORD dwFlags, DWORD_PTR dwContext);
WINBASEAPI BOOL WINAPI HttpAddRequestHeadersA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength,
                                              DWORD dwModifiers);
// TRUE once the server's status arrived, whatever it is: 401 and 407 come
// back to the caller, who sets credentials and sends again.
WINBASEAPI BOOL WINAPI HttpSendRequestA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength,
                                        LPVOID lpOptional, DWORD dwOptionalLength);
WINBASEAPI BOOL WINAPI HttpQueryInfoA(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer,
                                      LPDWORD lpdwBufferLength, LPDWORD lpdwIndex);

// FTP: passive mode, binary transfers.
WINBASEAPI BOOL WINAPI FtpSetCurrentDirectoryA(HINTERNET hConnect, LPCSTR lpszDirectory);
WINBASEAPI HINTERNET WINAPI FtpOpenFileA(HINTERNET hConnect, LPCSTR lpszFileName, DWORD dwAccess, DWORD dwFlags,
                                         DWORD_PTR dwContext);
WINBASEAPI DWORD WINAPI FtpGetFileSize(HINTERNET hFile, LPDWORD lpdwFileSizeHigh);
