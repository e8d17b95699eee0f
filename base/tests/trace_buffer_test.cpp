// The hosting program's chain of recent trace texts.
#include <gtest/gtest.h>

#include "base/trace_buffer.h"
#include "base/trace_log.h"

// Null and "" both name the first buffer, the one with owner 1. The next checks need a chain
// without other named buffers, so this test has to run before any that adds one.
TEST(TraceBuffer, NamesAreFoundWithoutCase) {
  trace_buffer* first = get_trace_buffer(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(get_trace_buffer(""), first);
  EXPECT_EQ(first->owner, 1);
  EXPECT_STREQ(first->name, "");
  trace_buffer* lower = get_trace_buffer("netstat.log");
  ASSERT_NE(lower, nullptr);
  EXPECT_NE(lower, first);
  EXPECT_EQ(lower->owner, 0);
  EXPECT_EQ(get_trace_buffer("NETSTAT.LOG"), lower);
  trace_buffer* other = get_trace_buffer("other.log");
  // New buffers join at the tail, so the links follow the order of creation.
  EXPECT_EQ(first->next, lower);
  EXPECT_EQ(lower->next, other);
  for (int i = 0; i < trace_buffer::slot_count; ++i) EXPECT_STREQ(other->lines[i].get(), "");
  EXPECT_EQ(other->position, 0);
  EXPECT_EQ(other->asserted, 0);
}

// Passing false leaves the chain usable, while true ends it for the process, together with its
// critical section.
TEST(TraceBuffer, ReleasedChainHandsOutNothing) {
  get_trace_buffer("a.log");
  trace_log::release_buffers(false);
  EXPECT_NE(get_trace_buffer(nullptr), nullptr);
  trace_log::release_buffers(true);
  EXPECT_EQ(get_trace_buffer(nullptr), nullptr);
  EXPECT_EQ(get_trace_buffer("a.log"), nullptr);
  EXPECT_EQ(trace_critical_section(), nullptr);
  trace_log::release_buffers(true);  // a second release is harmless
}
