#include "engine_messages.h"

const GUID engine_plugin_id = {0x3f9d2c10, 0x8a4e, 0x4b7a, {0xb1, 0x52, 0x6e, 0x0c, 0x91, 0x3d, 0x27, 0x58}};
const GUID cleaner_alert_id = {0x3f9d2c11, 0x8a4e, 0x4b7a, {0xb1, 0x52, 0x6e, 0x0c, 0x91, 0x3d, 0x27, 0x58}};

engine_host_messages& host_messages() {
  static engine_host_messages messages;
  return messages;
}

namespace channel_names {
const char* const instance_mutex = "5B1E7C20-94D3-4A6F-8E21-C07A3D5F1B90";
const char* const listener_number = "5B1E7C21-94D3-4A6F-8E21-C07A3D5F1B90";
const char* const request_number = "5B1E7C22-94D3-4A6F-8E21-C07A3D5F1B90";
const char* const registration = "5B1E7C23-94D3-4A6F-8E21-C07A3D5F1B90";
const char* const request = "5B1E7C24-94D3-4A6F-8E21-C07A3D5F1B90";
const char* const change = "5B1E7C25-94D3-4A6F-8E21-C07A3D5F1B90";
const char* const reply = "5B1E7C26-94D3-4A6F-8E21-C07A3D5F1B90";
}  // namespace channel_names

namespace published_names {
const char* const open_logs = "5B1E7C30-94D3-4A6F-8E21-C07A3D5F1B90";
const char* const close_logs = "5B1E7C31-94D3-4A6F-8E21-C07A3D5F1B90";
const char* const open_logs_viewer = "5B1E7C32-94D3-4A6F-8E21-C07A3D5F1B90";
const char* const close_logs_viewer = "5B1E7C33-94D3-4A6F-8E21-C07A3D5F1B90";
}  // namespace published_names
