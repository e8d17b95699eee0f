// The Internet functions ("wininet.dll"): cracking a URL into its parts.
// Used by the browser bar for the host of the page shown.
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
#define ERROR_INTERNET_INVALID_URL (ERROR_INTERNET_BASE + 5)
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME (ERROR_INTERNET_BASE + 6)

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
