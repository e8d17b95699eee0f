// Whether this build runs under AddressSanitizer and UndefinedBehaviorSanitizer
// (scripts/test --sanitize), and the skip of tests that cannot run there.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define HB_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HB_SANITIZED 1
#endif
#endif

// A test that faults on purpose meets the sanitizers first: they report the
// deliberate fault as a finding, or their own signal handling takes it
// before ours. Such a test says why and is left out of that build; the plain
// build runs it.
#if defined(HB_SANITIZED)
#define HB_SKIP_UNDER_SANITIZERS(why) GTEST_SKIP() << "left out of the sanitizer build: " << (why)
#else
#define HB_SKIP_UNDER_SANITIZERS(why) static_cast<void>(0)
#endif
