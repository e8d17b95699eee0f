// CTokenizerICMP: ICMP type names by type number and by row, and the text
// "<name>/<code>" of a type and code.
#include "tokenizers/icmp_tokenizer.h"

#include <afxwin.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "module/ctrls_module.h"
#include "res/resource_ids.h"

namespace {

// Serves ICMP type names from one fixed table, which FormatType searches by type number and
// GetEntry indexes by row. Callers list the types by walking rows 0 to GetCount() - 1; a type
// missing from the table can still be formatted, through the numeric fallback text. Output is cut
// to the caller's buffer and ends in a zero.
struct icmp_row {
  int type;
  UINT name;
};

constexpr icmp_row kRows[] = {
    {0, IDS_ICMP_ECHO_REPLY},         {3, IDS_ICMP_UNREACHABLE},
    {4, IDS_ICMP_SOURCE_QUENCH},      {5, IDS_ICMP_REDIRECT},
    {8, IDS_ICMP_ECHO_REQUEST},       {10, IDS_ICMP_ROUTER_SOLICITATION},
    {11, IDS_ICMP_TIME_EXCEEDED},     {12, IDS_ICMP_PARAMETER_PROBLEM},
    {13, IDS_ICMP_TIMESTAMP_REQUEST}, {14, IDS_ICMP_TIMESTAMP_REPLY},
    {17, IDS_ICMP_MASK_REQUEST},      {18, IDS_ICMP_MASK_REPLY},
};
constexpr int kRowCount = static_cast<int>(std::size(kRows));

}  // namespace

// Sets no module state itself: OpenICMPTokenizer has switched it before this loads the text.
CTokenizerICMP::CTokenizerICMP() : fallback_(ctrls_text(IDS_ICMP_FALLBACK)) {}

int CTokenizerICMP::GetCount() {
  return kRowCount;
}

void CTokenizerICMP::FormatType(char* buffer, int size, int type, int code) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!buffer || size < 1) return;
  const size_t room = static_cast<size_t>(size);
  for (const icmp_row& row : kRows) {
    if (row.type == type) {
      std::snprintf(buffer, room, "%s/%d", ctrls_text(row.name).c_str(), code);
      buffer[room - 1] = '\0';
      return;
    }
  }
  std::snprintf(buffer, room, fallback_.c_str(), type, code);
  buffer[room - 1] = '\0';
}

void CTokenizerICMP::GetEntry(int row, char* buffer, int size, int* type) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (row < 0 || row >= kRowCount) return;
  if (buffer && size > 0) {
    const std::string name = ctrls_text(kRows[row].name);
    // size is at least 1 here, so the subtraction cannot wrap; with size 4, at most 3 characters
    // are copied and the zero goes to index 3 or before.
    const size_t length = std::min(name.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, name.data(), length);
    buffer[length] = '\0';
  }
  if (type) *type = kRows[row].type;
}
