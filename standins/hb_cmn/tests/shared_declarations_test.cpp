// The header-only counted base and counted list that hb_cmn's protocol
// dialog exchanges with hb_log.
#include <gtest/gtest.h>

#include "interfaces/cloneable_list.h"

namespace {

struct counted_value {
  int* destroyed = nullptr;
  ~counted_value() {
    if (destroyed) ++*destroyed;
  }
};

TEST(SharedDeclarations, TheCountStartsAtOneAndTheLastReleaseEmptiesTheList) {
  int destroyed = 0;
  auto* list = new _cloneable_list_t<counted_value>;
  list->add(counted_value{&destroyed});
  list->add(counted_value{&destroyed});
  destroyed = 0;  // the temporaries
  EXPECT_EQ(list->add_ref(), 2);
  EXPECT_EQ(list->release(), 1);
  EXPECT_EQ(destroyed, 0);
  reference_counter_impl* base = list;
  EXPECT_EQ(base->release(), 0);
  EXPECT_EQ(destroyed, 2);
}

}  // namespace
