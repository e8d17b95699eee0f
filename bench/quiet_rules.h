// The host's rule service for the plug-ins' event benchmarks: every push
// and answer taken, nothing journaled, dates by the platform's conversion.
#pragma once

#include <windows.h>

#include "interfaces/host_services.h"

struct quiet_rules : engine_service {
  int set_dns_cache(int) override { return 0; }
  int add_banner_size(unsigned, unsigned) override { return 0; }
  int add_keyword(const char*) override { return 0; }
  int send_record(int, int, const void*, uint32_t, int, int, int) override { return 1; }
  int answer(int, const void*, uint32_t, int, int, int) override { return 1; }
  double time_to_date(uint32_t low, uint32_t high) override {
    const FILETIME time{low, high};
    SYSTEMTIME parts{};
    double date = 0;
    if (!FileTimeToSystemTime(&time, &parts) || !SystemTimeToVariantTime(&parts, &date)) date = 0;
    return date;
  }
};
