// Where keyword lists can be downloaded: the address kept in "hb_links.ini"
// beside the host program, in the user interface's language where one is
// set, handed to the host to open. The Export/Import page's link uses it.
#pragma once

#include <string>

class harbelt_core;

// The address, written back so that the file always holds it.
std::string ads_import_list_address();
// Hands an http or https address to the host (query 20); false otherwise.
bool open_ads_import_list(harbelt_core* host);
