// Filterable columns: the names of a column and the filter it owns.
#include "filters/filter_field_info.h"

#include "filters/base_filter.h"

filter_field_info::filter_field_info() = default;

filter_field_info::~filter_field_info() = default;

void filter_field_info::set_filter(std::unique_ptr<base_filter> made) {
  filter = std::move(made);
}
