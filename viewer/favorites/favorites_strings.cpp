// The favorites' strings, loaded from the program's resources.
#include "favorites/favorites_strings.h"

#include "frame/viewer_strings.h"

std::string favorites_string(unsigned id) {
  return load_string(id, 256);
}
