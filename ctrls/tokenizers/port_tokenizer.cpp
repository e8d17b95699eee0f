// CPortTokenizer: lookups over the loaded entries and the parser of port
// lists ("80, 110-120, smtp") into ranges, which tells the user in a box
// what is wrong and the caller where.
#include "tokenizers/port_tokenizer.h"

#include <afxwin.h>

#include <cstdio>

#include "module/ctrls_module.h"
#include "res/resource_ids.h"

namespace {

// Answers lookups from parallel vectors of names, numbers and descriptions, and turns a typed port
// list into inclusive ranges held in two more parallel vectors. ParsePortsEx and ParsePorts lead
// to Parse, which cuts the text at separators, resolves the tokens through TokenToNumber and
// stores them with AddPort or AddRange. Callers then read the ranges by index; they last until the
// next parse or Clear. Names resolve only once the list has been loaded.
template <class T>
bool in_range(const std::vector<T>& items, int index) {
  return index >= 0 && static_cast<size_t>(index) < items.size();
}

// True for an empty token as well, so TokenToNumber has to turn that case away first.
bool all_digits(const std::string& token) {
  for (char c : token)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

}  // namespace

const char* CPortTokenizer::GetNameByNumber(unsigned number) {
  // Callers pass sign-extended 16-bit port values: only the low bits count.
  const unsigned port = number & 0xFFFF;
  // The first entry with the number wins. The pointer returned belongs to m_names, so it is valid
  // only until Clear or the tokenizer's end.
  for (size_t i = 0; i < m_numbers.size(); ++i)
    if (m_numbers[i] == port) return m_names[i].c_str();
  return nullptr;
}

int CPortTokenizer::GetCount() {
  return static_cast<int>(m_names.size());
}

unsigned CPortTokenizer::GetNumber(int index) {
  // A listed entry may itself have number 0, so a caller tells a bad index by GetCount, not by
  // this result.
  return in_range(m_numbers, index) ? m_numbers[static_cast<size_t>(index)] : 0;
}

const char* CPortTokenizer::GetName(int index) {
  return in_range(m_names, index) ? m_names[static_cast<size_t>(index)].c_str() : nullptr;
}

const char* CPortTokenizer::GetDescription(int index) {
  return in_range(m_descriptions, index) ? m_descriptions[static_cast<size_t>(index)].c_str()
                                         : nullptr;
}

int CPortTokenizer::GetRangeCount() {
  return static_cast<int>(m_rangeLows.size());
}

unsigned CPortTokenizer::GetRangeLow(int index) {
  return in_range(m_rangeLows, index) ? m_rangeLows[static_cast<size_t>(index)] : 0;
}

unsigned CPortTokenizer::GetRangeHigh(int index) {
  return in_range(m_rangeHighs, index) ? m_rangeHighs[static_cast<size_t>(index)] : 0;
}

bool CPortTokenizer::ParsePortsEx(const char* text, bool skipLast, bool allowEmpty, int* errorPos) {
  const bool parsed = ParsePorts(text, skipLast, allowEmpty);
  // Written on success too: it is the offset of the last separator reached, or 0 if there was
  // none.
  if (errorPos) *errorPos = m_errorPos;
  return parsed;
}

bool CPortTokenizer::ParsePorts(const char* text, bool skipLast, bool allowEmpty) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return Parse(text ? text : "", skipLast, allowEmpty);
}

bool CPortTokenizer::Fail(unsigned message_id) {
  ctrls_message(ctrls_text(message_id));
  return false;
}

