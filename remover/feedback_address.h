// The feedback address the uninstaller opens: the maker's endpoint, the
// installation kind and the one-byte encoding of the installation date,
// which whatever receives the feedback decodes. Used by the feedback page
// and its tests.
#pragma once

#include <string>

#include <windows.h>

// Secure, so that the installation's date and language travel encrypted.
inline constexpr char feedback_endpoint[] = "https://feedback.quellor.example/";
// The kind of installation this uninstaller removes: the full product.
inline constexpr int installation_kind = 1;

// One date part as one byte: (value * 37 + 11) mod 256, undone by
// ((byte - 11) * 173) mod 256. Years count from 1980.
int encode_date_part(int value);
int decode_date_part(int byte);

// endpoint + "uninstall/" + seven "%03d" fields + ".php": 0, the kind, the
// encoded year, month and day of date (all three 0 without a date), and the
// first two characters of the language code.
std::string feedback_address(const SYSTEMTIME* date, const std::string& language);

// The local time of the last change of a file; false when it is missing
// or is no file (a link of its name is not followed).
bool file_change_date(const std::string& path, SYSTEMTIME& out);
