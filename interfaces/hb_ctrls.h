// The rule-editing library hb_ctrls ("hb_ctrls.dll") as the firewall host
// and hb_log call it: the caller-filled blocks of its chooser exports, the
// port and protocol tokenizers, the ICMP tokenizer and the export names.
// Blocks keep their field order; pointers and handles are pointer-sized.
// A block's cbSize covers a field when it is at least the field's end.
// Objects cross the module boundary as these tables and are freed only by
// the matching Close export.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

inline constexpr char hb_ctrls_module_name[] = "hb_ctrls.dll";

// Results of the chooser exports.
namespace choose_result {
constexpr int ok = 1;
constexpr int cancelled = 2;
}  // namespace choose_result

struct ADDRESS_INFO;
class IColsDescription;

struct CHOOSE_ADDRESS {
  DWORD cbSize;
  ADDRESS_INFO** ppInitial;  // copied
  int nInitial;
  HWND hwndParent;
  const char* pszCaption;  // null: the template's
  void* reserved;
  ADDRESS_INFO** ppResult;  // on OK
  int nResult;              // on OK
  void* pDialog;            // kept until ChooseAddressClose
};

struct CHOOSE_PORT {
  DWORD cbSize;
  BYTE bUdp;  // bit 0: UDP ports, else TCP
  HWND hwndParent;
  const char* pszPorts;    // initial text, or null
  const char* pszCaption;  // null: the template's
  const char* pszResult;   // on OK: the text as the user left it
  void* pPage;             // kept until ChoosePortClose
};

struct CHOOSE_PORT2 {
  DWORD cbSize;
  HWND hwndParent;
  const char* pszTcpPorts;
  const char* pszUdpPorts;
  const char* pszTcpResult;  // on OK
  const char* pszUdpResult;  // on OK
  const char* pszCaption;
  void* pSheet;  // kept until ChoosePort2Close
};

struct CHOOSE_PROTOCOL {
  DWORD cbSize;
  HWND hwndParent;
  int16_t nProtocol;  // 6 TCP, 17 UDP, 0 IP, -3 unknown
  BYTE fFlags;        // bit 0: only TCP and UDP
};

struct CHOOSE_IP_PROTOCOLS {
  DWORD cbSize;  // covers pszCaption and fFlags, or they are not read
  HWND hwndParent;
  const int32_t* pInitial;  // checked at start (copied)
  int nInitial;
  const int32_t* pResult;  // after the dialog
  int nResult;
  void* pDialog;  // kept until ChooseIPProtocolsClose
  const char* pszCaption;
  DWORD fFlags;  // tokenizer flags: bit 0 also lists commented-out protocols
};

struct CHOOSE_DIRECTION {
  DWORD cbSize;
  HWND hwndParent;
  int bInbound;   // in: start state; out: 1 when "Inbound" is selected
  int bOutbound;  // out
};

struct CHOOSE_ICMP_TYPES {
  DWORD cbSize;
  BYTE abTypes[256];     // bit 0 inbound allowed, bit 1 outbound allowed
  BYTE abDefaults[256];  // what "&Default" restores
  BYTE fFlags;           // bit 0: no "&Default" button
  HWND hwndParent;
};

struct CHOOSE_COLUMNS {
  DWORD cbSize;  // covers fFlags, or it is not read
  HWND hwndParent;
  IColsDescription* pColumns;  // rewritten on OK
  BYTE fFlags;                 // bit 0: the three-list chooser
};

struct CHOOSE_ADVANCED {
  DWORD cbSize;
  HWND hwndParent;
};

// The size that covers a field of a block.
#define HB_CTRLS_COVERS(block, field) (offsetof(block, field) + sizeof(block::field))

// Tokenizer kinds of OpenTokenizer, and its flag.
namespace ctrls_tokenizer {
constexpr int tcp_ports = 1;
constexpr int udp_ports = 2;
constexpr int protocols = 3;
constexpr unsigned include_commented = 1;  // entries commented out with "#" too
}  // namespace ctrls_tokenizer