// For "80,110-120" the first pass adds 80-80, the second keeps 110 as the pending low end, and the
// last token closes 110-120. With skipLast the 120 stays unread and only 80-80 is stored. After a
// failure, the ranges added before it remain.
bool CPortTokenizer::Parse(const char* text, bool skipLast, bool allowEmpty) {
  m_errorPos = 0;
  m_rangeLows.clear();
  m_rangeHighs.clear();
  std::string work;
  for (const char* c = text; *c; ++c)
    if (*c != ' ') work += *c;
  work = lower(std::move(work));
  const std::string_view given = text;
  if (work.empty()) return allowEmpty ? true : Fail(IDS_PORT_NONE);

  bool pending = false;
  unsigned pending_low = 0;
  size_t work_at = 0, given_at = 0;
  while (true) {
    const size_t separator = work.find_first_of(",-", work_at);
    // work lost only blanks and letter case, so both texts have the same separators in the same
    // order. Searching them in step gives the offset in the caller's own text: in "80, 99999" the
    // comma is at 2.
    const size_t given_separator = given.find_first_of(",-", given_at);
    if (given_separator != std::string_view::npos) m_errorPos = static_cast<int>(given_separator);
    if (separator == std::string::npos) {
      if (work_at >= work.size()) {
        // The text ended with a separator: an open range is missing its
        // upper bound.
        if (pending && !skipLast) return Fail(IDS_PORT_MISSING);
        return true;
      }
      if (skipLast) return true;
      unsigned number = 0;
      if (!TokenToNumber(work.substr(work_at), number)) return false;
      return pending ? AddRange(pending_low, number) : AddPort(number);
    }
    unsigned number = 0;
    if (!TokenToNumber(work.substr(work_at, separator - work_at), number)) return false;
    if (work[separator] == '-') {
      if (pending) return false;  // "1-2-3": no message
      pending = true;
      pending_low = number;
    } else {
      const bool added = pending ? AddRange(pending_low, number) : AddPort(number);
      pending = false;
      if (!added) return false;
    }
    work_at = separator + 1;
    given_at = given_separator == std::string_view::npos ? given.size() : given_separator + 1;
  }
}

bool CPortTokenizer::TokenToNumber(const std::string& token, unsigned& number) {
  if (token.empty()) return Fail(IDS_PORT_MISSING);
  if (all_digits(token)) {
    unsigned long value = 0;
    // Stops growing once past 65535, so a long run of digits cannot overflow: "99999999" stays at
    // 99999 and is refused.
    for (char c : token)
      if (value <= 65535) value = value * 10 + static_cast<unsigned>(c - '0');
    if (value < 1 || value > 65535) return Fail(IDS_PORT_OUT_OF_RANGE);
    number = static_cast<unsigned>(value);
    return true;
  }
  for (size_t i = 0; i < m_names.size(); ++i) {
    // The token was lowered in Parse, so lowering the listed name makes the match ignore ASCII
    // case.
    if (lower(m_names[i]) == token) {
      number = m_numbers[i];  // a listed number, such as protocol 0, is taken as it is
      return true;
    }
  }
  const std::string format = ctrls_text(IDS_PORT_ALIAS_NOT_FOUND);
  const int length = std::snprintf(nullptr, 0, format.c_str(), token.c_str());
  std::string message(static_cast<size_t>(length > 0 ? length : 0), '\0');
  // The first call only measured; the extra 1 lets the terminating zero land on the string's own.
  std::snprintf(message.data(), message.size() + 1, format.c_str(), token.c_str());
  ctrls_message(message);
  return false;
}

bool CPortTokenizer::AddPort(unsigned port) {
  // A single port is stored as low equal to high, so "5-5,5" counts as a duplicate, while 5 after
  // "1-10" is accepted.
  for (size_t i = 0; i < m_rangeLows.size(); ++i)
    if (m_rangeLows[i] == port && m_rangeHighs[i] == port) return Fail(IDS_PORT_DUPLICATE);
  m_rangeLows.push_back(port);
  m_rangeHighs.push_back(port);
  return true;
}

bool CPortTokenizer::AddRange(unsigned low, unsigned high) {
  if (low > high) return Fail(IDS_PORT_RANGE_ORDER);
  // Only an identical pair is refused; overlapping ranges are both kept.
  for (size_t i = 0; i < m_rangeLows.size(); ++i)
    if (m_rangeLows[i] == low && m_rangeHighs[i] == high) return Fail(IDS_PORT_RANGE_DUPLICATE);
  m_rangeLows.push_back(low);
  m_rangeHighs.push_back(high);
  return true;
}
