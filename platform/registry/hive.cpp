// A registry hive in memory and its byte form on disk.
#include "registry/hive.h"

#include <cstring>
#include <ctime>

namespace hb::reg {
namespace {

constexpr std::string_view kMagic = "HBREG1\n";
constexpr int kMaxDepth = 512;

void put32(std::string& out, uint32_t v) {
  char b[4];
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xff);
  out.append(b, 4);
}

void put64(std::string& out, uint64_t v) {
  put32(out, uint32_t(v));
  put32(out, uint32_t(v >> 32));
}

void put_text(std::string& out, std::string_view s) {
  put32(out, uint32_t(s.size()));
  out.append(s);
}

void write_key(std::string& out, const key& k) {
  put_text(out, k.name);
  put64(out, k.last_write);
  put32(out, uint32_t(k.values.size()));
  for (const value& v : k.values) {
    put_text(out, v.name);
    put32(out, v.type);
    put_text(out, v.data);
  }
  put32(out, uint32_t(k.subkeys.size()));
  for (const auto& [folded, sub] : k.subkeys) write_key(out, *sub);
}

struct reader {
  std::string_view in;
  size_t pos = 0;

  bool get32(uint32_t& v) {
    if (in.size() - pos < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in[pos + size_t(i)])) << (8 * i);
    pos += 4;
    return true;
  }
  bool get64(uint64_t& v) {
    uint32_t lo = 0, hi = 0;
    if (!get32(lo) || !get32(hi)) return false;
    v = uint64_t(lo) | (uint64_t(hi) << 32);
    return true;
  }
  bool get_text(std::string& s) {
    uint32_t n = 0;
    if (!get32(n) || in.size() - pos < n) return false;
    s.assign(in.substr(pos, n));
    pos += n;
    return true;
  }
  bool read_key(key& k, int depth) {
    if (depth > kMaxDepth) return false;
    uint32_t nvalues = 0, nsubkeys = 0;
    if (!get_text(k.name) || !get64(k.last_write) || !get32(nvalues)) return false;
    for (uint32_t i = 0; i < nvalues; ++i) {
      value v;
      if (!get_text(v.name) || !get32(v.type) || !get_text(v.data)) return false;
      k.values.push_back(std::move(v));
    }
    if (!get32(nsubkeys)) return false;
    for (uint32_t i = 0; i < nsubkeys; ++i) {
      auto sub = std::make_unique<key>();
      if (!read_key(*sub, depth + 1)) return false;
      std::string folded = fold(sub->name);
      k.subkeys.emplace(std::move(folded), std::move(sub));
    }
    return true;
  }
};

}  // namespace

std::string fold(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

const value* key::find_value(std::string_view n) const {
  std::string f = fold(n);
  for (const value& v : values)
    if (v.name.size() == n.size() && fold(v.name) == f) return &v;
  return nullptr;
}

value* key::find_value(std::string_view n) {
  return const_cast<value*>(static_cast<const key*>(this)->find_value(n));
}

const key* key::find_subkey(std::string_view n) const {
  auto it = subkeys.find(fold(n));
  return it == subkeys.end() ? nullptr : it->second.get();
}

key* key::find_subkey(std::string_view n) {
  return const_cast<key*>(static_cast<const key*>(this)->find_subkey(n));
}

uint64_t filetime_now() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  // 100 ns ticks between 1601-01-01 and 1970-01-01.
  return uint64_t(ts.tv_sec) * 10000000ull + uint64_t(ts.tv_nsec) / 100 + 116444736000000000ull;
}

std::string serialize(const key& root) {
  std::string out(kMagic);
  write_key(out, root);
  return out;
}

std::unique_ptr<key> parse(std::string_view bytes) {
  if (bytes.substr(0, kMagic.size()) != kMagic) return nullptr;
  reader r{bytes, kMagic.size()};
  auto root = std::make_unique<key>();
  if (!r.read_key(*root, 0) || r.pos != bytes.size()) return nullptr;
  return root;
}

}  // namespace hb::reg
