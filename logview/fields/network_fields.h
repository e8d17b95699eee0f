// The network fields: addresses (raw or resolved to host names), ports (as
// numbers or service names), IP protocols, the direction and state of a
// connection, and the firewall's reason.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include <windows.h>

#include "base/compare.h"
#include "base/string.h"
#include "fields/custom_field_info.h"
#include "fields/icon_index_map.h"
#include "interfaces/hb_cmn.h"

// A tokenizer's names by number, as its walk finds them (the first entry of
// a number), read in one walk on first use: a grid asks for a name per
// cell, and a walk per cell costs the length of the list.
class token_names {
 public:
  // The name for number; null when the tokenizer has none or is missing.
  const char* find(cmn_tokenizer* tokenizer, uint32_t number);

 private:
  bool read = false;
  std::unordered_map<uint32_t, std::string> names;
};

// Four bytes, the first number of the dotted form first; never offered for
// the selection filters.
class addr_raw_field : public custom_field_info {
 public:
  addr_raw_field() { selection_filter = false; }
  bool format_value(field_value_request* request) override;
};

// An address as its host name ("ResolveIP") or dotted.
class ip_address_field : public custom_field_info {
 public:
  void load_options() override;
  bool format_value(field_value_request* request) override;

 protected:
  bool resolve_ip = false;
};

// A port as the service name of its row's protocol ("ShowPortAliase") or as
// its number.
class port_field : public custom_field_info {
 public:
  ~port_field() override;
  void load_options() override;
  bool format_value(field_value_request* request) override;

 protected:
  // The service name of the row's protocol into the request; false when
  // there is none.
  bool alias_of(field_value_request* request, uint32_t port, bool* failed);
  void find_protocol_column();

  bool show_port_alias = false;
  cmn_tokenizer* tcp_tokenizer = nullptr;
  cmn_tokenizer* udp_tokenizer = nullptr;
  cmn_icmp_tokenizer* icmp_tokenizer = nullptr;
  int32_t protocol_column = -1;
  bool protocol_column_searched = false;
  token_names tcp_names;
  token_names udp_names;
};

// An IP protocol: ICMP, TCP and UDP by name, others as the protocol
// tokenizer names them or "Protocol (%d)".
class protocol_field : public custom_field_info {
 public:
  ~protocol_field() override;
  void load_options() override;
  bool format_value(field_value_request* request) override;

 protected:
  _string other_protocol_format;
  cmn_tokenizer* protocol_tokenizer = nullptr;
  token_names protocol_names;
};

// A connection's direction word ("IN ", "OUT ", ... with "REFUSED " and
// "CLOSING ") and icon.
class direction_field : public custom_field_info {
 public:
  ~direction_field() override;
  void load_options() override;
  bool format_value(field_value_request* request) override;
  virtual const char* text_option_key() { return "ShowDirectionText"; }
  virtual const char* icon_option_key() { return "ShowIconForDirection"; }

 protected:
  // Loads the three icons and reads the two options.
  void load_icons_and_options(int first_id);

  HICON first_icon = nullptr;
  HICON second_icon = nullptr;
  HICON third_icon = nullptr;
  icon_index_map<uint32_t, cmp_unsigned> icon_indexes;
};

// A connection's state: the direction's words with its own icons and keys.
class state_field : public direction_field {
 public:
  void load_options() override;
  const char* text_option_key() override { return "ShowStateText"; }
  const char* icon_option_key() override { return "ShowIconForState"; }
};

// The firewall's reason code as its text.
class reason_field : public custom_field_info {
 public:
  bool format_value(field_value_request* request) override;
};
