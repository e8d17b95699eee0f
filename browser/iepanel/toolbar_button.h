// The browser toolbar button that shows and hides the bar. Used by the
// registration.
#pragma once

class log_context;

// The button's key under HKLM "SOFTWARE\Microsoft\Internet
// Explorer\Extensions": set writes its values (texts and the module's icon
// 121), clear deletes it. False with the failing step traced as the reason.
bool RegisterExtension(bool set, const char* button_text, const char* menu_text,
                       const char* module_path, log_context& trace);
