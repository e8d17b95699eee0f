// The banner blocker's block events: counted in the pane, logged to "ads_log", keyword blocks held
// per request.
#include <cstdio>
#include <cstring>

#include "ads_view.h"

namespace {

// Sorts the host's events into blocks to log now, blocks to hold and requests to forget. on_event
// picks by category: web events go to on_web_event, while some connection events drop what pending
// holds for their request id. Codes 13 and 26 only put an entry in pending, and a later code 27,
// 28 or 29 of the same request logs it. The logged blocks go through log_block, which counts first
// and writes the record second.
constexpr uint8_t kWebCategory = 6;
constexpr uint8_t kConnectionCategory = 3;

constexpr uint32_t kReasonField = 20002;
constexpr uint32_t kDetailsField = 20003;
constexpr uint32_t kKeywordField = 20004;
constexpr uint32_t kTimeField = 20005;

bool is_one_of(uint8_t code, std::initializer_list<uint8_t> codes) {
  for (uint8_t c : codes)
    if (c == code) return true;
  return false;
}

}  // namespace

void ads_view::log_block(uint32_t reason, const char* details, const char* keyword,
                         uint32_t time_low, uint32_t time_high) {
  // Counted before the log is looked at, so a block still counts when the log is closed or a
  // record can't be added.
  pane.increment_counter(reason, 1);
  if (!hb_log_impl::open()) return;
  // Without the rule service there is no time to log the block with.
  engine_service* service = get_engine_service();
  harbelt_log2* records = record_set();
  if (!service || !records) return;
  const double date = service->time_to_date(time_low, time_high);
  const int32_t value = static_cast<int32_t>(reason);
  if (records->add_new() != 0) return;
  records->set_field(kReasonField, &value, sizeof value);
  // The lengths leave out the closing NUL, and strlen needs both texts to be non-null.
  records->set_field(kDetailsField, details, static_cast<uint32_t>(std::strlen(details)));
  records->set_field(kKeywordField, keyword, static_cast<uint32_t>(std::strlen(keyword)));
  records->set_field(kTimeField, &date, sizeof date);
  records->update(nullptr);
}

void ads_view::on_web_event(const host_event_record& record) {
  const uint8_t code = record.code;
  const char* first = record.payload();
  if (code == 11) {
    log_block(ads_reason::keyword, first, first, record.time_low, record.time_high);
    return;
  }
  if (is_one_of(code, {12, 13, 14, 26, 31, 32, 33, 39})) {
    // Two texts lie back to back in the payload: with "ab" first, the second starts at first + 3,
    // just past the NUL. An empty second text ends the event without a log entry.
    const char* second = first + std::strlen(first) + 1;
    if (!*second) return;
    if (code == 13 || code == 26) {
      auto* info = new ad_block_info{second, first, code, record.time_low};
      pending.insert(info, record.request_id);
      return;
    }
    log_block(ads_reason::keyword, first, second, record.time_low, record.time_high);
    return;
  }
  if (is_one_of(code, {27, 28, 29})) {
    // The entry stays in pending after it is logged, so a further event of this request finds it
    // again; on_event removes it.
    if (auto* found = pending.find(record.request_id)) {
      const std::string details = found->value->details;
      log_block(ads_reason::keyword, details.c_str(), details.c_str(), record.time_low,
                record.time_high);
    }
    return;
  }
  if (is_one_of(code, {15, 34, 37, 38})) {
    uint16_t width = 0, height = 0;
    // Width sits at bytes 0 and 1, height at 2 and 3, and the text starts at byte 4. memcpy reads
    // them whatever the payload's alignment.
    std::memcpy(&width, first, sizeof width);
    std::memcpy(&height, first + 2, sizeof height);
    char size[30];
    // 468 and 60 give "468 x 60"; the longest result, "65535 x 65535", takes 14 bytes with its NUL
    // and fits.
    std::snprintf(size, sizeof size, "%d x %d", width, height);
    log_block(ads_reason::size, first + 4, size, record.time_low, record.time_high);
  }
}

void ads_view::on_event(host_event_record* record) {
  if (!record) return;
  if (record->category == kWebCategory) {
    on_web_event(*record);
  } else if (record->category == kConnectionCategory &&
             is_one_of(record->code, {7, 9, 10, 12, 14})) {
    pending.remove(record->request_id);
  }
}
