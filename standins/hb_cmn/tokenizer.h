// hb_cmn's tokenizers and range lists as its exports and dialogs make them.
#pragma once

#include <cstdint>
#include <vector>

#include "interfaces/hb_cmn.h"
#include "token_table.h"

namespace hb::host {

// A range list that owns its ranges; one reference at creation.
class range_list_impl final : public cmn_range_list {
 public:
  explicit range_list_impl(std::vector<uint32_t> ranges);
  int32_t add_ref() override;
  int32_t release() override;

 private:
  ~range_list_impl() = default;
  int32_t refs_ = 1;
  std::vector<uint32_t> values_;
};

class tokenizer_impl final : public cmn_tokenizer {
 public:
  // Kinds other than 1 to 3 know no names: numbers and ranges only.
  explicit tokenizer_impl(int kind);

  int32_t add_ref() override;
  int32_t release() override;
  cmn_token_entry first() override;
  cmn_token_entry next(cmn_token_entry entry) override;
  int32_t name(uint32_t number, char* buffer, int32_t size) override;
  int32_t find(const char* name) override;
  int32_t kind() override;
  uint32_t number(cmn_token_entry entry) override;
  bool parse(cmn_range_list** out, const char* text, int32_t reserved1, int32_t reserved2) override;

  const token_table& table() const { return table_; }

 private:
  ~tokenizer_impl() = default;
  // The entry's index, or -1 for a handle this tokenizer did not give.
  int64_t index_of(cmn_token_entry entry) const;
  const char* log_name() const;

  int32_t refs_ = 1;
  int kind_;
  token_table table_;
};

cmn_icmp_tokenizer* create_icmp_tokenizer();

// Copies text into buffer, cut to size - 1 bytes and terminated; the
// length written (0 without a buffer).
int32_t copy_text(const std::string& text, char* buffer, int32_t size);

}  // namespace hb::host
