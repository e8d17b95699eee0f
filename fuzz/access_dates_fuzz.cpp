// Fuzz target: Access date texts parsed into date numbers and written back,
// and any stored number written as a date.
#include <cmath>
#include <cstring>
#include <string>

#include "access_dates.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (std::optional<double> days = hb::odbc::parse_access_date(text)) {
    // A date read from text reads back the same from its written form.
    std::optional<double> again = hb::odbc::parse_access_date(hb::odbc::format_access_date(*days));
    HB_FUZZ_CHECK(again && std::fabs(*again - *days) < 0.5 / 86400);
  }
  // A date column may hold any number: the first 8 bytes as one.
  if (size >= sizeof(double)) {
    double stored;
    std::memcpy(&stored, data, sizeof stored);
    hb::odbc::format_access_date(stored);
  }
  return 0;
}
