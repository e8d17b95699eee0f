// The engine's values as VARIANTs and back, for calls through IDispatch.
#pragma once

#include <windows.h>

#include <hbscript/value.h>

namespace hb::script::com {

// A VARIANT owned by the holder and cleared when it goes.
struct owned_variant {
  VARIANT v;
  owned_variant() { VariantInit(&v); }
  ~owned_variant() { VariantClear(&v); }
  owned_variant(const owned_variant&) = delete;
  owned_variant& operator=(const owned_variant&) = delete;
};

// Fills `out` (initialised) with the value; false when a text cannot be
// allocated.
bool to_variant(const value& in, VARIANT& out);

// The value a host gave back: a method's result (`result_kinds`: text,
// Long, Boolean and Empty only) or what it wrote into a variable (any kind
// the engine keeps). 0, or the error the script stops with: 13 for a kind
// outside those, 7 for a text longer than the engine keeps.
int from_variant(const VARIANT& in, value& out, bool result_kinds);

}  // namespace hb::script::com
