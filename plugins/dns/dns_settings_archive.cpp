// The DNS cache plug-in's settings in the class library's archive form.
#include <afx.h>

#include "dns_settings.h"

namespace {

constexpr DWORD kArchiveVersion = 1;
constexpr DWORD kCheckExpireBit = 1;
// The switches share one number, one bit each: expiry and enabled on with the count check off
// gives 1 + 4 = 5.
constexpr DWORD kCheckCountBit = 2;
constexpr DWORD kEnabledBit = 4;

}  // namespace

void dns_settings::serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    const DWORD flags = (CheckExpire ? kCheckExpireBit : 0) | (CheckCount ? kCheckCountBit : 0) |
                        (Enabled ? kEnabledBit : 0);
    archive << kArchiveVersion << static_cast<DWORD>(MaxRecordsCount) << static_cast<DWORD>(ExpireDays) << flags;
    return;
  }
  DWORD version = 0, count = 0, days = 0, flags = 0;
  // Same order as written above. All four go into locals first, so an archive that ends early
  // throws before a setting has changed.
  archive >> version >> count >> days >> flags;
  MaxRecordsCount = static_cast<int32_t>(count);
  ExpireDays = static_cast<int32_t>(days);
  // A count of 250000 becomes 100000 here.
  clamp_limits();
  CheckExpire = (flags & kCheckExpireBit) ? 1 : 0;
  CheckCount = (flags & kCheckCountBit) ? 1 : 0;
  Enabled = (flags & kEnabledBit) ? 1 : 0;
}
