// The fresh run's selection of applications and components.
#include "update/parser/update_parser.h"

void CUpdateParser::mark_updates() {
  for (const auto& app : applications) {
    if (!app->found || app->up_to_date) continue;
    app->to_update = true;
    for (update_component* c : app->components) {
      c->to_download = true;
      for (update_component* required : c->required) required->to_download = true;
    }
  }
}
