// HTTP requests: HttpOpenRequestA, their headers, sending, the answer's
// status and headers, and InternetReadFile and InternetSetFilePointer for
// requests and FTP files alike.
#include <algorithm>
#include <cstring>

#include "core/last_error.h"
#include "internet/internet_objects.h"

namespace hb::inet {

// Starts an FTP file's transfer at its position (internet_ftp.cpp).
DWORD start_ftp_file(request& r);

namespace {

// Both flags ask to overlook a fault in the server's certificate (wrong name, wrong date).
// HttpOpenRequestA refuses a request that carries either, so a caller learns at once that the
// check stays on.
constexpr DWORD kIgnoreFlags =
    INTERNET_FLAG_IGNORE_CERT_CN_INVALID | INTERNET_FLAG_IGNORE_CERT_DATE_INVALID;

// body_at counts the bytes InternetReadFile has already handed out, so unread bytes exist only
// while the body is longer than that. Also the condition that InternetReadFile gives pump.
bool has_body(const transfer& t) {
  return t.body.size() > t.body_at;
}
bool answered(const transfer& t) {
  return t.headers_complete;
}

std::string lower(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// The part before the colon in lower case, so names compare without regard to case. A line with no
// colon counts as a name in full.
std::string header_name(const std::string& line) {
  size_t colon = line.find(':');
  return lower(line.substr(0, colon == std::string::npos ? line.size() : colon));
}

// The value of a header of the answer; false when it has none.
bool find_header(const std::string& headers, const std::string& name, std::string& value) {
  // In this loop "at" stands on the newline before the line to examine. With "HTTP/1.1 200
  // OK\r\nContent-Length: 42\r\n" it starts at 16, the line begins at 17, and for "content-length"
  // (14 characters) the value is sought from index 15 of the line, past the colon, giving "42".
  // The first match wins; name must be passed in lower case, since only the header's side is
  // lowered.
  size_t at = headers.find('\n');  // past the status line
  while (at != std::string::npos && at < headers.size()) {
    size_t end = headers.find('\n', at + 1);
    std::string line =
        headers.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (header_name(line) == name) {
      size_t v = line.find_first_not_of(" \t", name.size() + 1);
      value = v == std::string::npos ? "" : line.substr(v);
      return true;
    }
    at = end;
  }
  return false;
}

// Adds one header line to the request. With neither modifier a name already present gets a second
// line; ADD_IF_NEW fails on such a name and is tested before REPLACE has removed anything.
BOOL add_header_line(request& r, std::string line, DWORD modifiers) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  // Blank lines, such as the one that ends a header block, are accepted and add nothing.
  if (line.empty()) return TRUE;
  size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0)
    return fail(ERROR_INTERNET_INVALID_OPERATION, FALSE);
  std::string name = header_name(line);
  auto same = [&](const std::string& h) { return header_name(h) == name; };
  bool exists = std::any_of(r.added_headers.begin(), r.added_headers.end(), same);
  if ((modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW) && exists)
    return fail(ERROR_HTTP_HEADER_ALREADY_EXISTS, FALSE);
  if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
    // Every line of that name goes, not just the first. "Accept:" with REPLACE therefore only
    // removes, while "Accept: text/html" takes the place of them all, or is simply added when
    // there was none.
    std::erase_if(r.added_headers, same);
    if (line.find_first_not_of(" \t", colon + 1) == std::string::npos)
      return TRUE;  // an empty value removes
  }
  r.added_headers.push_back(line);
  return TRUE;
}

BOOL add_headers(request& r, LPCSTR text, DWORD length, DWORD modifiers) {
  // A length of -1 or 0 means the text runs to its NUL; with another length, a NUL that comes
  // earlier still ends it.
  std::string all = length == DWORD(-1) || length == 0 ? std::string(text)
                                                       : std::string(text, strnlen(text, length));
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    // Stops at the first bad line; the lines before it stay added.
    if (!add_header_line(r, all.substr(at, end - at), modifiers)) return FALSE;
    at = end + 1;
  }
  return TRUE;
}

// Sends the request as it now stands and waits for the answer's headers.
BOOL send(request& r) {
  if (!prepare_http(r)) return fail(ERROR_INTERNET_INTERNAL_ERROR, FALSE);
  r.sent = true;
  // A new answer has not been read from yet, so InternetSetFilePointer may move the start again.
  r.reading_started = false;
  if (DWORD error = pump(r, answered)) return fail(error, FALSE);
  // The answer came: a body that broke off since (a small one can end
  // within the same wait) is for the reads to report, after its bytes.
  if (r.t.headers_complete && r.t.status != 0) return TRUE;
  // Reached without a usable answer: the transfer's own error is reported if it has one, otherwise
  // the response counts as invalid.
  if (DWORD error = error_of(r.t)) return fail(error, FALSE);
  return fail(ERROR_HTTP_INVALID_SERVER_RESPONSE, FALSE);
}

