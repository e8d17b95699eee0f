// Windows Sockets: 10,000 request/response exchanges on loopback (a
// 328-byte request, a 10,288-byte reply, as the corporate download call)
// through the layer's calls against the same exchanges through Linux's own,
// with the same server, in one run.
#include <benchmark/benchmark.h>

#include "bench_root.h"
#include "winsock_bench_peer.h"

#include <chrono>
#include <vector>

#include <winsock2.h>

namespace {

constexpr int kExchanges = 10000;
double linux_ns = 0;  // per exchange, once the baseline ran

double elapsed_ns(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// The baseline: a blocking Linux socket, the fewest calls an exchange needs.
void LinuxSockets(benchmark::State& state) {
  wsbench::linux_client client;
  std::vector<char> request(wsbench::kRequest, 'q'), reply(wsbench::kReply);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (!client.exchange(request.data(), reply.data())) return state.SkipWithError("exchange failed");
  linux_ns = elapsed_ns(start) / static_cast<double>(state.iterations());
}
BENCHMARK(LinuxSockets)->Iterations(kExchanges)->UseRealTime()->Unit(benchmark::kMicrosecond);

bool receive_reply(SOCKET s, char* reply) {
  int done = 0;
  while (done < static_cast<int>(wsbench::kReply)) {
    int n = recv(s, reply + done, static_cast<int>(wsbench::kReply) - done, 0);
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// The layer: a blocking SOCKET with TCP_NODELAY, one send and receives
// until the reply is whole.
void LayerSockets(benchmark::State& state) {
  WSADATA data;
  WSAStartup(MAKEWORD(1, 0), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  BOOL on = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&on), sizeof on);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(wsbench::server_port());
  to.sin_addr.s_addr = inet_addr("127.0.0.1");
  if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return state.SkipWithError("connect failed");
  std::vector<char> request(wsbench::kRequest, 'q'), reply(wsbench::kReply);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (send(s, request.data(), static_cast<int>(request.size()), 0) != static_cast<int>(request.size()) ||
        !receive_reply(s, reply.data()))
      return state.SkipWithError("exchange failed");
  }
  const double ns = elapsed_ns(start) / static_cast<double>(state.iterations());
  // Speed against the baseline: at least 0.8 is the goal.
  if (linux_ns > 0) state.counters["speed_vs_linux"] = linux_ns / ns;
  closesocket(s);
  WSACleanup();
}
BENCHMARK(LayerSockets)->Iterations(kExchanges)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