// Names of TCP ports, UDP ports or IP protocols from the list files beside
// hb_ctrls, and the parser of port lists ("80,110-120,smtp"). Texts it
// returns stay valid until the next parse or the Close export.
class ITokenizer {
 public:
  virtual const char* GetNameByNumber(
      unsigned number) = 0;                           // 0: low 16 bits compared; null when none
  virtual int GetCount() = 0;                         // 1
  virtual unsigned GetNumber(int index) = 0;          // 2: 0 out of range
  virtual const char* GetName(int index) = 0;         // 3: null out of range
  virtual const char* GetDescription(int index) = 0;  // 4: null out of range
  // 5: the ranges of a port list; false after telling the user what is
  // wrong. skipLast leaves the last token unexamined; allowEmpty accepts "".
  virtual bool ParsePorts(const char* text, bool skipLast, bool allowEmpty) = 0;
  virtual int GetRangeCount() = 0;               // 6
  virtual unsigned GetRangeLow(int index) = 0;   // 7: 0 out of range
  virtual unsigned GetRangeHigh(int index) = 0;  // 8: 0 out of range
  // 9: ParsePorts, then the position in text of the error (a character
  // index) when errorPos is not null.
  virtual bool ParsePortsEx(const char* text, bool skipLast, bool allowEmpty, int* errorPos) = 0;
  virtual const char* GetListFileName() = 0;  // 10
  virtual const char* GetSectionName() = 0;   // 11

 protected:
  ~ITokenizer() = default;
};

// Names of the twelve ICMP message types the firewall knows.
class ITokenizerICMP {
 public:
  // 0: "<name>/<code>", else "Type <type>/<code>"; always terminated within
  // size; nothing written for a size below 1.
  virtual void FormatType(char* buffer, int size, int type, int code) = 0;
  virtual int GetCount() = 0;  // 1: 12
  // 2: the row's name (when buffer and size are given) and type number
  // (when type is given); nothing for a row out of range.
  virtual void GetEntry(int row, char* buffer, int size, int* type) = 0;

 protected:
  ~ITokenizerICMP() = default;
};

// The exports, by name.
using choose_address_fn = int (*)(CHOOSE_ADDRESS*);
using choose_port_fn = int (*)(CHOOSE_PORT*);
using choose_port2_fn = int (*)(CHOOSE_PORT2*);
using choose_protocol_fn = int (*)(CHOOSE_PROTOCOL*);
using choose_ip_protocols_fn = int (*)(CHOOSE_IP_PROTOCOLS*);
using choose_direction_fn = int (*)(CHOOSE_DIRECTION*);
using choose_icmp_types_fn = int (*)(CHOOSE_ICMP_TYPES*);
using choose_columns_fn = int (*)(CHOOSE_COLUMNS*);
using choose_advanced_fn = int (*)(CHOOSE_ADVANCED*);
using open_tokenizer_fn = ITokenizer* (*)(int type, unsigned flags);
using close_tokenizer_fn = void (*)(ITokenizer*);
using open_icmp_tokenizer_fn = ITokenizerICMP* (*)();
using close_icmp_tokenizer_fn = void (*)(ITokenizerICMP*);
using subclass_hyperlink_button_fn = BOOL (*)(HWND button);
// SubclassRuleDescriptionCtrl: interfaces/rule_entry.h.

// One entry of the address chooser, allocated by hb_ctrls with its two
// texts; the records ChooseAddress returns live until ChooseAddressClose.
#pragma pack(push, 1)
struct ADDRESS_INFO {
  BYTE abAddress[4];   // first octet first
  BYTE abMask[4];      // an IP number: 255 typed, 0 wildcard; a network: its mask; a resolved name: all 255
  BYTE abAddress2[4];  // the address again, or 0 for a network
  BYTE bSubnet;        // 1 for a network
  char* pszText;       // the list's text
  char* pszDomain;     // the name that was resolved, or null
};
#pragma pack(pop)
