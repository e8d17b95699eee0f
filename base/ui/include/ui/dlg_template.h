// Walking the control items of a dialog template (DLGTEMPLATE or
// DLGTEMPLATEEX) in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

// True for the extended form (second 16-bit word 0xFFFF).
bool dlgtemplate_is_extended(const void* dialog_template);
// Number of control items.
int dlgtemplate_item_count(const void* dialog_template, bool extended);
// Address of the first control item.
const BYTE* dlgtemplate_first_item(const void* dialog_template, bool extended);
// Address of the item after this one.
const BYTE* dlgtemplate_next_item(const BYTE* item, bool extended);

// What the system's code reads of one item.
struct dlgtemplate_item {
  DWORD style = 0;
  int id = 0;                 // 16 bits in DLGTEMPLATE (0xFFFF for none), 32 in DLGTEMPLATEEX
  WORD class_ordinal = 0;     // 0 when the class is a name
  WORD title_ordinal = 0;     // 0 when the title is a text
  bool title_is_ordinal = false;
};
dlgtemplate_item dlgtemplate_read_item(const BYTE* item, bool extended);