// On entry *length is the buffer's size, on failure the size needed with the NUL, on success the
// length without it. For "200" a size of 3 fails and asks for 4; a size of 4 succeeds and returns
// 3.
BOOL give_text(const std::string& text, LPVOID buffer, LPDWORD length) {
  if (!buffer || *length <= text.size()) {
    *length = static_cast<DWORD>(text.size() + 1);
    return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *length = static_cast<DWORD>(text.size());
  return TRUE;
}

}  // namespace
}  // namespace hb::inet

using namespace hb;
using namespace hb::inet;

HINTERNET WINAPI HttpOpenRequestA(HINTERNET hConnect, LPCSTR lpszVerb, LPCSTR lpszObjectName,
                                  LPCSTR lpszVersion, LPCSTR, LPCSTR*, DWORD dwFlags,
                                  DWORD_PTR dwContext) {
  auto c = get_as<connection>(hConnect, object_kind::connection);
  if (!c) return fail(ERROR_INVALID_HANDLE, HINTERNET(nullptr));
  if (c->service != INTERNET_SERVICE_HTTP)
    return fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE, HINTERNET(nullptr));
  if (dwFlags & kIgnoreFlags) return fail(ERROR_INVALID_PARAMETER, HINTERNET(nullptr));
  auto r = std::make_shared<request>();
  r->owner = c;
  r->verb = lpszVerb && *lpszVerb ? lpszVerb : "GET";
  r->object_name = lpszObjectName ? lpszObjectName : "/";
  r->version = lpszVersion ? lpszVersion : "";
  r->flags = dwFlags;
  r->context = dwContext;
  r->receive_timeout_ms = c->receive_timeout_ms.load();
  r->t.multi = curl_multi_init();
  if (!r->t.multi) return fail(ERROR_INTERNET_INTERNAL_ERROR, HINTERNET(nullptr));
  {
    // The closed check and the insertion share one hold of the lock, so the connection cannot be
    // marked closed under that lock between them and gain a request afterwards.
    std::lock_guard<std::mutex> g(c->lock);
    if (c->closed) return fail(ERROR_INVALID_HANDLE, HINTERNET(nullptr));
    c->requests.push_back(r);
  }
  return add(r);
}

BOOL WINAPI HttpAddRequestHeadersA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength,
                                   DWORD dwModifiers) {
  auto r = get_as<request>(hRequest, object_kind::request);
  // FTP files are objects of the same kind, so the handle lookup alone does not keep them out.
  if (!r || r->ftp) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!lpszHeaders) return fail(ERROR_INVALID_PARAMETER, FALSE);
  return add_headers(*r, lpszHeaders, dwHeadersLength, dwModifiers);
}

BOOL WINAPI HttpSendRequestA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength,
                             LPVOID lpOptional, DWORD dwOptionalLength) {
  auto r = get_as<request>(hRequest, object_kind::request);
  if (!r || r->ftp) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (lpszHeaders && !add_headers(*r, lpszHeaders, dwHeadersLength, HTTP_ADDREQ_FLAG_ADD))
    return FALSE;
  // A position set by an earlier InternetSetFilePointer must not carry over into a fresh send.
  r->offset = 0;
  if (!send(*r)) return FALSE;
  (void)lpOptional;
  (void)dwOptionalLength;
  return TRUE;
}

