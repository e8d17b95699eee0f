// The ICMP tokenizer hb_ctrls hands out through OpenICMPTokenizer: the names
// of the twelve ICMP message types from hb_ctrls' string table.
#pragma once

#include <string>

#include "interfaces/hb_ctrls.h"

class CTokenizerICMP final : public ITokenizerICMP {
 public:
  CTokenizerICMP();
  virtual ~CTokenizerICMP() = default;

  void FormatType(char* buffer, int size, int type, int code) override;
  int GetCount() override;
  void GetEntry(int row, char* buffer, int size, int* type) override;

 private:
  std::string fallback_;  // "Type %d/%d"
};
