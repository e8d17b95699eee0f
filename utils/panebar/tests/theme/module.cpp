// The test visual style's style library: resources only (shellstyle.rc).
#define HB_EXPORT_MODULE extern "C" __attribute__((visibility("default")))

// A symbol that shows the module is ours.
HB_EXPORT_MODULE int panebar_test_shellstyle() { return 1; }
