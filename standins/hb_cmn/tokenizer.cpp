// The port and protocol tokenizers and the range lists they hand out.
#include "tokenizer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "call_log.h"
#include "port_list.h"

namespace hb::host {

// Serves one table of numbers and names: lookups in both directions, a walk over the entries, and
// parsing of port text into range lists. A caller takes a handle from first, passes it to next or
// number, and index_of checks the handle before either uses it. Tokenizers and range lists start
// with one reference and delete themselves when release drops the last one. The parser gets the
// tokenizer's own table.
int32_t copy_text(const std::string& text, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

range_list_impl::range_list_impl(std::vector<uint32_t> ranges) : values_(std::move(ranges)) {
  count = static_cast<int32_t>(values_.size());
  // The parameter hides the inherited field, hence this->. The pointer leads into values_, so it
  // holds only while that vector is neither resized nor replaced.
  this->ranges = values_.data();
}

int32_t range_list_impl::add_ref() {
  return ++refs_;
}

int32_t range_list_impl::release() {
  log_callf("hb_cmn.log", "range_list release %d", count);
  // The new count is kept in a local because the object may be deleted before the return.
  int32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

tokenizer_impl::tokenizer_impl(int kind) : kind_(kind), table_(token_table::for_kind(kind)) {}

const char* tokenizer_impl::log_name() const {
  switch (kind_) {
    case tokenizer_kind::tcp_ports:
      return "tcp";
    case tokenizer_kind::udp_ports:
      return "udp";
    case tokenizer_kind::ip_protocols:
      return "proto";
    default:
      return "numbers";
  }
}

int32_t tokenizer_impl::add_ref() {
  log_callf("hb_cmn.log", "%s add_ref", log_name());
  return ++refs_;
}

int32_t tokenizer_impl::release() {
  log_callf("hb_cmn.log", "%s release", log_name());
  int32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// The walk (first, next, number) runs once per cell of a grid: it is not
// written to the call log.
cmn_token_entry tokenizer_impl::first() {
  return table_.entries().empty() ? nullptr : &table_.entries().front();
}

cmn_token_entry tokenizer_impl::next(cmn_token_entry entry) {
  int64_t i = index_of(entry);
  // With three entries, the handle of index 2 gives 2 + 1 >= 3 and ends the walk with null; an
  // unknown handle ends it the same way.
  if (i < 0 || static_cast<size_t>(i) + 1 >= table_.entries().size()) return nullptr;
  return &table_.entries()[static_cast<size_t>(i) + 1];
}

uint32_t tokenizer_impl::number(cmn_token_entry entry) {
  int64_t i = index_of(entry);
  return i < 0 ? 0 : table_.entries()[static_cast<size_t>(i)].number;
}

int64_t tokenizer_impl::index_of(cmn_token_entry entry) const {
  // Handles are addresses of the table's own entries; anything else is none.
  const auto& all = table_.entries();
  auto at = reinterpret_cast<uintptr_t>(entry);
  auto begin = reinterpret_cast<uintptr_t>(all.data());
  if (!entry || all.empty() || at < begin) return -1;
  uintptr_t offset = at - begin;
  // The address must be the start of an entry before the end of the table: if a token took 40
  // bytes, offset 80 would be index 2 and offset 84 no entry.
  if (offset % sizeof(token) != 0 || offset / sizeof(token) >= all.size()) return -1;
  return static_cast<int64_t>(offset / sizeof(token));
}

int32_t tokenizer_impl::name(uint32_t number, char* buffer, int32_t size) {
  log_callf("hb_cmn.log", "%s name %u %d", log_name(), number, size);
  const std::string* found = table_.name_of(number);
  // A number without a name is written in decimal digits, so the caller still gets text to show.
  return copy_text(found ? *found : std::to_string(number), buffer, size);
}

int32_t tokenizer_impl::find(const char* name) {
  log_callf("hb_cmn.log", "%s find %s", log_name(), quoted(name).c_str());
  return name ? static_cast<int32_t>(table_.number_of(name)) : -1;
}

int32_t tokenizer_impl::kind() {
  return kind_;
}

bool tokenizer_impl::parse(cmn_range_list** out, const char* text, int32_t, int32_t) {
  if (out) *out = nullptr;
  auto ranges = text ? parse_port_list(text, table_) : std::nullopt;
  log_callf("hb_cmn.log", "%s parse %s -> %d", log_name(), quoted(text).c_str(),
            ranges ? static_cast<int>(ranges->size()) : -1);
  // A null out still parses and logs the text, but makes no list.
  if (!ranges || !out) return false;
  *out = new range_list_impl(std::move(*ranges));
  return true;
}

}  // namespace hb::host
