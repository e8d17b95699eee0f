// A module that is only its version resource: the installed files and
// archive entries of the detection tests.
extern "C" int versioned_module_marker() {
  return 1;
}
