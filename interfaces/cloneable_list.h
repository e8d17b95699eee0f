// A reference-counted list of values: hb_log's protocol filter passes its
// list of protocol numbers to hb_cmn's protocol dialog by the counted base,
// and the dialog answers with a list of its own. Header-only.
#pragma once

#include "base/list.h"
#include "interfaces/reference_counter.h"

template <class T>
class _cloneable_list_t : public reference_counter_impl, public _list_t<T> {
 public:
  _cloneable_list_t() = default;
  // The list's own release frees a node; the counted one is meant.
  using reference_counter_impl::add_ref;
  using reference_counter_impl::release;
  // The deleting destructor empties the list.
  ~_cloneable_list_t() override { this->clear(); }
};
