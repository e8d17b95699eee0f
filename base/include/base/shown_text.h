// A text read from outside (a command line's word, a feed line) as it may
// be echoed on a terminal or in a journal: control bytes and bytes that are
// no UTF-8 escaped, a long one cut. Used by every program that echoes what
// it was given: the host's feed, the update launcher, the console.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How many bytes of an outside text a message echoes.
constexpr size_t kShownBytes = 200;

// text with each control byte (below 0x20, 0x7F, a C1 control) and each
// byte that starts no valid UTF-8 character written "\xNN"; cut after
// max_bytes of text (never inside a character) and then ended by
// "... (N bytes)", N the whole text's length.
std::string shown_text(std::string_view text, size_t max_bytes = kShownBytes);
