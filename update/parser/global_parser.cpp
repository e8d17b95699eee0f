// The engine's one update description model.
#include "update/parser/global_parser.h"

CUpdateParser& global_parser() {
  static CUpdateParser parser;
  return parser;
}
