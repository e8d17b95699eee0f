// Fuzz target: any bytes as what an HTTP server answers, from its status
// line on: a request of the Internet layer to a loopback server that sends
// the input (redirects are not followed, so no other host is asked), then
// every answer the layer gives about the status and the header lines, in
// buffers of every size the input names, and the body read to its end. A
// text never runs past its buffer and ends with a NUL, a size asked for is
// the one the text then takes, and a number is one.
#include <windows.h>
#include <wininet.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "loopback_server.h"

namespace {

hbfuzz::loopback_server& server() {
  static hbfuzz::loopback_server s;
  return s;
}

HINTERNET session() {
  static HINTERNET s = InternetOpenA("hbfuzz", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  return s;
}

void query_text(HINTERNET request, DWORD level, DWORD room) {
  std::vector<char> buffer(room + 1, '#');
  DWORD length = room;
  if (HttpQueryInfoA(request, level, room ? buffer.data() : nullptr, &length, nullptr)) {
    HB_FUZZ_CHECK(length < room && buffer[length] == '\0');
  } else if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    HB_FUZZ_CHECK(length > room);
    std::vector<char> whole(length + 1, '#');
    DWORD again = length;
    HB_FUZZ_CHECK(HttpQueryInfoA(request, level, whole.data(), &again, nullptr));
    HB_FUZZ_CHECK(again + 1 == length && whole[again] == '\0');
  }
  HB_FUZZ_CHECK(buffer[room] == '#');
}

void query_number(HINTERNET request, DWORD level) {
  DWORD number = 0, length = sizeof number;
  if (HttpQueryInfoA(request, level | HTTP_QUERY_FLAG_NUMBER, &number, &length, nullptr))
    HB_FUZZ_CHECK(length == sizeof number);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  server();
  HB_FUZZ_CHECK(session() != nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hbfuzz::input in(data, size);
  const DWORD room = in.byte();
  server().answer(in.rest());
  HINTERNET connection = InternetConnectA(session(), "127.0.0.1", server().port(), nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0);
  HB_FUZZ_CHECK(connection != nullptr);
  HINTERNET request = HttpOpenRequestA(connection, "GET", "/update/update2.qus", nullptr, nullptr, nullptr,
                                       INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_RELOAD, 0);
  HB_FUZZ_CHECK(request != nullptr);
  if (HttpSendRequestA(request, nullptr, 0, nullptr, 0)) {
    for (DWORD level : {HTTP_QUERY_STATUS_CODE, HTTP_QUERY_STATUS_TEXT, HTTP_QUERY_RAW_HEADERS_CRLF,
                        HTTP_QUERY_CONTENT_LENGTH, HTTP_QUERY_CONTENT_TYPE, HTTP_QUERY_CONTENT_RANGE}) {
      query_text(request, level, room);
      query_number(request, level);
    }
    char body[4096];
    DWORD read = 0;
    size_t total = 0;
    while (InternetReadFile(request, body, sizeof body, &read) && read > 0) {
      HB_FUZZ_CHECK(read <= sizeof body);
      total += read;
    }
    HB_FUZZ_CHECK(total <= size);
  }
  InternetCloseHandle(request);
  InternetCloseHandle(connection);
  return 0;
}
