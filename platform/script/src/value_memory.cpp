// The values' strings charged to the meter of the engine whose run builds
// them; a block over the bound stops the run with error 7.
#include "value_memory.h"

#include <hbscript/value.h>

#include <new>
#include <string>

#include "errors.h"

namespace hb::script {
namespace {

thread_local value_meter* current_meter = nullptr;

// Each block begins with the meter it was charged to, kept at the
// alignment operator new gives.
constexpr size_t kHeader = alignof(std::max_align_t);

[[noreturn]] void raise_bound(size_t limit) {
  run_fault f;
  f.number = kOutOfMemory;
  f.detail = u"Out of memory (the script's values would pass their bound of " +
             ascii_number(limit) + u" bytes)";
  throw f;
}

}  // namespace

std::u16string ascii_number(size_t n) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), char16_t(u'0' + n % 10));
    n /= 10;
  } while (n);
  return digits;
}

metered_scope::metered_scope(value_meter* meter) : previous_(current_meter) {
  current_meter = meter;
}

metered_scope::~metered_scope() {
  current_meter = previous_;
}

void* allocate_text(size_t bytes) {
  value_meter* meter = current_meter;
  if (meter) {
    const size_t limit = meter->limit.load(std::memory_order_relaxed);
    const size_t now = meter->used.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (limit && now > limit) {
      meter->used.fetch_sub(bytes, std::memory_order_relaxed);
      raise_bound(limit);
    }
  }
  void* block = nullptr;
  try {
    block = ::operator new(bytes + kHeader);
  } catch (...) {
    if (meter) meter->used.fetch_sub(bytes, std::memory_order_relaxed);
    throw;
  }
  if (meter) meter->add_ref();
  *static_cast<value_meter**>(block) = meter;
  return static_cast<char*>(block) + kHeader;
}

void free_text(void* p, size_t bytes) noexcept {
  if (!p) return;
  void* block = static_cast<char*>(p) - kHeader;
  if (value_meter* meter = *static_cast<value_meter**>(block)) {
    meter->used.fetch_sub(bytes, std::memory_order_relaxed);
    meter->release();
  }
  ::operator delete(block);
}

}  // namespace hb::script
