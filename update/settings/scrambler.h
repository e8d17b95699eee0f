// The reversible scrambler of the passwords kept in "update.ini". It is
// obfuscation, not encryption: it only keeps the passwords from being read
// at a glance, and anyone with the file and this code recovers them.
#pragma once

#include <string>

// Printable text of the 64-character alphabet.
std::string scramble_text(const std::string& plain);
// The text back; stored values under 6 characters, or ones this scrambler
// did not write, give an empty text. A value that begins with "~" is read
// in the older form.
std::string unscramble_text(const std::string& stored);
