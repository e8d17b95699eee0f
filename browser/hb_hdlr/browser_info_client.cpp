// The window-information channel's client: the request read from the
// section, the browser asked over DDE, the answer written back.
#include "browser_info_client.h"

#include <cstring>

#include "transfer_channel.h"
#include "transfer_section.h"
#include "transfer_server.h"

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

bool browser_info_client::on_request(LPARAM lparam) {
  transfer_snapshot record;
  const char* service = nullptr;
  if (!take_transfer_record(section_, lparam, &record)) return false;
  if (!snapshot_text(record, &service)) return true;
  requester_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(record.sender));
  if (connect(service, window_info_topic)) request(window_info_item);
  return true;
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
  // Tagged as every record of the channel; a hung requester does not hold
  // the host's window thread for good.
  send_transfer_record(section_, requester_, window_info_answer, 0, text, length,
                       transfer_server_ops::server_send_timeout);
}
