// The host's report service: reports journaled, the last one kept for its answer.
#include "report_service.h"

#include "host_record.h"
#include "interfaces/report_record.h"

namespace {

// Tabs and line feeds made visible, so a report stays on one journal line.
std::string one_line(const char* text) {
  std::string out;
  for (const char* c = text ? text : ""; *c; ++c) {
    if (*c == '\t')
      out += "\\t";
    else if (*c == '\n')
      out += "\\n";
    else
      out += *c;
  }
  return out;
}

}  // namespace

intptr_t report_service::report(const void* data) {
  const auto* record = static_cast<const attach_report_record*>(data);
  if (!record || record->size != sizeof(attach_report_record)) {
    hb::host::record_call("report: no record");
    return 0;
  }
  has_report = true;
  cookie = record->cookie;
  source = record->source;
  summary = one_line(record->summary);
  hb::host::record_call("report " + hb::host::guid_string(record->source) + " \"" + one_line(record->title) +
                        "\" \"" + one_line(record->heading) + "\" \"" + one_line(record->body) + "\" \"" + summary +
                        "\" icon " + (record->icon ? "yes" : "no") + " kind " + std::to_string(record->kind));
  return 1;
}
