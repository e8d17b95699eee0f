// IP Helper ("iphlpapi.dll") as the system calls it: the list of network
// adapters with their IPv4 addresses, and the machine's network parameters
// (GetNetworkParams: host name, DNS domain and servers from the resolver's
// settings, "resolv.conf" in the machine root when it holds one, else the
// host's "/etc/resolv.conf": the "domain" line, else the first name of the
// "search" line; the "nameserver" lines). The list comes from the host's IPv4
// interfaces (the loopback last) or, when the machine root holds one, from
// the file "adapters.lst" there, which tests write: one adapter a line,
//   name|description|address bytes (hex, "-" between)|ip/mask ip/mask ...|gateway
// with "#" comments; a file without adapters means a machine without any.
#pragma once

#include <ctime>

#include <windows.h>

typedef ULONG* PULONG;

#define MAX_ADAPTER_NAME_LENGTH 256
#define MAX_ADAPTER_DESCRIPTION_LENGTH 128
#define MAX_ADAPTER_ADDRESS_LENGTH 8

#define MIB_IF_TYPE_OTHER 1
#define MIB_IF_TYPE_ETHERNET 6
#define MIB_IF_TYPE_LOOPBACK 24

typedef struct {
  char String[4 * 4];
} IP_ADDRESS_STRING, *PIP_ADDRESS_STRING, IP_MASK_STRING, *PIP_MASK_STRING;

typedef struct _IP_ADDR_STRING {
  struct _IP_ADDR_STRING* Next;
  IP_ADDRESS_STRING IpAddress;
  IP_MASK_STRING IpMask;
  DWORD Context;
} IP_ADDR_STRING, *PIP_ADDR_STRING;

typedef struct _IP_ADAPTER_INFO {
  struct _IP_ADAPTER_INFO* Next;
  DWORD ComboIndex;
  char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
  char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
  UINT AddressLength;
  BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
  DWORD Index;
  UINT Type;
  UINT DhcpEnabled;
  PIP_ADDR_STRING CurrentIpAddress;
  IP_ADDR_STRING IpAddressList;
  IP_ADDR_STRING GatewayList;
  IP_ADDR_STRING DhcpServer;
  BOOL HaveWins;
  IP_ADDR_STRING PrimaryWinsServer;
  IP_ADDR_STRING SecondaryWinsServer;
  time_t LeaseObtained;
  time_t LeaseExpires;
} IP_ADAPTER_INFO, *PIP_ADAPTER_INFO;

// Fills pAdapterInfo with the chain of adapters, every pointer inside the
// caller's buffer. ERROR_BUFFER_OVERFLOW with *pOutBufLen set to the size
// needed when it is too small (or NULL); ERROR_NO_DATA without adapters;
// ERROR_INVALID_PARAMETER without pOutBufLen.
WINBASEAPI DWORD WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO pAdapterInfo, PULONG pOutBufLen);

#define MAX_HOSTNAME_LEN 128
#define MAX_DOMAIN_NAME_LEN 128
#define MAX_SCOPE_ID_LEN 256

#define BROADCAST_NODETYPE 1
#define HYBRID_NODETYPE 8

typedef struct {
  char HostName[MAX_HOSTNAME_LEN + 4];
  char DomainName[MAX_DOMAIN_NAME_LEN + 4];
  PIP_ADDR_STRING CurrentDnsServer;
  IP_ADDR_STRING DnsServerList;
  UINT NodeType;
  char ScopeId[MAX_SCOPE_ID_LEN + 4];
  UINT EnableRouting;
  UINT EnableProxy;
  UINT EnableDns;
} FIXED_INFO, *PFIXED_INFO;

// Fills pFixedInfo, the further DNS servers right after it in the caller's
// buffer. ERROR_BUFFER_OVERFLOW with *pOutBufLen set to the size needed
// when it is too small (or NULL); ERROR_INVALID_PARAMETER without
// pOutBufLen.
WINBASEAPI DWORD WINAPI GetNetworkParams(PFIXED_INFO pFixedInfo, PULONG pOutBufLen);
