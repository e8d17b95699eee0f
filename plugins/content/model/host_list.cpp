// The site entries: a tree of host_configs keyed by their names without regard to case.
#include <cstring>
#include <memory>

#include "host_config.h"

namespace {

// ASCII letters without case, as cmp_string_nocase compares them.
unsigned char folded(char c) {
  return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

}  // namespace

int cmp_site_key(const char* node_key, const char* key) {
  // cmp_string_nocase(key, node_key) inline: a large list is compared here
  // many times a name, and names share long beginnings ("www.").
  for (;; ++key, ++node_key) {
    if (*key == *node_key) {
      if (!*key) return 0;
      continue;
    }
    const int d = folded(*key) - folded(*node_key);
    // Reversed, so that the walk runs from the smallest name.
    if (d) return d < 0 ? -1 : 1;
  }
}

host_config* host_list::insert(host_config* config) {
  if (!config) return nullptr;
  if (!is_acceptable_site_name(config->get_name())) {
    host_config::free(config);
    return nullptr;
  }
  node* at = entries.insert(config, config->get_name());
  // A replaced entry took its old name with it: the key is the new one's.
  at->key = config->get_name();
  return config;
}

host_config* host_list::add_site(const char* name) {
  if (!is_acceptable_site_name(name)) return nullptr;
  auto config = std::make_unique<host_config>();
  config->set_host(name, false);
  return insert(config.release());
}

host_config* host_list::find(const char* name) const {
  if (!name) return nullptr;
  node* at = entries.find(name);
  return at ? at->value : nullptr;
}

bool host_list::assign(const serializable_object* other) {
  const auto* list = dynamic_cast<const host_list*>(other);
  if (!list) return false;
  if (list == this) return true;
  reset();
  for (node* at = list->first(); at; at = next(at)) insert(new host_config(*at->value));
  return true;
}

int host_list::differs(const serializable_object* other) const {
  const auto* list = dynamic_cast<const host_list*>(other);
  if (!list) return 1;
  if (count() != list->count()) return count() - list->count();
  for (node *a = first(), *b = list->first(); a && b; a = next(a), b = next(b))
    if (const int d = a->value->differs(b->value)) return d;
  return 0;
}
