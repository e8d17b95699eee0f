// The corporate update protocol, as both ends see it: the update engine's
// client (update_client) and the update-server stand-in (updserver) that
// serves it. Header-only.
//
// A TCP connection: the server greets first (greeting below); each call is
// the session token, the call header and the payload; each reply is the
// token echoed, a u32 status (0 success), a u32 reply length and that many
// bytes. All numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corporate_update {

// The three constants of the protocol: the first bytes of the server's
// greeting, bytes 4 to 19 of every payload the client sends (echoed in
// every download reply), and bytes 0 to 15 of every call header.
constexpr uint8_t server_identity[16] = {0x3C, 0x9A, 0x51, 0xE2, 0x07, 0x6D, 0x4B, 0xF8,
                                         0xA1, 0x2E, 0x93, 0x5C, 0xD4, 0x18, 0x67, 0xB0};
constexpr uint8_t client_kind[16] = {0x8E, 0x24, 0x7B, 0x01, 0xC5, 0x39, 0x4F, 0xA6,
                                     0x92, 0x5D, 0x1A, 0xE7, 0x30, 0xBC, 0x46, 0x0D};
constexpr uint8_t update_service[16] = {0x61, 0xF3, 0x0C, 0x98, 0x2B, 0xD7, 0x45, 0x1E,
                                        0xB4, 0x7A, 0x86, 0x03, 0xE9, 0x5F, 0x22, 0xCD};

constexpr size_t token_length = 16;
constexpr uint32_t call_version = 1;
// A payload must be shorter than this.
constexpr uint32_t max_payload = 0x100000;

// The greeting: identity, session token, u16 status (1 accepted).
namespace greeting {
constexpr size_t identity = 0;
constexpr size_t token = 16;
constexpr size_t status = 32;
constexpr size_t size = 34;
constexpr uint16_t accepted = 1;
}  // namespace greeting

// The call header after the token.
namespace call_header {
constexpr size_t service = 0;
constexpr size_t version = 16;
constexpr size_t method = 20;
constexpr size_t payload_length = 24;
constexpr size_t size = 28;
}  // namespace call_header

// The reply after the echoed token: status and length.
constexpr size_t reply_head_size = 8;

// Methods of the update service.
constexpr uint32_t method_open = 776;
constexpr uint32_t method_download = 777;
constexpr uint32_t method_close = 778;
constexpr uint32_t method_start_session = 779;

// The payload of open and close: u32 36, client kind, connection id.
namespace session_payload {
constexpr size_t length = 0;
constexpr size_t kind = 4;
constexpr size_t connection = 20;
constexpr size_t size = 36;
}  // namespace session_payload

// The start-session payload: as above, then the computer.
namespace start_payload {
constexpr size_t length = 0;
constexpr size_t kind = 4;
constexpr size_t connection = 20;
constexpr size_t computer_name = 36;  // zero-filled, at most 254 characters
constexpr size_t computer_name_size = 259;
constexpr size_t address = 295;      // the four numbers in dotted order
constexpr size_t system_text = 299;  // zero-filled, at most 139 characters
constexpr size_t system_text_size = 140;
constexpr size_t size = 439;
static_assert(system_text + system_text_size == size);
static_assert(computer_name + computer_name_size == address);
}  // namespace start_payload

// The download payload: one chunk of a file from a position.
namespace download_payload {
constexpr size_t length = 0;
constexpr size_t kind = 4;
constexpr size_t connection = 20;
constexpr size_t file_name = 36;  // zero-filled, at most 255 characters
constexpr size_t file_name_size = 256;
constexpr size_t position = 292;
constexpr size_t chunk_size = 296;
constexpr size_t size = 300;
constexpr uint32_t chunk = 10240;
static_assert(file_name + file_name_size == position);
}  // namespace download_payload

// The download reply: a 48-byte head, then the chunk; the reply length is
// the chunk length + 48.
namespace download_reply {
constexpr size_t kind = 4;
constexpr size_t next_position = 36;
constexpr size_t chunk_length = 40;
constexpr size_t head_size = 48;
}  // namespace download_reply

inline void put_u16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

inline void put_u32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint16_t get_u16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

inline uint32_t get_u32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

}  // namespace corporate_update
