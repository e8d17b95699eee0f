// bench-libs: update_core hb_updserver curl
// A 64 MiB archive from the update server's stand-in on loopback.
// Corporate protocol: the engine's update_client against a baseline client
// that sends the same download calls (10240-byte chunks, one round trip
// each) over plain blocking sockets and writes the same file. The round trip
// per chunk is in both, so the ratio shows the client's own cost.
// HTTP: the engine's file_downloader (its worker, the Internet functions,
// 1024-byte reads and its reports to a window) against a plain libcurl easy
// handle that fetches the same file and writes it in 1024-byte writes.
#include <benchmark/benchmark.h>
#include <hb_testing.h>

#include <algorithm>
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
#include "update/transfer/file_downloader.h"
#include "update/transfer/internet_session.h"
#include "updserver.h"

// The HTTP baseline, in a file of its own: libcurl's header and the
// platform's socket header do not meet.
bool plain_http_download(int port, const std::string& local);

namespace {

namespace cu = corporate_update;

// 67,108,864 bytes. The literal 64 in the MiB per second figures below stands for this size and
// has to change with it.
constexpr size_t kFileSize = 64u << 20;
constexpr int kRounds = 3;

// recv may hand over fewer bytes than asked for, so this loops until the whole length has arrived.
// Zero, a closed connection, and a negative result, an error, both end it with false, leaving the
// buffer partly filled.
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
  // Each call waits for its reply before the next is sent, so a small packet held back to be
  // merged with later data would add its delay to every chunk.
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = inet_addr("127.0.0.1");
  // The server speaks first: its greeting must be read before any call, because it carries the
  // token that opens each one.
  uint8_t greeting[cu::greeting::size];
  if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      !receive_all(s, greeting, sizeof greeting)) {
    closesocket(s);
    return false;
  }
  HANDLE file = CreateFileA(local.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // One buffer holds token, header and payload in a row. The vector starts zeroed, so fields that
  // are not set below are zero, and so is the space behind the file name.
  std::vector<uint8_t> call(cu::token_length + cu::call_header::size + cu::download_payload::size);
  std::memcpy(call.data(), greeting + cu::greeting::token, cu::token_length);
  uint8_t* header = call.data() + cu::token_length;
  std::memcpy(header, cu::update_service, 16);
  cu::put_u32(header + cu::call_header::version, 1);
  cu::put_u32(header + cu::call_header::method, cu::method_download);
  // The length covers the payload alone, without the token and the header before it.
  cu::put_u32(header + cu::call_header::payload_length, cu::download_payload::size);
  uint8_t* payload = header + cu::call_header::size;
  cu::put_u32(payload, cu::download_payload::size);
  std::memcpy(payload + cu::download_payload::kind, cu::client_kind, 16);
  // The name is copied without a length check, so the caller has to pass one that fits the
  // payload's name field.
  std::strcpy(reinterpret_cast<char*>(payload + cu::download_payload::file_name), name);
  cu::put_u32(payload + cu::download_payload::chunk_size, cu::download_payload::chunk);
  // Room for the largest reply accepted, a head and one full chunk. A longer announced length ends
  // the download as failed before anything is read into the buffer.
  std::vector<uint8_t> reply(cu::download_reply::head_size + cu::download_payload::chunk);
  uint32_t position = 0;
  bool ok = true;
  for (;;) {
    // Only the position changes from call to call; the rest of the buffer is sent again as it was
    // built.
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
    // A chunk shorter than asked for marks the end of the file. For 64 MiB that is 6,553 full
    // chunks and a last one of 6,144 bytes; a file that is an exact multiple of the chunk size
    // would end with an empty one.
    if (n < cu::download_payload::chunk) break;
    position += n;
  }
  CloseHandle(file);
  closesocket(s);
  return ok;
}

