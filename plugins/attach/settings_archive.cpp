// The plug-in's settings in the class library's archive form: a version and
// the switch.
#include <afx.h>

#include "rule_file.h"

namespace {

constexpr DWORD kArchiveVersion = 2;

}  // namespace

void rule_storage_base::serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    archive << kArchiveVersion << static_cast<DWORD>(enabled ? 1 : 0);
    return;
  }
  DWORD version = 0;
  archive >> version;
  rules->release_rules();
  if (version < kArchiveVersion) return;
  DWORD flag = 0;
  archive >> flag;
  enabled = flag != 0 ? 1 : 0;
}
