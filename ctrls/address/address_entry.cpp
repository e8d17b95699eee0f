// ADDRESS_INFO records of the address chooser and the network mask rules.
#include "address/address_entry.h"

#include <cstdio>
#include <cstring>

namespace {

// Builds, copies, compares and frees the address chooser's heap records, and checks network masks.
// The three public makers settle mask, second address, kind and display text, then hand them to
// make_entry, which duplicates the texts with new[]. Each record therefore owns its strings, and
// free_entry is the matching release. The mask rules touch no record.
char* copy_text(const char* text) {
  if (!text) return nullptr;
  const size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

std::string dotted(const octets& a) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
  return text;
}

ADDRESS_INFO* make_entry(const octets& address, const octets& mask, const octets& address2, BYTE subnet,
                         const std::string& text, const char* domain) {
  auto* entry = new ADDRESS_INFO{};
  std::memcpy(entry->abAddress, address.data(), 4);
  std::memcpy(entry->abMask, mask.data(), 4);
  std::memcpy(entry->abAddress2, address2.data(), 4);
  entry->bSubnet = subnet;
  entry->pszText = copy_text(text.c_str());
  entry->pszDomain = copy_text(domain);
  return entry;
}

uint32_t as_number(const octets& a) {
  return (uint32_t{a[0]} << 24) | (uint32_t{a[1]} << 16) | (uint32_t{a[2]} << 8) | a[3];
}

}  // namespace

ADDRESS_INFO* make_ip_number(const octets& address, const octets& marks) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    if (i) text += '.';
    text += marks[static_cast<size_t>(i)] == 255 ? std::to_string(address[static_cast<size_t>(i)]) : "*";
  }
  return make_entry(address, marks, address, 0, text, nullptr);
}

ADDRESS_INFO* make_network(const octets& address, const octets& mask) {
  return make_entry(address, mask, octets{}, 1, dotted(address) + " (" + dotted(mask) + ")", nullptr);
}

ADDRESS_INFO* make_resolved(const std::string& name, const octets& address) {
  return make_entry(address, octets{255, 255, 255, 255}, address, 0, name + " (" + dotted(address) + ")",
                    name.c_str());
}

ADDRESS_INFO* copy_entry(const ADDRESS_INFO& entry) {
  // The member-wise copy still points at the source's texts; the next two lines must replace both
  // pointers, or two records would free the same strings.
  auto* copy = new ADDRESS_INFO(entry);
  copy->pszText = copy_text(entry.pszText);
  copy->pszDomain = copy_text(entry.pszDomain);
  return copy;
}

void free_entry(ADDRESS_INFO* entry) {
  if (!entry) return;
  delete[] entry->pszText;
  delete[] entry->pszDomain;
  delete entry;
}

bool same_entry(const ADDRESS_INFO& a, const ADDRESS_INFO& b) {
  // Texts are left out, so a resolved name equals the same address typed without wildcards: both
  // have a full mask, the address repeated and bSubnet 0.
  return std::memcmp(a.abAddress, b.abAddress, 4) == 0 && std::memcmp(a.abMask, b.abMask, 4) == 0 &&
         std::memcmp(a.abAddress2, b.abAddress2, 4) == 0 && a.bSubnet == b.bSubnet;
}

bool subnet_valid(const octets& address, const octets& mask) {
  const uint32_t a = as_number(address);
  const uint32_t m = as_number(mask);
  if ((a & m) != a || m == 0 || m == 0xFFFFFFFFu) return false;
  // Contiguous: inverting gives a run of low one bits, so adding one leaves a power of two.
  const uint32_t low = ~m;
  return (low & (low + 1)) == 0;
}

octets class_mask(BYTE first_octet) {
  if (first_octet < 128) return {255, 0, 0, 0};
  if (first_octet < 192) return {255, 255, 0, 0};
  if (first_octet < 224) return {255, 255, 255, 0};
  return {255, 0, 0, 0};
}