// The served folder with "big.zip" (also as "update/big.zip"); its path.
std::string served_folder() {
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string folder = std::string(temp) + "served";
  CreateDirectoryA(folder.c_str(), nullptr);
  // The archive is stored twice because the two protocols look in different places: the corporate
  // one asks for "big.zip" in the folder itself, the HTTP one for it under "update".
  CreateDirectoryA((folder + "/update").c_str(), nullptr);
  std::string bytes(kFileSize, '\0');
  // The first term alone would repeat every 256 bytes. The shifted one adds 1 for each 4096 bytes,
  // so byte 0 is 0 and byte 4096 is 1, and neighbouring pages differ.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 12));
  for (const char* name : {"/big.zip", "/update/big.zip"}) {
    HANDLE file = CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  return folder;
}

void BM_CorporateDownload(benchmark::State& state) {
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string folder = served_folder();
  updserver::options o;
  o.folder = folder;
  o.http_port = -1;
  o.corporate_port = 0;
  updserver::server server;
  std::string reason;
  if (!server.start(o, reason)) return state.SkipWithError(reason.c_str());
  // The port the server really listens on is known only after start, so it is read back here and
  // given to both sides.
  const int port = server.bound().corporate;
  engine_settings& s = settings();
  s.write_log = false;
  // The engine takes the address as four separate numbers; together they are the loopback address
  // that the baseline dials.
  s.aus_addr[0] = 127, s.aus_addr[1] = 0, s.aus_addr[2] = 0, s.aus_addr[3] = 1;
  s.aus_port = static_cast<uint16_t>(port);
  WSADATA data;
  // Asks for Winsock 1.1. It has to come before the first socket call of either side and is paired
  // with the WSACleanup after the loop.
  WSAStartup(0x0101, &data);
  const std::string local = std::string(temp) + "got.zip";
  bool failed = false;
  auto engine = [&] {
    return benchblocks::seconds_of([&] {
      // Connecting is inside the timed part, as it is for the baseline, which opens its own socket
      // each time. A result of 0 from download_file counts as success.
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
  // Comes before the check of failed, so that the early return does not skip it.
  WSACleanup();
  if (failed) return state.SkipWithError("a download failed");
  // Throughput ratio: the engine's against the baseline's.
  benchblocks::report(state, best[1] / best[0], "baseline_MiB_per_s", 64 / best[1], 0.7);
  state.counters["MiB_per_s"] = 64 / best[0];
}
BENCHMARK(BM_CorporateDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Reports are answered at once with 0, which keeps the window's share of the measured time small;
// everything else gets the default handling.
LRESULT CALLBACK answer_reports(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return message == WM_TRANSFER_REPORT ? 0 : DefWindowProcA(window, message, wparam, lparam);
}

// The engine's download as the update type page runs it: the worker reports
// to a window of this thread, which answers while it waits.
bool engine_http_download(HWND window, const std::string& local) {
  // The target of the previous round is removed first, so each download starts without a file in
  // place. This path must name the same file as download_dir plus the task's name.
  DeleteFileA(local.c_str());
  file_downloader downloader;
  if (!downloader.add_task("big.zip", nullptr, kFileSize, nullptr)) return false;
  // Set before the thread starts, so the worker has the window from its first report on.
  downloader.window_to_notify = window;
  if (!downloader.start_thread()) return false;
  HANDLE worker = downloader.thread;
  MSG msg;
  // The wait ends when the worker's handle is signalled; any other wake-up means that messages are
  // waiting, and they are all taken before waiting again. A plain wait on the handle would leave a
  // report sent to this thread unanswered and could block both threads for good.
  while (MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  downloader.stop_thread();
  // The byte count is read after the worker has ended, and a download that stopped short counts as
  // failed.
  return downloader.downloaded == kFileSize;
}

void BM_HttpDownload(benchmark::State& state) {
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string folder = served_folder();
  updserver::options o;
  o.folder = folder;
  updserver::server server;
  std::string reason;
  if (!server.start(o, reason)) return state.SkipWithError(reason.c_str());
  const int port = server.bound().http;
  // Leads the engine's connection to the made-up host name on port 80 to the local server's port,
  // so the engine keeps its usual settings and no real name is looked up.
  HbInternetConnectTo("updates.test:80", ("127.0.0.1:" + std::to_string(port)).c_str());
  engine_settings& s = settings();
  s.write_log = false;
  s.server = "updates.test";
  // Host, this directory and the task's name together give /update/big.zip, the same file the
  // baseline requests.
  s.server_dir = "/update";
  s.download_dir = std::string(temp);
  s.protocol = protocol_http;
  // Both proxy settings are off, so the engine goes straight to the server as the baseline does.
  s.auto_proxy = false;
  s.use_proxy = false;
  // The session has to be open before the proxy settings are applied to it; the second call is not
  // made if the first fails.
  if (!open_internet() || !apply_proxy_settings()) return state.SkipWithError("no session");
  WNDCLASSA wc = {};
  wc.lpfnWndProc = answer_reports;
  wc.lpszClassName = "bench_report_window";
  RegisterClassA(&wc);
  // The window is never shown. It must be created on this thread, because its messages arrive at
  // the thread that created it, and that is the one engine_http_download pumps.
  HWND window = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
  // Both sides write this path, the engine by way of download_dir, so they use the same disk and
  // folder.
  const std::string local = std::string(temp) + "big.zip";
  bool failed = false;
  auto engine = [&] {
    return benchblocks::seconds_of([&] {
      if (!engine_http_download(window, local)) failed = true;
    });
  };
  auto baseline = [&] {
    return benchblocks::seconds_of([&] {
      if (!plain_http_download(port, local)) failed = true;
    });
  };
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(kRounds, {engine, baseline});
    state.SetIterationTime(best[0]);
  }
  DestroyWindow(window);
  if (failed) return state.SkipWithError("a download failed");
  // Throughput ratio: the engine's against the baseline's.
  benchblocks::report(state, best[1] / best[0], "baseline_MiB_per_s", 64 / best[1], 0.5);
  state.counters["MiB_per_s"] = 64 / best[0];
}
BENCHMARK(BM_HttpDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
