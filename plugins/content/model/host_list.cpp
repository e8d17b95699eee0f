// The site entries: a tree of host_configs keyed by their names without regard to case.
#include <algorithm>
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

namespace {

// A site entry as the sort sees it: its first 16 bytes folded into two
// numbers that compare as the bytes do, so that most comparisons need no
// look at the name; the rest of the name and the place in the input decide
// the others.
struct sort_entry {
  uint64_t head[2];
  host_config* config;
  size_t place;
};

uint64_t folded_word(const char* name, size_t& at) {
  uint64_t word = 0;
  for (int i = 0; i < 8; ++i) {
    word <<= 8;
    if (name[at]) word |= folded(name[at++]);
  }
  return word;
}

bool sorted_before(const sort_entry& a, const sort_entry& b) {
  if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
  if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
  const int order = cmp_site_key(a.config->get_name(), b.config->get_name());
  return order != 0 ? order > 0 : a.place < b.place;
}

}  // namespace

void host_list::insert_all(std::vector<host_config*>& fresh) {
  if (count() > 0) {
    for (host_config* config : fresh) insert(config);
    fresh.clear();
    return;
  }
  // Sorted once instead of a descent per entry; of equal names the last
  // one stays.
  std::vector<sort_entry> order(fresh.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    size_t at = 0;
    const char* name = fresh[i]->get_name();
    order[i].head[0] = folded_word(name, at);
    order[i].head[1] = folded_word(name, at);
    order[i].config = fresh[i];
    order[i].place = i;
  }
  std::sort(order.begin(), order.end(), sorted_before);
  size_t kept = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i + 1 < order.size() && cmp_site_key(order[i].config->get_name(), order[i + 1].config->get_name()) == 0) {
      host_config::free(order[i].config);
      continue;
    }
    fresh[kept++] = order[i].config;
  }
  entries.build_in_order(fresh.data(), static_cast<int32_t>(kept),
                         [](host_config* config) { return static_cast<const char*>(config->get_name()); });
  fresh.clear();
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
