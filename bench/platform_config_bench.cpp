// Settings reads and writes: a 50 KB .ini file and a registry value.
#include <benchmark/benchmark.h>

#include "bench_root.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <windows.h>
#include <hb_testing.h>

namespace {

constexpr int kSections = 50;
constexpr int kKeys = 34;

std::string ini_path() { return std::string(HbRootPath()) + "/bench.ini"; }

// About 50 KB: 50 sections of 34 keys.
void write_ini() {
  std::ofstream f(ini_path(), std::ios::trunc);
  for (int s = 0; s < kSections; ++s) {
    f << "[Section" << s << "]\n";
    for (int k = 0; k < kKeys; ++k) f << "SettingKey" << k << "=value " << s * 1000 + k << " text\n";
  }
}

std::string section(int i) { return "Section" + std::to_string(i % kSections); }
std::string key(int i) { return "SettingKey" + std::to_string((i * 7) % kKeys); }

void BM_Ini200Reads(benchmark::State& state) {
  write_ini();
  const std::string path = ini_path();
  char buf[128];
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      DWORD n = GetPrivateProfileStringA(section(i * 13).c_str(), key(i).c_str(), "", buf, sizeof buf, path.c_str());
      benchmark::DoNotOptimize(n);
    }
  }
  state.counters["file_bytes"] = double(std::filesystem::file_size(path));
}
BENCHMARK(BM_Ini200Reads)->Unit(benchmark::kMicrosecond);

void BM_Ini200Writes(benchmark::State& state) {
  write_ini();
  const std::string path = ini_path();
  int round = 0;
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      std::string value = std::to_string(round * 200 + i);
      BOOL ok = WritePrivateProfileStringA(section(i * 13).c_str(), key(i).c_str(), value.c_str(), path.c_str());
      benchmark::DoNotOptimize(ok);
    }
    ++round;
  }
}
BENCHMARK(BM_Ini200Writes)->Unit(benchmark::kMillisecond);

// The first read after another process changed the file: it is read and parsed again.
void BM_IniReadAfterChange(benchmark::State& state) {
  write_ini();
  const std::string path = ini_path();
  const std::string other = path + ".other";
  char buf[128];
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(path, other, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(other, path);  // a new version, as another writer leaves it
    state.ResumeTiming();
    benchmark::DoNotOptimize(GetPrivateProfileStringA("Section7", "SettingKey3", "", buf, sizeof buf, path.c_str()));
  }
}
BENCHMARK(BM_IniReadAfterChange)->Unit(benchmark::kMicrosecond);

void prepare_registry() {
  HKEY k = nullptr;
  RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\General", &k);
  for (int i = 0; i < 100; ++i) {
    std::string name = "Value" + std::to_string(i);
    DWORD v = DWORD(i);
    RegSetValueExA(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  }
  RegCloseKey(k);
}

void BM_RegistryQueryValue(benchmark::State& state) {
  prepare_registry();
  HKEY k = nullptr;
  RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\General", 0, KEY_READ, &k);
  for (auto _ : state) {
    DWORD v = 0, size = sizeof v;
    benchmark::DoNotOptimize(RegQueryValueExA(k, "Value57", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size));
  }
  RegCloseKey(k);
}
BENCHMARK(BM_RegistryQueryValue);

void BM_RegistryOpenQueryClose(benchmark::State& state) {
  prepare_registry();
  for (auto _ : state) {
    HKEY k = nullptr;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\General", 0, KEY_READ, &k);
    DWORD v = 0, size = sizeof v;
    benchmark::DoNotOptimize(RegQueryValueExA(k, "Value57", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size));
    RegCloseKey(k);
  }
}
BENCHMARK(BM_RegistryOpenQueryClose);

void BM_RegistrySetValue(benchmark::State& state) {
  prepare_registry();
  HKEY k = nullptr;
  RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\General", 0, KEY_ALL_ACCESS, &k);
  DWORD v = 0;
  for (auto _ : state) {
    ++v;
    benchmark::DoNotOptimize(RegSetValueExA(k, "Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4));
  }
  RegCloseKey(k);
}
BENCHMARK(BM_RegistrySetValue)->Unit(benchmark::kMicrosecond);

}  // namespace

// A private machine root for the run, removed afterwards.
int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
