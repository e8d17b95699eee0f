// A link dropped on the browser bar's trash can, as the banner blocker
// receives it: the section "ad_string" read by the hidden window
// "trashmessagetarget" on message 2258, and the keyword proposal cut from
// its text. Used by ads_view and the tests.
#pragma once

#include <cstddef>
#include <string>

// The message the trash can sends while the section exists.
constexpr unsigned kAdStringMessage = 2258;
// Sections of this size or more are not read: no dropped link is that long.
constexpr size_t kMaxAdString = 524288;

struct ad_drop {
  std::string line;     // the first line, blanks trimmed (at most 499 bytes)
  std::string keyword;  // the proposal: after "://", without a final "/"
};

// Cuts the proposal from text, read no further than size bytes nor past
// its first NUL; false when the text holds no line.
bool prepare_ad_drop(const char* text, size_t size, ad_drop& out);

// Opens "ad_string", and hands its text to the module's plug-in object when
// there is one; a missing, empty or oversized section is ignored.
void receive_ad_string();
