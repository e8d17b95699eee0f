// The self-test machinery: the runner with passing, failing and throwing
// cases, sinks, the collection, and the store-and-load test.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "plugin_fw/rules/rule_classes.h"
#include "plugin_fw/selftest/unit_test_storage.h"

namespace {

// Small fixed cases drive the self-test runner, and the checks compare the stored results, the
// notices sent and the debug output with what each case is known to do. A case writes its code
// through the pointer and returns its verdict; the runner turns both into a result that is reached
// by position. The later part swaps these cases for settings objects that can refuse to store or
// lose data on load, so that the store-and-load test stops at a chosen stage.
bool passes(unit_test_impl*, int32_t* code) {
  *code = 7;
  return true;
}
bool fails(unit_test_impl*, int32_t* code) {
  *code = 3;
  return false;
}
// The 9 is written before the exception leaves, so a stored code of -1 shows that the runner
// replaced what the case had already set.
bool throws(unit_test_impl*, int32_t* code) {
  *code = 9;
  throw std::runtime_error("broken");
}

// Records every notice; refuses from the given one on.
class recording_sink final : public unit_test_sink {
 public:
  // The index counts notices from zero. With -1 no notice is refused, since the index compared is
  // at least 0.
  explicit recording_sink(int refuse_at = -1) : refuse_at_(refuse_at) {}
  // The notice is recorded before the answer is worked out, so a refused one is in the vectors
  // too. With refuse_at_ 0 the first call makes the size 1, and 1 - 1 equals 0, so it returns
  // false.
  bool notify(uint32_t code, unit_test_position position, unit_test* test) override {
    codes.push_back(code);
    positions.push_back(position);
    tests.push_back(test);
    return static_cast<int>(codes.size()) - 1 != refuse_at_;
  }
  std::vector<uint32_t> codes;
  std::vector<unit_test_position> positions;
  std::vector<unit_test*> tests;

 private:
  int refuse_at_;
};

// Positions can't be indexed, so this walks from the first one. The index must name a case that
// has a result: EXPECT_EQ does not leave the function, and the pointer is read afterwards.
const unit_test_result& result_at(unit_test& test, int index) {
  unit_test_position p = test.get_first();
  for (int i = 0; i < index; ++i) p = test.get_next(p);
  const unit_test_result* result = nullptr;
  EXPECT_EQ(test.get_result(p, &result), 1);
  return *result;
}

TEST(SelfTestRunner, EveryCaseRunsAndKeepsItsOutcome) {
  auto* test = new unit_test_impl;
  ASSERT_TRUE(test->add_case(&passes, "passes"));
  ASSERT_TRUE(test->add_case(&fails, "fails"));
  ASSERT_TRUE(test->add_case(&throws, "throws"));
  ASSERT_TRUE(test->add_case(&passes, "again"));
  // True although two of the cases do not pass: the return value tells that the run reached its
  // end, and the verdicts are in the results.
  EXPECT_TRUE(test->run());
  struct expected_outcome {
    int32_t code;
    uint8_t passed;
  };
  const expected_outcome expected[] = {{7, 1}, {3, 0}, {-1, 0}, {7, 1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(result_at(*test, i).code, expected[i].code);
    EXPECT_EQ(result_at(*test, i).passed, expected[i].passed);
  }
  const unit_test_name* name = nullptr;
  EXPECT_TRUE(test->get_name(test->get_next(test->get_first()), &name));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name->text, name->length), "fails");
  test->free();
}

TEST(SelfTestRunner, SinkIsToldAfterEveryCaseAndCanStopTheRun) {
  unit_test_impl test;
  test.add_case(&passes, "one");
  test.add_case(&fails, "two");
  recording_sink all;
  test.set_sink(&all);
  EXPECT_TRUE(test.run());
  EXPECT_EQ(all.codes, (std::vector<uint32_t>{1223354, 1223354}));
  EXPECT_EQ(all.positions,
            (std::vector<unit_test_position>{test.get_first(), test.get_next(test.get_first())}));
  EXPECT_EQ(all.tests[0], &test);

  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  recording_sink refusing(0);
  test.set_sink(&refusing);
  // Refusing the first notice ends the run, so the second case sends none and the sink holds a
  // single code.
  EXPECT_FALSE(test.run());
  EXPECT_EQ(refusing.codes.size(), 1u);
  EXPECT_NE(std::string(HbDebugOutput()).find("error 2/"), std::string::npos);
}

