// FindResourceA/ExA, LoadResource, LockResource, SizeofResource, FreeResource.
#include "core/last_error.h"
#include "resources/lookup.h"
#include "win/kernel.h"

namespace hb::res {

// Finds resources in a module's registered area and hands them out as plain addresses inside that
// area. A lookup picks the area by module, then searches its directory tree by type, name and
// language; the HRSRC is the address of the data entry found. Loading and sizing go the other way
// and find the area from that address. Nothing is allocated, so there is nothing to release, and
// handles are usable only while the module stays mapped.
std::optional<found_resource> find_resource(HMODULE module, const resource_key& type,
                                            const resource_key& name, std::optional<WORD> lang) {
  auto area = area_of(module);
  if (!area) return hb::fail(ERROR_RESOURCE_DATA_NOT_FOUND, std::nullopt);
  DWORD error = 0;
  const IMAGE_RESOURCE_DATA_ENTRY* e =
      resource_tree(area->data, area->size).find(type, name, lang, &error);
  if (!e) return hb::fail(error, std::nullopt);
  return found_resource{*area, e};
}

std::optional<found_resource> find_resource(HMODULE module, LPCSTR type, LPCSTR name) {
  if (!type || !name) return hb::fail(ERROR_INVALID_PARAMETER, std::nullopt);
  return find_resource(module, key_from_arg(type), key_from_arg(name));
}

}  // namespace hb::res

using namespace hb::res;

// Takes the name before the type, while find_resource takes the type first, so the two are swapped
// in the call.
HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  auto f = find_resource(hModule, lpType, lpName);
  return f ? reinterpret_cast<HRSRC>(const_cast<IMAGE_RESOURCE_DATA_ENTRY*>(f->entry)) : nullptr;
}

HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage) {
  if (!lpType || !lpName) return hb::fail(ERROR_INVALID_PARAMETER, nullptr);
  // The neutral language asks for the caller's default choice.
  std::optional<WORD> lang;
  // With 0 the language stays unset, which gives the same search as FindResourceA.
  if (wLanguage != 0) lang = wLanguage;
  auto f = find_resource(hModule, key_from_arg(lpType), key_from_arg(lpName), lang);
  return f ? reinterpret_cast<HRSRC>(const_cast<IMAGE_RESOURCE_DATA_ENTRY*>(f->entry)) : nullptr;
}

HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
  // The data entry lies in one module's area; its offset is from that
  // module's base, whichever instance the caller names.
  auto area = hResInfo ? area_containing(hResInfo) : std::nullopt;
  if (!area) return hb::fail(ERROR_RESOURCE_DATA_NOT_FOUND, nullptr);
  auto* e = reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(hResInfo);
  // For a base of 0x10000000 and an offset of 0x2040 the result is 0x10002040.
  return reinterpret_cast<HGLOBAL>(area->base + e->OffsetToData);
}

LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  // The address is matched against the registered areas before it is read, so a stray handle gives
  // an error and not a fault.
  if (!hResInfo || !area_containing(hResInfo)) return hb::fail(ERROR_RESOURCE_DATA_NOT_FOUND, 0);
  return reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(hResInfo)->Size;
}

BOOL WINAPI FreeResource(HGLOBAL hResData) { return FALSE; }
