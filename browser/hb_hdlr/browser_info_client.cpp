// The window-information channel's client: the request read from the
// section, the browser asked over DDE, the answer written back.
#include "browser_info_client.h"

#include <cstring>

#include "transfer_channel.h"
#include "transfer_section.h"

namespace {

constexpr DWORD kAnswerLimit = 2048;  // bytes of the browser's answer read

}  // namespace

browser_info_client::browser_info_client(const char* section_name) {
  create_transfer_section(section_, section_name);
  initialize();
}

browser_info_client::~browser_info_client() {
  uninitialize();
  section_.close();
}

void browser_info_client::on_request(LPARAM lparam) {
  transfer_snapshot record;
  const char* service = nullptr;
  if (!take_transfer_record(section_, lparam, &record) || !snapshot_text(record, &service)) return;
  requester_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(record.sender));
  if (connect(service, window_info_topic)) request(window_info_item);
}

void bare_first_field(char* text) {
  if (text[0] != '"') return;
  char* comma = std::strchr(text, ',');
  if (!comma) return;
  *comma = '\0';
  const size_t length = std::strlen(text + 1);
  std::memmove(text, text + 1, length + 1);
  if (length > 0) text[length - 1] = '\0';
}

void browser_info_client::on_transaction_complete(HSZ topic, HSZ, HDDEDATA data) {
  char name[kAnswerLimit] = {};
  if (!data || !DdeQueryStringA(instance_, topic, name, sizeof name, CP_WINANSI) ||
      std::strcmp(name, window_info_topic) != 0)
    return;
  char text[kAnswerLimit + 1] = {};
  DdeGetData(data, reinterpret_cast<LPBYTE>(text), kAnswerLimit, 0);
  bare_first_field(text);
  // An address that does not fit the record is dropped rather than cut.
  const DWORD length = static_cast<DWORD>(std::strlen(text)) + 1;
  if (length > transfer_payload_size) return;
  if (!requester_ || !IsWindow(requester_)) return;
  if (!put_transfer_record(section_, process_tagger().next(window_info_answer), 0, text, length)) return;
  SendMessageA(requester_, window_info_answer, 0, 0);
}
