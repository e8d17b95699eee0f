// The product's identifiers of the engine's interfaces and COM classes, the
// same in every module that uses them.
#pragma once

#include <windows.h>

// harbelt_data2 answers both data identifiers; the plug-in face answers the
// second, and create_harbelt_data hands out the second.
extern const IID IID_harbelt_data;
extern const IID IID_harbelt_data2;
// Record sets: open_query hands them out under the first identifier, the
// log-access server asks for the second.
extern const IID IID_harbelt_log;
extern const IID IID_harbelt_log2;

extern const CLSID CLSID_harbelt_database;  // "Harbelt.Database"
extern const CLSID CLSID_harbelt_query;     // "Harbelt.Query"
