// bench-libs: update_core hb_updserver
// A 64 MiB archive over the corporate update protocol from the update
// server's stand-in on loopback: the engine's update_client against a
// baseline client that sends the same download calls (10240-byte chunks, one
// round trip each) over plain blocking sockets and writes the same file. The
// round trip per chunk is in both, so the ratio shows the client's own cost.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <winsock.h>

#include "bench_blocks.h"
#include "bench_root.h"
#include "interfaces/corporate_update_protocol.h"
#include "update/corporate/update_client.h"
#include "update/settings/engine_settings.h"
#include "updserver.h"

namespace {

namespace cu = corporate_update;

constexpr size_t kFileSize = 64u << 20;
constexpr int kRounds = 3;

bool receive_all(SOCKET s, void* data, size_t length) {
  char* at = static_cast<char*>(data);
  while (length) {
    int got = recv(s, at, static_cast<int>(length), 0);
    if (got <= 0) return false;
    at += got;
    length -= static_cast<size_t>(got);
  }
  return true;
}

// The baseline: the same calls with nothing around them.
bool plain_download(int port, const char* name, const std::string& local) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  BOOL on = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = inet_addr("127.0.0.1");
  uint8_t greeting[cu::greeting::size];
  if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      !receive_all(s, greeting, sizeof greeting)) {
    closesocket(s);
    return false;
  }
  HANDLE file = CreateFileA(local.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  std::vector<uint8_t> call(cu::token_length + cu::call_header::size + cu::download_payload::size);
  std::memcpy(call.data(), greeting + cu::greeting::token, cu::token_length);
  uint8_t* header = call.data() + cu::token_length;
  std::memcpy(header, cu::update_service, 16);
  cu::put_u32(header + cu::call_header::version, 1);
  cu::put_u32(header + cu::call_header::method, cu::method_download);
  cu::put_u32(header + cu::call_header::payload_length, cu::download_payload::size);
  uint8_t* payload = header + cu::call_header::size;
  cu::put_u32(payload, cu::download_payload::size);
  std::memcpy(payload + cu::download_payload::kind, cu::client_kind, 16);
  std::strcpy(reinterpret_cast<char*>(payload + cu::download_payload::file_name), name);
  cu::put_u32(payload + cu::download_payload::chunk_size, cu::download_payload::chunk);
  std::vector<uint8_t> reply(cu::download_reply::head_size + cu::download_payload::chunk);
  uint32_t position = 0;
  bool ok = true;
  for (;;) {
    cu::put_u32(payload + cu::download_payload::position, position);
    uint8_t head[cu::token_length + cu::reply_head_size];
    if (send(s, reinterpret_cast<const char*>(call.data()), static_cast<int>(call.size()), 0) !=
            static_cast<int>(call.size()) ||
        !receive_all(s, head, sizeof head)) {
      ok = false;
      break;
    }
    const uint32_t length = cu::get_u32(head + cu::token_length + 4);
    if (length > reply.size() || !receive_all(s, reply.data(), length)) {
      ok = false;
      break;
    }
    const uint32_t n = length - cu::download_reply::head_size;
    DWORD written = 0;
    WriteFile(file, reply.data() + cu::download_reply::head_size, n, &written, nullptr);
    if (n < cu::download_payload::chunk) break;
    position += n;
  }
  CloseHandle(file);
  closesocket(s);
  return ok;
}

void BM_CorporateDownload(benchmark::State& state) {
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string folder = std::string(temp) + "served";
  CreateDirectoryA(folder.c_str(), nullptr);
  {
    std::string bytes(kFileSize, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 12));
    HANDLE file = CreateFileA((folder + "/big.zip").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  updserver::options o;
  o.folder = folder;
  o.http_port = -1;
  o.corporate_port = 0;
  updserver::server server;
  std::string reason;
  if (!server.start(o, reason)) return state.SkipWithError(reason.c_str());
  const int port = server.bound().corporate;
  engine_settings& s = settings();
  s.write_log = false;
  s.aus_addr[0] = 127, s.aus_addr[1] = 0, s.aus_addr[2] = 0, s.aus_addr[3] = 1;
  s.aus_port = static_cast<uint16_t>(port);
  WSADATA data;
  WSAStartup(0x0101, &data);
  const std::string local = std::string(temp) + "got.zip";
  bool failed = false;
  auto engine = [&] {
    return benchblocks::seconds_of([&] {
      update_client client;
      if (!client.connect() || client.download_file("big.zip", local.c_str()) != 0) failed = true;
    });
  };
  auto baseline = [&] {
    return benchblocks::seconds_of([&] {
      if (!plain_download(port, "big.zip", local)) failed = true;
    });
  };
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(kRounds, {engine, baseline});
    state.SetIterationTime(best[0]);
  }
  WSACleanup();
  if (failed) return state.SkipWithError("a download failed");
  // Throughput ratio: the engine's against the baseline's.
  benchblocks::report(state, best[1] / best[0], "baseline_MiB_per_s", 64 / best[1], 0.7);
  state.counters["MiB_per_s"] = 64 / best[0];
}
BENCHMARK(BM_CorporateDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
