// A module that carries nothing but its resources (module.rc).
#define HB_EXPORT_MODULE extern "C" __attribute__((visibility("default")))

// A symbol the tests find the module by.
HB_EXPORT_MODULE int rsrc_test_marker() { return 42; }