TEST(SelfTestRunner, MissingCaseStopsTheRunWithItsStage) {
  struct stage_case {
    bool hole_first;
    const char* line;
  };
  for (const auto& c : {stage_case{true, "error 1/"}, stage_case{false, "error 2/"}}) {
    unit_test_impl test;
    if (!c.hole_first) test.add_case(&passes, "one");
    // The null entry goes straight into the list, past add_case, to make a hole in the first or
    // the second place.
    test.descriptors.add(nullptr);
    HbTestReset(HB_RESET_DEBUG_OUTPUT);
    EXPECT_FALSE(test.run());
    EXPECT_NE(std::string(HbDebugOutput()).find(c.line), std::string::npos);
    const unit_test_result* result = nullptr;
    EXPECT_EQ(test.get_result(test.descriptors.last, &result), 0);
    EXPECT_EQ(result, nullptr);
  }
}

// Reports success with a frequency of zero, so the return value alone doesn't reveal that no time
// can be computed.
BOOL WINAPI no_frequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = 0;
  return TRUE;
}

TEST(SelfTestRunner, WithoutACounterFrequencyTheCaseRecordsAFailure) {
  unit_test_impl test;
  test.add_case(&passes, "one");
  unit_test_impl::set_frequency_source(&no_frequency);
  EXPECT_TRUE(test.run());
  // The source is set on the class, not on one object, so it is put back at once, before the
  // checks and before other tests run.
  unit_test_impl::set_frequency_source(&QueryPerformanceFrequency);
  EXPECT_EQ(result_at(test, 0).code, -1);
  // Read as a value: the packed field is unaligned, no reference may bind to it.
  EXPECT_EQ(uint64_t{result_at(test, 0).elapsed}, 0u);
  // Running the same object again replaces the earlier result: the code goes from -1 to 7.
  EXPECT_TRUE(test.run());
  EXPECT_EQ(result_at(test, 0).code, 7);
}

TEST(SelfTestCollection, RunsEveryTestAndHandsOnTheSink) {
  auto* collection = new unit_test_collection_impl;
  auto* first = new unit_test_impl;
  first->add_case(&fails, "a");
  auto* second = new unit_test_impl;
  second->add_case(&passes, "b");
  collection->add(first);
  collection->add(second);
  recording_sink sink;
  collection->set_sink(&sink);
  // The first test holds a failing case, yet the second still runs and the collection still
  // returns true.
  EXPECT_TRUE(collection->run_all());
  EXPECT_EQ(sink.tests, (std::vector<unit_test*>{first, second}));
  unit_test_position p = collection->get_first();
  EXPECT_EQ(collection->get_test(p), first);
  EXPECT_EQ(collection->get_test(collection->get_next(p)), second);
  EXPECT_EQ(collection->get_next(collection->get_next(p)), nullptr);
  collection->free();
}

// Settings of a few rules, as a plug-in keeps them.
struct rule_settings {
  rule_firewall_tcp rule;
  bool lose_on_load = false;
  bool refuse_store = false;
  bool store(rule_storage* s, rule_storage::section at) const {
    return !refuse_store && rule.store(s, at);
  }
  // Returns true even after dropping the ports, so the loss can only come to light when the
  // settings are compared.
  bool load(rule_storage* s, rule_storage::section at) {
    rule.load(s, at);
    if (lose_on_load) rule.local_ports.clear();
    return true;
  }
  int differs(const rule_settings* other) const { return rule.differs(&other->rule); }
};

void fill_rules(rule_settings& settings) {
  settings.rule.create_id();
  settings.rule.direction = 434;
  settings.rule.local_ports.add({{25, 25}});
}
// The fill function is a template argument and receives nothing but the settings, so the test
// passes its wish through this variable.
bool refuse = false;
void fill_broken(rule_settings& settings) {
  fill_rules(settings);
  settings.refuse_store = refuse;
}
struct losing_settings : rule_settings {
  // Set in the constructor, so an object that never went through the fill function loses its ports
  // on load as well.
  losing_settings() { lose_on_load = true; }
};
void fill_losing(losing_settings& settings) {
  fill_rules(settings);
}

TEST(SelfTestStorage, StoreAndLoadStages) {
  unit_test_storage<rule_settings, &fill_rules> good("[TEST] store&load test");
  const unit_test_name* name = nullptr;
  good.get_name(good.get_first(), &name);
  EXPECT_STREQ(name->text, "[TEST] store&load test");
  EXPECT_TRUE(good.run());
  EXPECT_EQ(result_at(good, 0).code, 0);
  EXPECT_EQ(result_at(good, 0).passed, 1);

  unit_test_storage<losing_settings, &fill_losing> losing("[TEST] store&load test");
  losing.run();
  // Storing and loading both report success here; the port range 25 to 25 is gone afterwards,
  // which gives code 5. A refused store gives code 1 below.
  EXPECT_EQ(result_at(losing, 0).code, 5);
  EXPECT_EQ(result_at(losing, 0).passed, 0);

  refuse = true;
  unit_test_storage<rule_settings, &fill_broken> refusing("[TEST] store&load test");
  refusing.run();
  EXPECT_EQ(result_at(refusing, 0).code, 1);
  EXPECT_EQ(result_at(refusing, 0).passed, 0);
}

}  // namespace
