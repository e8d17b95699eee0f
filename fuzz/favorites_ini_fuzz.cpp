// Fuzz target: the viewer's favorites model over a "favorites.ini" of any
// content: read, put on a menu, searched, saved and erased. Inputs may be
// long enough to nest folders past the deepest level the model reads.
// Every id is read once (without regard to case), the tree is no deeper
// than the model reads, and every favorite with a menu id is found by it.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "favorites/favorite_item.h"
#include "favorites/favorites_strings.h"
#include "fuzz_support.h"

// The program's strings are not in this process: the model's texts are
// fixed ones.
std::string favorites_string(unsigned id) { return "text " + std::to_string(id); }

namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void walk(const favorites_model& model, const favorite_item& item, int depth, std::set<std::string>& ids) {
  HB_FUZZ_CHECK(depth <= favorites_model::max_depth);
  HB_FUZZ_CHECK(ids.insert(lower(item.id)).second);
  HB_FUZZ_CHECK(model.find_by_id(item.id) != nullptr);
  if (item.menu_id != -1) HB_FUZZ_CHECK(model.find_by_menu_id(item.menu_id) == &item);
  for (const auto& child : item.children) {
    HB_FUZZ_CHECK(child->parent == &item);
    walk(model, *child, depth + 1, ids);
  }
}

const std::string& ini_path() {
  static const std::string path = std::string(std::getenv("HARBELT_ROOT")) + "/favorites.ini";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(ini_path().c_str(), "wb");
  HB_FUZZ_CHECK(f != nullptr);
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  favorites_model model(ini_path());
  model.create();
  HMENU menu = CreatePopupMenu();
  model.fill_menu(menu);
  std::set<std::string> ids;
  walk(model, *model.root(), 0, ids);
  // Each key saved rewrites the file: one input in 16 (by its length) with
  // a small tree saves and erases it, which writes every kind of item; the
  // others would spend their time on the file system.
  if (size % 16 == 0 && ids.size() <= 16) {
    model.save(true);
    model.erase();
  }
  model.clear_menu_tail(menu);
  DestroyMenu(menu);
  return 0;
}
