// The host's library hb_cmn ("hb_cmn.dll") as hb_log and the plug-ins call
// it: tokenizers that turn port and protocol numbers into names and parse
// port lists, the ICMP tokenizer, range lists, and the address, port,
// protocol and column dialogs. Objects cross the module boundary as these
// tables; each is freed through its own release, never by the caller.
// Positions in the comments count from 1, as the callers count them.
#pragma once

#include <cstdint>

#include <windows.h>

#include "interfaces/cloneable_list.h"
#include "interfaces/cols_description.h"
#include "interfaces/reference_counter.h"
#include "interfaces/serializable_object.h"

inline constexpr char hb_cmn_module_name[] = "hb_cmn.dll";

// Kinds of create_tokenizer.
namespace tokenizer_kind {
constexpr int tcp_ports = 1;
constexpr int udp_ports = 2;
constexpr int ip_protocols = 3;
}  // namespace tokenizer_kind

// One range of a range list: the first port in the low 16 bits, the last in
// the high 16 bits.
constexpr uint32_t make_port_range(uint32_t first, uint32_t last) {
  return (first & 0xFFFF) | (last << 16);
}
constexpr uint32_t port_range_first(uint32_t range) {
  return range & 0xFFFF;
}
constexpr uint32_t port_range_last(uint32_t range) {
  return range >> 16;
}

// A list of port ranges from a parse or from the port dialog.
class cmn_range_list {
 public:
  virtual int32_t add_ref() = 0;  // 1
  virtual int32_t release() = 0;  // 2
  // The ranges, valid until the last release.
  int32_t count = 0;
  const uint32_t* ranges = nullptr;

 protected:
  ~cmn_range_list() = default;
};

// An entry of a tokenizer's walk; null after the last.
using cmn_token_entry = const void*;

// A tokenizer of TCP ports, UDP ports or IP protocols.
class cmn_tokenizer {
 public:
  virtual int32_t add_ref() = 0;                            // 1
  virtual int32_t release() = 0;                            // 2
  virtual cmn_token_entry first() = 0;                      // 3: null when empty
  virtual cmn_token_entry next(cmn_token_entry entry) = 0;  // 4: null after the last
  // 5: the first entry's name for the number, else the number in decimal,
  // always terminated within size; the length written.
  virtual int32_t name(uint32_t number, char* buffer, int32_t size) = 0;
  virtual int32_t find(const char* name) = 0;          // 6: the number of a name (any case), -1
  virtual int32_t kind() = 0;                          // 7: the tokenizer_kind
  virtual uint32_t number(cmn_token_entry entry) = 0;  // 8
  // 9: the ranges a list such as "80, 8080-8090, smtp" names (numbers 1 to
  // 65535, names in any case, "a-b" with a <= b, blanks ignored); false and
  // no list for an invalid or empty text. The two last arguments are 0.
  virtual bool parse(cmn_range_list** out, const char* text, int32_t reserved1,
                     int32_t reserved2) = 0;

 protected:
  ~cmn_tokenizer() = default;
};

// The ICMP tokenizer: names of ICMP types.
class cmn_icmp_tokenizer {
 public:
  // 1: "%s/%d" with the type's name and the code, else "Type %d/%d", always
  // terminated within size; the length written.
  virtual int32_t name(char* text, int32_t size, int32_t type, int32_t code) = 0;
  virtual int32_t add_ref() = 0;  // 2
  virtual int32_t type_name(int32_t type, char* text,
                            int32_t size) = 0;      // 3: the name alone, 0 when none
  virtual int32_t find_type(const char* name) = 0;  // 4: the type of a name (any case), -1
  virtual int32_t release() = 0;                    // 5

 protected:
  ~cmn_icmp_tokenizer() = default;
};

// What every dialog offers; slots 5 and 6 follow in each kind.
class cmn_dialog {
 public:
  virtual int32_t add_ref() = 0;                  // 1
  virtual int32_t release() = 0;                  // 2
  virtual bool run(HWND parent) = 0;              // 3: modal; true on OK
  virtual void set_title(const char* title) = 0;  // 4

 protected:
  ~cmn_dialog() = default;
};

// Address ranges: the caller's address list passes as a serializable
// object (items "Addr" with the values "Addr", "Mask", "ShowMask", "DNS").
class cmn_address_dialog : public cmn_dialog {
 public:
  virtual void set_input(serializable_object* list) = 0;  // 5
  virtual serializable_object* result() = 0;              // 6: the caller's list, loaded on OK
};

// Port ranges, shown and parsed with the caller's tokenizer.
class cmn_port_dialog : public cmn_dialog {
 public:
  virtual void set_input(cmn_range_list* ranges,
                         cmn_tokenizer* tokenizer) = 0;  // 5: ranges may be null
  virtual cmn_range_list* result() = 0;                  // 6: the dialog's own, valid until release
};

// IP protocol numbers.
class cmn_protocol_dialog : public cmn_dialog {
 public:
  // 5: a _cloneable_list_t<uint16_t>, retained until release.
  virtual void set_input(reference_counter_impl* protocols) = 0;
  virtual _cloneable_list_t<uint16_t>* result() = 0;  // 6: the dialog's own, valid until release
};

// Order and visibility of a grid's columns.
class cmn_column_dialog : public cmn_dialog {
 public:
  // 5: kept, and read only when the dialog runs.
  virtual void set_input(IColsDescription* columns) = 0;
  virtual IColsDescription* result() = 0;  // 6: the same list, reordered on OK
};

// The exports, by name.
using create_tokenizer_fn = cmn_tokenizer* (*)(int kind, int flag);
using create_tokenizer_icmp_fn = cmn_icmp_tokenizer* (*)();
using create_address_dlg_fn = cmn_address_dialog* (*)();
using create_port_dlg_fn = cmn_port_dialog* (*)();
using create_proto_dlg_fn = cmn_protocol_dialog* (*)();
using create_column_dlg_fn = cmn_column_dialog* (*)(int reserved);
