// The layout of the firewall host's binary configuration file
// ("machine.conf"): the update engine's configuration store reads and
// writes it, and the host's stand-in writes it. Header-only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace machine_conf {

constexpr uint32_t magic = 0xAB00C0FFu;
// The version every writer produces.
constexpr uint32_t current_version = 3;
// Magic, version and data length.
constexpr size_t header_size = 12;
// Longest name text in the name table, its NUL included.
constexpr uint32_t max_name_length = 1024;

// One-byte tags, versions 2 and later.
constexpr uint8_t tag_empty = '0';
constexpr uint8_t tag_length1 = '1';
constexpr uint8_t tag_length2 = '2';
constexpr uint8_t tag_length4 = '4';
constexpr uint8_t tag_width = '*';
constexpr uint8_t tag_section = '<';
constexpr uint8_t tag_section_end = ']';
constexpr uint8_t tag_list = '[';
constexpr uint8_t tag_list_end = '>';

// Four-byte tags of versions 0 and 1.
constexpr uint32_t old_tag_value = 0x10011002u;
constexpr uint32_t old_tag_section = 0x10011003u;
constexpr uint32_t old_tag_list = 0x10021002u;
constexpr uint32_t old_tag_list_end = 0x11002u;
constexpr uint32_t old_tag_section_end = 0x21002u;

// From version 3 on, byte i of the data block is stored combined by
// exclusive or with byte i % 16 of this table. It hides nothing: it only
// keeps the values from reading as plain text.
constexpr uint8_t data_table[16] = {0x5A, 0xC3, 0x17, 0x8E, 0x21, 0xF4, 0x6B, 0x90,
                                    0x3D, 0xA7, 0x4C, 0x05, 0xB9, 0x62, 0xE8, 0x1F};

inline void combine_data(uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) bytes[i] ^= data_table[i % 16];
}

// The size class of a length: how many bytes its length field takes.
inline uint8_t size_class(uint32_t length) {
  if (length == 0) return 0;
  if (length < 256) return 1;
  if (length < 65536) return 2;
  return 4;
}

}  // namespace machine_conf
