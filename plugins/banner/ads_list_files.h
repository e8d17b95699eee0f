// The banner blocker's list files: ".ad" files with a keyword section
// "[AdsWords]" and a size section "[AdsSizes]", and plain keyword lists
// (".ctl", "adblock.ctl"). Used by the sheet's pages and the tests.
#pragma once

#include <cstdio>

#include <windows.h>

#include "string_list_ex.h"

// Appends to keywords and sizes the entries of a list file that they lack,
// keywords and sizes each in ascending order; the number appended. A line
// keeps at most 253 bytes: the rest of a longer one is dropped.
int import_ads_list(std::FILE* file, string_list_ex& keywords, unsigned_list& sizes);

// Writes both sections with CR LF line breaks; 0, or the step that failed:
// 2 the keyword header, 3 a keyword, 4 the size header, 5 a size; the
// failed write's own error is then the last error. written counts the
// keywords and sizes written.
int export_ads_list(HANDLE file, const string_list_ex& keywords, const unsigned_list& sizes,
                    int* written);

// Replaces keywords by the lines of a plain keyword list, each of at most
// 99 bytes: the rest of a longer line is dropped.
void import_keyword_list(std::FILE* file, string_list_ex& keywords);
