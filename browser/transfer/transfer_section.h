// Creating and opening the channel's section and its mutex. The server
// creates them with an access list that gives every account only what the
// channel needs; bars open them asking for no more than that.
#pragma once

#include "base/module.h"
#include "interfaces/browser_transfer.h"

// The access lists, in their string form: SYSTEM and the administrators
// hold full access, every account may lock and release the mutex and read
// and write the section.
inline constexpr const char* transfer_mutex_access = "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x100001;;;WD)";
inline constexpr const char* transfer_section_access = "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x6;;;WD)";

// The server's side: creates mutex and section when the mutex does not
// exist yet; in every other case opens the existing ones. The caller zeroes
// its state block afterwards.
bool create_transfer_section(shared_section& section, const char* name);

// A bar's side: the mutex to wait on and release, the section to read and
// write; stops at the first failure and keeps what it opened (a section
// without a view is never locked).
bool open_transfer_section(shared_section& section, const char* name);
