// The export worker's stand-in until the writer of the grid's rows joins
// it: it opens and closes the progress window and writes nothing.
#include "grid/grid_ctrl.h"

int grid_ctrl::run(IProgressServer* server, int) {
  if (server) {
    server->begin();
    server->end();
  }
  return 1;
}
