// The banner blocker's rules as the host's rule service takes them, and the
// replacement image the host shows for a blocked picture. Used by ads_view
// and the tests.
#pragma once

#include <string>

#include "ads_settings.h"
#include "interfaces/host_services.h"

namespace ads_rule {
constexpr uint32_t ad_objects = 0x2000000;
constexpr uint32_t trusted_server = 0x80000;
constexpr int replacement_code = 17;
}  // namespace ads_rule

// Pushes the settings: sizes and keywords (under EnableBlock), the "*"
// record, the replacement and the trusted servers. 0 without a service.
int apply_ads_rules(const ads_settings& settings, engine_service* service);
// Withdraws them (10, 7, 17, then 9 with both mask bits); 1.
int clear_ads_rules(engine_service* service);

// The 49 bytes of the transparent replacement picture.
const unsigned char* replacement_image(size_t* size);
// "<Windows folder>\transp.gif" in the form sent after "file://".
std::string replacement_image_path();
// Creates the file anew with the picture; failures are traced to "netstat.log".
bool write_replacement_image(const std::string& path);
