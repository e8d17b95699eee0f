// The unattended corporate update's entry until the corporate run lands:
// the run fails, so that nothing is taken as updated.
#include "update/corporate/corporate_update.h"

int run_corporate() {
  return 3;
}
