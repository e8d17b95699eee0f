// The order of the sorted value dialogs: texts without regard to case,
// optionally in file-name order (the name after the last backslash first,
// then the folder before it), and the map that collects them.
#pragma once

#include "base/string.h"
#include "base/tree.h"

// Sets the order _icmp_ex_string uses on this thread.
void set_icmp_ex_file_name_order(bool on);
bool icmp_ex_file_name_order();

// 0 when either text is missing or empty; otherwise the case-insensitive
// comparison, in file-name order when that is set.
int _icmp_ex_string(const _string& a, const _string& b);
// The same over plain texts, in the order given.
int icmp_ex_texts(const char* a, const char* b, bool file_name_order);

// The tree walks a comparator's usual sign from its largest key: this map
// is given the reversed sign, so that its walk runs in ascending order.
int icmp_ex_descending(const _string& a, const _string& b);
using sorted_text_map = _list_map_t<long, _string, icmp_ex_descending>;

// Inserts a text (an empty one never: it would equal every key); an equal
// key takes the new spelling.
void insert_sorted_text(sorted_text_map& map, const char* text);
