// The host's configuration file "machine.conf" beside its engine library:
// the section "Corporate" that the update engine reads. Used by harbelt's
// main and its tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct corporate_settings {
  uint8_t version = 0;                  // CorporateVersion: non-zero, a managed installation
  uint8_t address[4] = {127, 0, 0, 1};  // AUSAddr, in network byte order
  uint16_t port = 802;                  // AUSPort
};

// "VERSION,ADDRESS,PORT" (1,10.0.0.5,8802); false with the reason.
bool parse_corporate(const char* text, corporate_settings& out, std::string& error);
// The whole file, version 3: the root holds the section "Corporate" with
// its three values.
std::vector<uint8_t> machine_conf_bytes(const corporate_settings& corporate);
// Writes the file through a temporary one renamed over it.
bool write_machine_conf(const std::string& path, const corporate_settings& corporate);
