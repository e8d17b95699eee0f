// A library that stands for an Access driver of an older version: nothing
// but its version resource (old_driver.rc).
extern "C" __attribute__((visibility("default"))) int old_driver_present() { return 1; }