BOOL WINAPI HttpQueryInfoA(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer,
                           LPDWORD lpdwBufferLength, LPDWORD) {
  auto r = get_as<request>(hRequest, object_kind::request);
  if (!r || r->ftp) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!lpdwBufferLength) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (!r->sent || !r->t.headers_complete) return fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE, FALSE);
  const transfer& t = r->t;
  std::string value;
  // The low 16 bits choose the item; the bits above are modifiers, of which only
  // HTTP_QUERY_FLAG_NUMBER is looked at.
  switch (dwInfoLevel & 0xFFFF) {
    case HTTP_QUERY_STATUS_CODE: value = std::to_string(t.status); break;
    case HTTP_QUERY_STATUS_TEXT: {
      // The text follows the second space: in "HTTP/1.1 404 Not Found" the spaces are at 8 and 12,
      // so it starts at 13. A line without a second space gives an empty text.
      size_t second = t.status_line.find(' ', t.status_line.find(' ') + 1);
      value = second == std::string::npos ? "" : t.status_line.substr(second + 1);
      break;
    }
    case HTTP_QUERY_RAW_HEADERS_CRLF: value = t.response_headers; break;
    case HTTP_QUERY_CONTENT_LENGTH:
      if (!find_header(t.response_headers, "content-length", value))
        return fail(ERROR_HTTP_HEADER_NOT_FOUND, FALSE);
      break;
    case HTTP_QUERY_CONTENT_TYPE:
      if (!find_header(t.response_headers, "content-type", value))
        return fail(ERROR_HTTP_HEADER_NOT_FOUND, FALSE);
      break;
    case HTTP_QUERY_CONTENT_RANGE:
      if (!find_header(t.response_headers, "content-range", value))
        return fail(ERROR_HTTP_HEADER_NOT_FOUND, FALSE);
      break;
    default: return fail(ERROR_HTTP_INVALID_QUERY_REQUEST, FALSE);
  }
  if (!(dwInfoLevel & HTTP_QUERY_FLAG_NUMBER)) return give_text(value, lpBuffer, lpdwBufferLength);
  if (!lpBuffer || *lpdwBufferLength < sizeof(DWORD)) {
    *lpdwBufferLength = sizeof(DWORD);
    return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  }
  char* end = nullptr;
  unsigned long long number = std::strtoull(value.c_str(), &end, 10);
  // The whole value must be a number that fits a DWORD: "4294967295" passes, while "4294967296"
  // and "text/html" fail.
  if (value.empty() || *end || number > 0xFFFFFFFFull)
    return fail(ERROR_HTTP_INVALID_HEADER, FALSE);
  DWORD n = static_cast<DWORD>(number);
  std::memcpy(lpBuffer, &n, sizeof n);
  *lpdwBufferLength = sizeof n;
  return TRUE;
}

BOOL WINAPI InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                             LPDWORD lpdwNumberOfBytesRead) {
  auto r = get_as<request>(hFile, object_kind::request);
  if (!r) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!lpdwNumberOfBytesRead || (!lpBuffer && dwNumberOfBytesToRead))
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  *lpdwNumberOfBytesRead = 0;
  transfer& t = r->t;
  // An FTP transfer starts only at the first read, so that a position set beforehand can still
  // take effect.
  if (r->ftp && !r->reading_started) {
    if (DWORD error = start_ftp_file(*r)) return fail(error, FALSE);
  } else if (!r->ftp && !r->sent) {
    return fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE, FALSE);
  }
  r->reading_started = true;
  if (!has_body(t) && !t.done) {
    if (t.paused) {
      // Cleared before the call because curl may deliver held data from inside curl_easy_pause;
      // clearing it afterwards could wipe out a pause set during that delivery.
      t.paused = false;
      sigpipe_guard quiet;
      curl_easy_pause(t.easy, CURLPAUSE_CONT);
    }
    if (DWORD error = pump(*r, has_body)) return fail(error, FALSE);
  }
  // Nothing left to hand out: either the transfer's error is reported, or TRUE with a count of 0
  // marks the end. Bytes that arrived before an error are thus read first.
  if (!has_body(t)) {
    if (DWORD error = error_of(t)) return fail(error, FALSE);
    return TRUE;
  }
  // Gives what is on hand, which may be less than asked: with 10 bytes held, 8 of them read, a
  // request for 5 returns 2. Callers read on until the count is 0.
  size_t n = std::min<size_t>(dwNumberOfBytesToRead, t.body.size() - t.body_at);
  std::memcpy(lpBuffer, t.body.data() + t.body_at, n);
  t.body_at += n;
  *lpdwNumberOfBytesRead = static_cast<DWORD>(n);
  return TRUE;
}

DWORD WINAPI InternetSetFilePointer(HINTERNET hFile, LONG lDistanceToMove,
                                    PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod, DWORD_PTR) {
  auto r = get_as<request>(hFile, object_kind::request);
  if (!r) return fail(ERROR_INVALID_HANDLE, INVALID_SET_FILE_POINTER);
  // Only a start point before the first read: the answer is asked for again.
  if (dwMoveMethod != FILE_BEGIN || lDistanceToMove < 0 ||
      (lpDistanceToMoveHigh && *lpDistanceToMoveHigh))
    return fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
  if (r->reading_started) return fail(ERROR_INTERNET_INVALID_OPERATION, INVALID_SET_FILE_POINTER);
  r->offset = static_cast<uint64_t>(lDistanceToMove);
  // HTTP sends the request again with the new offset, so it must have been sent before; an FTP
  // file just keeps the offset for its first read.
  if (!r->ftp) {
    if (!r->sent) return fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE, INVALID_SET_FILE_POINTER);
    if (!send(*r)) return INVALID_SET_FILE_POINTER;
  }
  return static_cast<DWORD>(lDistanceToMove);
}
