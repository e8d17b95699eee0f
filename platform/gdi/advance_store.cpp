// The runtime folder's store of measured glyph advances and face metrics.
#include "gdi/advance_store.h"

#include <freetype/freetype.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/root.h"

namespace hb::gdi {
namespace {

struct stored_advance {
  uint32_t c;
  int32_t advance;
};

// Metrics are records beside the advances, under codes no character has.
constexpr uint32_t kMetricBase = 0xFFFFFF00u;
constexpr int kMetricCount = 7;

int* metric_slot(face_metrics& m, uint32_t index) {
  int* const slots[kMetricCount] = {&m.ascent,        &m.descent,       &m.ave_width,          &m.max_width,
                                    &m.strikeout_pos, &m.underline_pos, &m.underline_thickness};
  return index < kMetricCount ? slots[index] : nullptr;
}

uint64_t fnv(uint64_t h, const void* data, size_t size) {
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// The store's name holds everything an advance depends on: the font file as
// it is now, the size, the mode and the rasteriser's version.
std::string store_name(const std::string& font_path, const struct stat& font, int em, bool mono) {
  uint64_t h = 14695981039346656037ull;
  h = fnv(h, font_path.data(), font_path.size());
  const int64_t facts[] = {static_cast<int64_t>(font.st_size), static_cast<int64_t>(font.st_mtim.tv_sec),
                           static_cast<int64_t>(font.st_mtim.tv_nsec), static_cast<int64_t>(font.st_ino),
                           em, mono ? 1 : 0, FREETYPE_MAJOR, FREETYPE_MINOR, FREETYPE_PATCH};
  h = fnv(h, facts, sizeof facts);
  char name[40];
  std::snprintf(name, sizeof name, "/advances-%016llx", static_cast<unsigned long long>(h));
  return runtime_dir() + name;
}

}  // namespace

int open_advance_store(const std::string& font_path, int em, bool mono, std::unordered_map<char32_t, int>& out,
                       face_metrics& metrics, bool& found) {
  found = false;
  struct stat font{};
  if (::stat(font_path.c_str(), &font) != 0) return -1;
  // Never through a link, and only a file of this user: anything else there
  // was planted.
  int fd = ::open(store_name(font_path, font, em, mono).c_str(),
                  O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  std::vector<stored_advance> records(static_cast<size_t>(st.st_size) / sizeof(stored_advance));
  const ssize_t got = records.empty() ? 0 : ::pread(fd, records.data(), records.size() * sizeof records[0], 0);
  const size_t whole = got > 0 ? static_cast<size_t>(got) / sizeof records[0] : 0;
  // A record cut short by a process that ended mid-write is left out, as is
  // any advance or metric no face of this size could have. Metrics count
  // only when all of them are there.
  const int32_t most = 4 * em + 64;
  face_metrics m;
  int metrics_seen = 0;
  for (size_t i = 0; i < whole; ++i) {
    const stored_advance& r = records[i];
    if (r.advance < 0 || r.advance > most) continue;
    if (r.c <= 0x10FFFF) {
      out.emplace(static_cast<char32_t>(r.c), r.advance);
    } else if (int* slot = r.c >= kMetricBase ? metric_slot(m, r.c - kMetricBase) : nullptr) {
      if (!(metrics_seen & (1 << (r.c - kMetricBase)))) *slot = r.advance;
      metrics_seen |= 1 << (r.c - kMetricBase);
    }
  }
  found = metrics_seen == (1 << kMetricCount) - 1 && m.ave_width > 0 && m.max_width > 0 && m.underline_thickness > 0;
  if (found) metrics = m;
  return fd;
}

void keep_advance(int store, char32_t c, int advance) {
  if (store < 0) return;
  const stored_advance record{static_cast<uint32_t>(c), advance};
  // One small append is written whole, so processes adding at once never mix records.
  (void)!::write(store, &record, sizeof record);
}

void keep_metrics(int store, const face_metrics& metrics) {
  if (store < 0) return;
  face_metrics m = metrics;
  stored_advance records[kMetricCount];
  for (uint32_t i = 0; i < kMetricCount; ++i) records[i] = {kMetricBase + i, *metric_slot(m, i)};
  (void)!::write(store, records, sizeof records);
}

}  // namespace hb::gdi
