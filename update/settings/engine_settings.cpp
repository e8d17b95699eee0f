// The process-wide settings record.
#include "update/settings/engine_settings.h"

engine_settings& settings() {
  static engine_settings record;
  return record;
}
