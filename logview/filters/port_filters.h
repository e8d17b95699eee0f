// The filters of port and protocol columns. A port list only means
// something for TCP or UDP: the port filter asks the protocol filter of
// the same view, through their site, which is chosen, and suspends itself
// while neither is. Both name numbers with hb_cmn's tokenizers and edit
// them in hb_cmn's dialogs.
#pragma once

#include <cstdint>

#include "filters/base_filter.h"
#include "interfaces/hb_cmn.h"

namespace ip_protocol {
constexpr int icmp = 1;
constexpr int tcp = 6;
constexpr int udp = 17;
}  // namespace ip_protocol

class port_filter : public base_filter {
 public:
  // A port text longer than this is not a port list.
  static constexpr size_t max_ports_text = 4095;

  explicit port_filter(filter_field_info* field);
  ~port_filter() override;

  const char* get_type_name() override { return "Port Filter"; }
  bool has_values() override;
  bool edit(HWND parent, int line) override;
  // 102: suspends the filter while neither TCP nor UDP is chosen, and
  // switches a suspended one off when one is.
  int notify(int code, intptr_t a, intptr_t b) override;
  _string get_value_text() override;
  bool load_values(const property_bag& bag) override;
  bool save_values(property_bag& bag) override;
  _string build_sql() override;

  // The protocol the site's protocol filter chooses; -1 for none.
  int protocol();

  _string ports;

 private:
  cmn_tokenizer* tcp_tokenizer = nullptr;
  cmn_tokenizer* udp_tokenizer = nullptr;
};

class protocol_filter : public base_filter {
 public:
  explicit protocol_filter(filter_field_info* field);
  ~protocol_filter() override;

  const char* get_type_name() override { return "Protocol Filter"; }
  bool has_values() override { return protocols->count > 0; }
  bool edit(HWND parent, int line) override;
  // 101: the first of TCP or UDP chosen while the filter is on; else -1.
  int notify(int code, intptr_t a, intptr_t b) override;
  _string get_value_text() override;
  bool load_values(const property_bag& bag) override;
  bool save_values(property_bag& bag) override;
  _string build_sql() override;

  // Flags of older saved filters, turned into numbers on loading.
  bool tcp = false, udp = false, icmp = false, other = false;
  // Handed to hb_cmn's dialog by its counted base; released with the filter.
  _cloneable_list_t<uint16_t>* protocols;

 private:
  cmn_tokenizer* tokenizer = nullptr;
};
