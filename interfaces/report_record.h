// The record a plug-in hands to the host's report service (slot 0) and the
// answer the host later gives back on the report command set (code 0, the
// command set being the report service's identifier). attachguard and
// dnsstore fill reports; the stand-in host shows and answers them.
#pragma once

#include <cstdint>

#include <windows.h>

// 60 bytes on the original platform; pointer-sized handle, texts and
// cookie here, in the same order. The texts are valid during the call only.
struct attach_report_record {
  uint32_t size = sizeof(attach_report_record);  // the record's own size
  uint32_t zero = 0;
  HICON icon = nullptr;  // the plug-in's; destroyed after the call
  const char* title = nullptr;
  const char* heading = nullptr;
  const char* body = nullptr;
  GUID source{};  // the report source, as "EventReportFrom" names it
  const char* source_title = nullptr;
  const char* summary = nullptr;
  uintptr_t cookie = 0;  // given back in the answer
  uint32_t kind = 2;
  uint32_t last = 0;
};

// The answer: the report's cookie, its source and the host's value.
struct report_answer_record {
  uintptr_t cookie = 0;
  GUID source{};
  uint32_t value = 0;
};
