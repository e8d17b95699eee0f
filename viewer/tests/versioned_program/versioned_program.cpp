// A module file that holds only a version resource: the viewer's About box reads it as its
// program's version in the tests.
#include <windows.h>

HB_EXPORT int versioned_program_marker() {
  return 1;
}
