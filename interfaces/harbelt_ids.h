// The product's identifiers: interfaces, COM classes, plug-ins, command sets
// and host services, the same values in every module that uses them.
#pragma once

#include <windows.h>

// The plug-in command set shared by the host and every plug-in.
inline constexpr GUID plugin_command_set = {0x6d1c0a70, 0x3b5e, 0x4f0a, {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};

// The engine's interfaces: harbelt_data2 answers both data identifiers;
// its plug-in face answers the second, and create_harbelt_data hands out
// the second.
inline constexpr IID IID_harbelt_data = {0x6d1c0a41, 0x3b5e, 0x4f0a, {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};
inline constexpr IID IID_harbelt_data2 = {0x6d1c0a42, 0x3b5e, 0x4f0a, {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};
// Record sets: open_query hands them out under the first identifier, the
// log-access server asks for the second.
inline constexpr IID IID_harbelt_log = {0x6d1c0a51, 0x3b5e, 0x4f0a, {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};
inline constexpr IID IID_harbelt_log2 = {0x6d1c0a52, 0x3b5e, 0x4f0a, {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};

// The engine's COM classes.
inline constexpr CLSID CLSID_harbelt_database = {0x6d1c0a61, 0x3b5e, 0x4f0a,
                                                 {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};  // "Harbelt.Database"
inline constexpr CLSID CLSID_harbelt_query = {0x6d1c0a62, 0x3b5e, 0x4f0a,
                                              {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};  // "Harbelt.Query"

// The engine's plug-in identifier; it also names the engine's own command
// set and its notifications to the host (engine_commands.h).
inline constexpr GUID engine_plugin_id = {0x3f9d2c10, 0x8a4e, 0x4b7a, {0xb1, 0x52, 0x6e, 0x0c, 0x91, 0x3d, 0x27, 0x58}};
// The alert the engine's cleaner shows while it runs; also its
// "EventReportFrom" key.
inline constexpr GUID cleaner_alert_id = {0x3f9d2c11, 0x8a4e, 0x4b7a, {0xb1, 0x52, 0x6e, 0x0c, 0x91, 0x3d, 0x27, 0x58}};

// The attachment quarantine plug-in (attachguard.hfp).
inline constexpr GUID attachguard_plugin_id = {0x7a3e5c10, 0x2d4b, 0x4e61, {0x8f, 0x07, 0x3c, 0x95, 0x1a, 0x6e, 0x42, 0xd8}};
// The source of attachguard's reports, as the host's "EventReportFrom"
// section and the report record name it.
inline constexpr GUID attachguard_report_source_id = {0x7a3e5c11, 0x2d4b, 0x4e61,
                                                      {0x8f, 0x07, 0x3c, 0x95, 0x1a, 0x6e, 0x42, 0xd8}};
// The active-content plug-in (contentguard.hfp).
inline constexpr GUID contentguard_plugin_id = {0x7a3e5c20, 0x2d4b, 0x4e61, {0x8f, 0x07, 0x3c, 0x95, 0x1a, 0x6e, 0x42, 0xd8}};

// The host's notification service and its interface (harbelt_core.h).
inline constexpr GUID notification_service_id = {0x6c1e2a40, 0x3b7d, 0x4f15,
                                                 {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};
inline constexpr GUID notification_interface_id = {0x6c1e2a41, 0x3b7d, 0x4f15,
                                                   {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};

// The process identifiers under which the host logs the traffic of the
// system and of NetBIOS; the log viewer shows them by name without asking
// the "process" table (lookup_tables.h).
inline constexpr GUID netbios_process_id = {0x2b7e4f90, 0x61d3, 0x4c28, {0xa5, 0x0e, 0x93, 0x1f, 0x6c, 0x44, 0xd2, 0x01}};
inline constexpr GUID system_process_id = {0x2b7e4f91, 0x61d3, 0x4c28, {0xa5, 0x0e, 0x93, 0x1f, 0x6c, 0x44, 0xd2, 0x01}};

// The log viewer plug-in (hb_log): its plug-in identifier and its COM
// classes, the snap-in data ("Harbelt.LogSnapIn"), the snap-in's about
// object ("Harbelt.LogSnapInAbout") and the view control
// ("Harbelt.SnapInAXCtrl").
inline constexpr GUID hb_log_plugin_id = {0x5a3e7b20, 0x4c19, 0x4d6e, {0x8f, 0x31, 0x2a, 0x90, 0x6b, 0x1d, 0xc4, 0x72}};
inline constexpr CLSID CLSID_log_snapin = {0x5a3e7b21, 0x4c19, 0x4d6e,
                                           {0x8f, 0x31, 0x2a, 0x90, 0x6b, 0x1d, 0xc4, 0x72}};
inline constexpr CLSID CLSID_log_snapin_about = {0x5a3e7b22, 0x4c19, 0x4d6e,
                                                 {0x8f, 0x31, 0x2a, 0x90, 0x6b, 0x1d, 0xc4, 0x72}};
inline constexpr CLSID CLSID_snapin_ax_ctrl = {0x5a3e7b23, 0x4c19, 0x4d6e,
                                               {0x8f, 0x31, 0x2a, 0x90, 0x6b, 0x1d, 0xc4, 0x72}};
