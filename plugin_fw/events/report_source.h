// The title under which a plug-in's reports appear: the host reads it from
// its settings file "harbelt.ini" beside the host program, section
// "EventReportFrom", keyed by the report source's identifier.
#pragma once

#include <windows.h>

// Writes the title for the source; false when the host program's folder,
// the identifier's text or the title is missing.
bool name_report_source(const GUID& source, const char* title);
