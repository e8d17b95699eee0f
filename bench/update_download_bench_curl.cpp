// The HTTP download benchmark's baseline: one libcurl easy handle that
// fetches the file and writes its body in 1024-byte writes.
#include <curl/curl.h>

#include <algorithm>
#include <string>

#include <windows.h>

namespace {

// The HTTP baseline: one easy handle, the body written in 1024-byte writes.
size_t write_in_blocks(char* data, size_t size, size_t count, void* file) {
  const size_t total = size * count;
  for (size_t at = 0; at < total; at += 1024) {
    DWORD written = 0;
    const DWORD n = static_cast<DWORD>(std::min<size_t>(1024, total - at));
    if (!WriteFile(static_cast<HANDLE>(file), data + at, n, &written, nullptr) || written != n)
      return 0;
  }
  return total;
}

}  // namespace

bool plain_http_download(int port, const std::string& local) {
  HANDLE file = CreateFileA(local.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CURL* easy = curl_easy_init();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/update/big.zip";
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, write_in_blocks);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
  long status = 0;
  const bool ok = curl_easy_perform(easy) == CURLE_OK &&
                  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                  status == 200;
  curl_easy_cleanup(easy);
  CloseHandle(file);
  return ok;
}
