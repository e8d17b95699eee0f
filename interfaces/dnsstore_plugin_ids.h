// The identifiers of the DNS cache plug-in (dnsstore.hfp): the plug-in's
// own and the source of its reports, as the host's "EventReportFrom"
// section and the report record name it. Used by the plug-in and the
// tests that drive it through the host.
#pragma once

#include <windows.h>

inline constexpr GUID dnsstore_plugin_id = {0x7a3e5c40, 0x2d4b, 0x4e61, {0x8f, 0x07, 0x3c, 0x95, 0x1a, 0x6e, 0x42, 0xd8}};
inline constexpr GUID dnsstore_report_source_id = {0x7a3e5c41, 0x2d4b, 0x4e61,
                                                   {0x8f, 0x07, 0x3c, 0x95, 0x1a, 0x6e, 0x42, 0xd8}};
