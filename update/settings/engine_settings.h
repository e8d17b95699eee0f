// The engine's process-wide settings, read by every step of an update; the
// settings loader fills them at the start of each run from "update.ini",
// the registry and the firewall host's configuration.
#pragma once

#include <cstdint>
#include <string>

class CWinApp;

// Download protocols, as "Protocol" names them.
enum download_protocol { protocol_ftp = 0, protocol_http = 1, protocol_https = 2 };

struct engine_settings {
  // The settings file the application's profile functions read and write.
  std::string settings_path;

  // "log": every error-list entry is also traced into "qupdate.log".
  bool write_log = true;
  bool time_in_filename = false;

  // "Download".
  std::string server;
  std::string user_name = "ftp";
  std::string password;
  // The download folder, ending with a separator; descriptions are read
  // from it.
  std::string download_dir;
  // Where /makeinfo writes the description.
  std::string target_dir;
  std::string server_dir = "/update";
  int port = 80;
  int retry_count = 5;
  int protocol = protocol_http;
  // "ReceiveTimeout" (seconds, read only): a server that trickles its
  // answer is given up after it as one that is silent.
  uint32_t receive_timeout_ms = 60 * 1000;

  // "UpdateCounter".
  int counter = 0;
  int backup_max_count = 5;

  // "General": the stable channel.
  bool stable = true;

  // "Proxy".
  bool auto_proxy = true;
  int proxy_port = 8080;
  bool use_proxy = false;
  bool proxy_authorization = false;
  std::string proxy_user;
  std::string proxy_password;
  std::string proxy_server;

  // "View".
  int wizard_spacing = 11;

  // "Scripts": the bounds of the install scripts, which come from the
  // update server. One script run's wall time, one Delay, and the memory
  // the script engine's values hold together.
  uint32_t script_time_limit_ms = 10 * 60 * 1000;
  uint32_t script_delay_limit_ms = 5 * 60 * 1000;
  uint32_t script_memory_limit = 256u << 20;

  // The host configuration's "Corporate" section.
  bool corporate_version = false;
  // In network byte order.
  uint8_t aus_addr[4] = {127, 0, 0, 1};
  uint16_t aus_port = 802;
};

// The one settings record of this module.
engine_settings& settings();

// The host name of the maker's update server, the default "Server".
extern const char* const kDefaultUpdateServer;

// Fills the settings for a run in mode (3: /makeinfo) through the
// application's profile functions, which it points at "update.ini".
void load_settings(CWinApp& application, int mode);
