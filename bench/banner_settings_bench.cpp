// bench-libs: bannerguard_settings
// The banner blocker's settings file: store_ini and load_ini of 10,000 keywords, each against a
// baseline that makes the same profile calls with prepared texts (the same sections deleted,
// written and read under the same names with the same texts, the same [Ads] keys read and written)
// and no building or parsing of its own (≤ 3× each). The sides alternate in blocks, the best block
// of each kept; "ratio" is the plug-in's time over the baseline's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "ads_settings.h"
#include "bench_blocks.h"
#include "bench_root.h"

namespace {

constexpr int kKeywords = 10000;
constexpr int kRounds = 5;
constexpr double kGoal = 3.0;
constexpr const char* kSwitches[] = {"EnableAds", "EnableSize", "EnableBlock", "CheckAdObjects"};

// A section's text as the profile functions take and give it: lines ended by NULs, then one more.
std::string section_block(const char* section, const char* path) {
  std::vector<char> buffer(1 << 17);
  const DWORD got =
      GetPrivateProfileSectionA(section, buffer.data(), static_cast<DWORD>(buffer.size()), path);
  return std::string(buffer.data(), got) + '\0';
}

std::string value_of(const char* section, const char* key, const char* path) {
  char buffer[10000];
  GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, path);
  return buffer;
}

struct prepared_file {
  std::vector<std::string> names;     // the keyword sections, in order
  std::vector<std::string> sections;  // their texts
  std::string html_sections;
  std::string sizes;
  std::string trusted;
};

void fill(ads_settings& s) {
  for (int i = 0; i < kKeywords; ++i) {
    char keyword[40];
    std::snprintf(keyword, sizeof keyword, "ad keyword=%05d; banner", i);
    s.keywords.append(keyword);
  }
  for (uint32_t i = 0; i < 20; ++i) s.sizes.add((100 + i) << 16 | (50 + i));
  for (int i = 0; i < 20; ++i)
    s.trusted_servers.append(("trusted" + std::to_string(i) + ".example").c_str());
}

std::string hbbench_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The baseline of store: what store_ini asks of the profile, with the texts ready.
void baseline_store(const prepared_file& p, const char* path) {
  const std::string listed = value_of("Ads", "HtmlSections", path);
  for (const std::string& name : p.names)
    WritePrivateProfileStringA(name.c_str(), nullptr, nullptr, path);
  for (const char* old : {"Ads\\Ads Strings", "Ads\\Ad Sizes", "AdBannerSizes"})
    WritePrivateProfileStringA(old, nullptr, nullptr, path);
  for (size_t i = 0; i < p.names.size(); ++i)
    WritePrivateProfileSectionA(p.names[i].c_str(), p.sections[i].c_str(), path);
  WritePrivateProfileSectionA("AdBannerSizes", p.sizes.c_str(), path);
  for (const char* key : kSwitches) {
    value_of("Ads", key, path);
    WritePrivateProfileStringA("Ads", key, "yes", path);
  }
  WritePrivateProfileStringA("Ads", "HtmlSections", p.html_sections.c_str(), path);
  WritePrivateProfileStringA("Ads", "BlockType", "1", path);
  WritePrivateProfileStringA("AdTrustedServers", nullptr, nullptr, path);
  WritePrivateProfileSectionA("AdTrustedServers", p.trusted.c_str(), path);
  benchmark::DoNotOptimize(listed);
}

// The baseline of load: the same reads into one section buffer of the size
// the reader starts with, nothing parsed or copied.
size_t baseline_load(const prepared_file& p, const char* path) {
  constexpr DWORD kSection = 32767;
  const std::unique_ptr<char[]> block(new char[kSection]);
  auto read = [&](const char* section) {
    return GetPrivateProfileSectionA(section, block.get(), kSection, path);
  };
  size_t bytes = value_of("Ads", "HtmlSections", path).size();
  for (const std::string& name : p.names) bytes += read(name.c_str());
  bytes += read("AdBannerSizes");
  for (const char* key : kSwitches) bytes += value_of("Ads", key, path).size();
  bytes += GetPrivateProfileIntA("Ads", "BlockType", 1, path);
  bytes += read("AdTrustedServers");
  return bytes;
}

// The file both sides start from, and what the baseline needs ready.
struct settings_files {
  settings_files() {
    const std::string folder = std::string(getenv("HARBELT_ROOT")) + "/bench";
    std::filesystem::create_directories(folder);
    path = folder + "/harbelt.ini";
    base_path = folder + "/baseline.ini";
    fill(settings);
    store_ads_ini(settings, path.c_str());
    p.html_sections = value_of("Ads", "HtmlSections", path.c_str());
    for (const char* at = p.html_sections.c_str(); *at;) {
      const char* comma = std::strchr(at, ',');
      p.names.emplace_back(at, comma ? comma : at + std::strlen(at));
      at = comma ? comma + 2 : at + std::strlen(at);
    }
    for (const std::string& name : p.names)
      p.sections.push_back(section_block(name.c_str(), path.c_str()));
    p.sizes = section_block("AdBannerSizes", path.c_str());
    p.trusted = section_block("AdTrustedServers", path.c_str());
    std::filesystem::copy_file(path, base_path, std::filesystem::copy_options::overwrite_existing);
  }
  std::string path, base_path;
  ads_settings settings;
  prepared_file p;
};

void BM_StoreIni(benchmark::State& state) {
  settings_files f;
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(
        kRounds,
        {[&] {
           return benchblocks::seconds_of([&] { store_ads_ini(f.settings, f.path.c_str()); });
         },
         [&] {
           return benchblocks::seconds_of([&] { baseline_store(f.p, f.base_path.c_str()); });
         }});
    state.SetIterationTime(best[0]);
  }
  if (hbbench_file(f.path) != hbbench_file(f.base_path))
    state.SkipWithError("the two sides wrote different files");
  state.counters["sections"] = static_cast<double>(f.p.names.size());
  benchblocks::report(state, best[0] / best[1], "baseline_ms", best[1] * 1e3, kGoal);
}
BENCHMARK(BM_StoreIni)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadIni(benchmark::State& state) {
  settings_files f;
  ads_settings loaded;
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(
        kRounds * 4,
        {[&] { return benchblocks::seconds_of([&] { load_ads_ini(loaded, f.path.c_str()); }); },
         [&] {
           return benchblocks::seconds_of(
               [&] { benchmark::DoNotOptimize(baseline_load(f.p, f.base_path.c_str())); });
         }});
    state.SetIterationTime(best[0]);
  }
  ads_settings_storage a(loaded), b(f.settings);
  if (a.differs(&b) != 0) state.SkipWithError("the settings did not read back");
  benchblocks::report(state, best[0] / best[1], "baseline_ms", best[1] * 1e3, kGoal);
}
BENCHMARK(BM_LoadIni)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
