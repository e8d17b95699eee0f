// The merge of the log presets that ship in "presets.ini" into the log
// viewer's settings file "hb_log.ini". Used by the engine when its host
// registers and by the log grid's "Reset Filters".
#pragma once

#include <string>

// folder (ending in a separator) holds "hb_log.ini", "presets.ini" and the
// language files "presets.<code>". Both files get their [PresetsVer] stamp;
// each section of "presets.ini" is copied with its values expanded by the
// language file, its "_parent" key turned into an entry of the parent's
// "Childs" list, and a "_NoCopyIfExist" section left alone when
// "hb_log.ini" has it already and the presets are not newer.
void merge_log_presets(const std::string& folder);
