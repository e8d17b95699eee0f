// The port and protocol tokenizers hb_ctrls hands out through OpenTokenizer:
// the names of a list file's section, and the parser of port lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interfaces/hb_ctrls.h"

class CPortTokenizer : public ITokenizer {
 public:
  explicit CPortTokenizer(unsigned flags) : m_includeCommented(static_cast<int>(flags & 1)) {}
  virtual ~CPortTokenizer() = default;

  const char* GetNameByNumber(unsigned number) override;
  int GetCount() override;
  unsigned GetNumber(int index) override;
  const char* GetName(int index) override;
  const char* GetDescription(int index) override;
  bool ParsePorts(const char* text, bool skipLast, bool allowEmpty) override;
  int GetRangeCount() override;
  unsigned GetRangeLow(int index) override;
  unsigned GetRangeHigh(int index) override;
  bool ParsePortsEx(const char* text, bool skipLast, bool allowEmpty, int* errorPos) override;

  // Reads the class's list file beside hb_ctrls once; a file that cannot
  // be read leaves the tokenizer empty.
  void Load();
  // The entries of a list file's text that belong to the class's section.
  void ReadListText(std::string_view text);
  void Clear();

 private:
  bool Parse(const char* text, bool skipLast, bool allowEmpty);
  // A token's port number; false after telling the user what is wrong.
  bool TokenToNumber(const std::string& token, unsigned& number);
  bool AddRange(unsigned low, unsigned high);
  bool AddPort(unsigned port);
  bool Fail(unsigned message_id);

  std::vector<std::string> m_names;
  std::vector<unsigned> m_numbers;
  std::vector<std::string> m_descriptions;
  bool m_loaded = false;
  int m_errorPos = -1;
  std::vector<unsigned> m_rangeLows;
  std::vector<unsigned> m_rangeHighs;
  int m_includeCommented = 0;
};

class CPortTokenizerTCP final : public CPortTokenizer {
 public:
  using CPortTokenizer::CPortTokenizer;
  const char* GetListFileName() override { return "service.lst"; }
  const char* GetSectionName() override { return "[tcp]"; }
};

class CPortTokenizerUDP final : public CPortTokenizer {
 public:
  using CPortTokenizer::CPortTokenizer;
  const char* GetListFileName() override { return "service.lst"; }
  const char* GetSectionName() override { return "[udp]"; }
};

class CTokenizerProtocols final : public CPortTokenizer {
 public:
  using CPortTokenizer::CPortTokenizer;
  const char* GetListFileName() override { return "protocls.lst"; }
  const char* GetSectionName() override { return "[Transport layer protocols]"; }
};
