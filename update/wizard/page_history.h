// The wizard's page history behind the Back button: one stack of page ids
// for the process. A page pushes its own id when the user leaves it
// forwards; Back pops the top one.
#pragma once

#include <cstdint>

void history_push(uint32_t page_id);
bool history_empty();
// The top id, removed; 0 when the history is empty.
uint32_t history_pop();
// Forgets every entry (a new wizard of the same process starts afresh).
void history_clear();
