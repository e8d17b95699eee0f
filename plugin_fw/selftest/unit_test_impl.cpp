// The self-test runner: cases run in order, timed with the performance
// counter, exceptions caught per case, the sink told after each.
#include "plugin_fw/selftest/unit_test_impl.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/trace_log.h"

namespace {

using descriptor_node = _list_t<test_descriptor*, &test_descr_destroyer>::node;
using test_node = _list_t<unit_test_impl*, &unit_test_collection_impl::test_destroyer>::node;

// Shared by all tests of the module, so a changed source affects every one of them.
std::atomic<unit_test_impl::frequency_source> frequency_from{&QueryPerformanceFrequency};
// Counter ticks per millisecond; -1 until read.
std::atomic<int64_t> ticks_per_ms{-1};

// Ticks per millisecond in whole numbers: a frequency of 10,000,000 gives 10,000, and one below
// 1000 gives 0, which run_case treats as unusable.
int64_t counter_divisor() {
  int64_t divisor = ticks_per_ms.load();
  if (divisor < 0) {
    LARGE_INTEGER frequency{};
    // A failed read becomes a divisor of 0, which is kept like any other and not tried again until
    // set_frequency_source puts back -1.
    if (!frequency_from.load()(&frequency)) frequency.QuadPart = 0;
    divisor = frequency.QuadPart / 1000;
    ticks_per_ms.store(divisor);
  }
  return divisor;
}

void trace_error(int stage) {
  trace_log::write(nullptr, "error %d/%08x", stage, GetLastError());
}

}  // namespace

// Serves both as the destroyer of the descriptor list and as the clean-up in add_case. The text
// comes from strdup and needs free; the descriptor comes from new and needs delete.
void test_descr_destroyer(test_descriptor* descriptor) {
  if (!descriptor) return;
  std::free(descriptor->name.text);
  delete descriptor;
}

void unit_test_impl::set_frequency_source(frequency_source source) {
  frequency_from.store(source);
  // Comes after the new source is in place: in the other order a concurrent reader could see -1
  // and keep a divisor taken from the old source.
  ticks_per_ms.store(-1);
}

unit_test_position unit_test_impl::get_next(unit_test_position position) {
  // A position is the address of a list node, so it is valid only while that node exists.
  return position ? static_cast<descriptor_node*>(position)->next : nullptr;
}

bool unit_test_impl::get_name(unit_test_position position, const unit_test_name** out) {
  auto* n = static_cast<descriptor_node*>(position);
  // Without a case, out is left untouched and the answer is still true, so a caller should preset
  // out to tell the two apart.
  if (n && n->data && out) *out = &n->data->name;
  return true;
}

int unit_test_impl::get_result(unit_test_position position, const unit_test_result** out) {
  auto* n = static_cast<descriptor_node*>(position);
  if (!n || !n->data) {
    trace_error(1);
    return 0;
  }
  if (out) *out = &n->data->result;
  return 1;
}

bool unit_test_impl::add_case(unit_test_callback callback, const char* name) {
  auto* descriptor = new (std::nothrow) test_descriptor{};
  if (!descriptor) {
    trace_error(1);
    return false;
  }
  descriptor->callback = callback;
  // A null name is stored as an empty text, so a null pointer after this line can only mean that
  // memory ran out.
  descriptor->name.text = strdup(name ? name : "");
  if (!descriptor->name.text) {
    trace_error(2);
    test_descr_destroyer(descriptor);
    return false;
  }
  descriptor->name.length = static_cast<uint32_t>(std::strlen(descriptor->name.text));
  descriptors.add(descriptor);
  return true;
}

void unit_test_impl::run_case(test_descriptor& d) {
  // Clears the results of an earlier run, so that a case that throws shows passed as 0 and not its
  // old value.
  d.result.code = 0;
  d.result.spare[0] = 0;
  d.result.elapsed = 0;
  d.result.passed = 0;
  try {
    // Both ends read the performance counter, whose frequency the divisor
    // comes from.
    LARGE_INTEGER start{}, end{};
    QueryPerformanceCounter(&start);
    d.result.passed = d.callback(this, &d.result.code) ? 1 : 0;
    QueryPerformanceCounter(&end);
    int64_t divisor = counter_divisor();
    // Without a usable frequency the time cannot be given: a failure of the
    // case, as an exception in it would be.
    if (divisor <= 0) {
      d.result.code = -1;
      return;
    }
    // Whole milliseconds, rounded down: 25,000 ticks at 10,000 per millisecond give 2.
    d.result.elapsed =
        static_cast<uint64_t>(end.QuadPart - start.QuadPart) / static_cast<uint64_t>(divisor);
  } catch (...) {
    d.result.code = -1;
  }
}

// A case that fails or throws does not end the run or change the answer; its outcome is in its
// result. False means an entry without a descriptor or a sink that answered false.
bool unit_test_impl::run() {
  int stage = 1;
  for (descriptor_node* n = descriptors.first; n; n = n->next) {
    if (!n->data) {
      trace_error(stage);
      return false;
    }
    run_case(*n->data);
    stage = 2;
    // The node passed here is also a position, so the sink can give it to get_name and get_result
    // on this test. The result is complete by now.
    if (sink && !sink->notify(unit_test_sink_code, n, this)) {
      trace_error(2);
      return false;
    }
  }
  return true;
}

unit_test_position unit_test_collection_impl::get_next(unit_test_position position) {
  return position ? static_cast<test_node*>(position)->next : nullptr;
}

unit_test* unit_test_collection_impl::get_test(unit_test_position position) {
  return position ? static_cast<test_node*>(position)->data : nullptr;
}

bool unit_test_collection_impl::run_all() {
  // What each run answers is dropped, so one test that stops early does not hold up the next.
  for (test_node* n = tests.first; n; n = n->next) n->data->run();
  return true;
}

void unit_test_collection_impl::set_sink(unit_test_sink* new_sink) {
  sink = new_sink;
  // Reaches just the tests already in the collection. add does not pass the sink on, so tests have
  // to be added before this call to report to it.
  for (test_node* n = tests.first; n; n = n->next) n->data->set_sink(new_sink);
}
