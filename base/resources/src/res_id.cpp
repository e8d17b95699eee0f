// The ordering of resource ids (numbers before names).
#include "base/resources/res_id.h"

int _res_cmp_id(const res_id& a, const res_id& b) {
  if (a.is_number() != b.is_number()) return a.is_number() ? 1 : -1;
  if (a.is_number()) return (a.number() < b.number()) - (a.number() > b.number());
  // Names: by characters, then a shorter name before a longer one that
  // begins with it, so two different names never meet as one key.
  int c = a.text().compare(b.text());
  return (c > 0) - (c < 0);
}
