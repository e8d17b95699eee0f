// bench-libs: hb_updserver curl
// A 64 MiB file from the loopback update server: read through
// InternetReadFile in 1024-byte reads (as the downloader reads), beside its
// baseline, a plain libcurl easy fetch of the same file into memory.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <hb_testing.h>
#include <wininet.h>

#include "bench_root.h"
#include "updserver.h"

namespace {

constexpr size_t kSize = 64u << 20;
updserver::server g_server;
std::string g_url;

void start_server(const std::string& root) {
  std::string folder = root + "/served";
  std::filesystem::create_directories(folder);
  std::string block(1 << 20, 'u');
  std::ofstream out(folder + "/big.bin", std::ios::binary);
  for (size_t i = 0; i < kSize / block.size(); ++i)
    out.write(block.data(), std::streamsize(block.size()));
  out.close();
  updserver::options o;
  o.folder = folder;
  std::string reason;
  if (!g_server.start(o, reason)) return;
  g_url = "http://127.0.0.1:" + std::to_string(g_server.bound().http) + "/big.bin";
  HbInternetConnectTo("updates.test:80",
                      ("127.0.0.1:" + std::to_string(g_server.bound().http)).c_str());
}

void InternetReadFile1024(benchmark::State& state) {
  HINTERNET session = InternetOpenA("bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  for (auto _ : state) {
    HINTERNET connection = InternetConnectA(session, "updates.test", 80, nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = HttpOpenRequestA(connection, "GET", "/big.bin", nullptr, nullptr, nullptr,
                                         INTERNET_FLAG_RELOAD, 0);
    if (!HttpSendRequestA(request, nullptr, 0, nullptr, 0)) state.SkipWithError("send failed");
    char buf[1024];
    DWORD n = 0;
    size_t total = 0;
    while (InternetReadFile(request, buf, sizeof buf, &n) && n) total += n;
    if (total != kSize) state.SkipWithError("short read");
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
  }
  InternetCloseHandle(session);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(InternetReadFile1024)->Unit(benchmark::kMillisecond);

size_t keep(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void CurlEasyFetchToMemory(benchmark::State& state) {
  // One buffer for every fetch: its pages are touched once, as the layer's
  // small read buffer is.
  std::string body;
  body.reserve(kSize);
  for (auto _ : state) {
    body.clear();
    CURL* e = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, g_url.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_perform(e) != CURLE_OK || body.size() != kSize)
      state.SkipWithError("fetch failed");
    curl_easy_cleanup(e);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(CurlEasyFetchToMemory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  start_server(root.path());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_server.stop();
  return 0;
}
