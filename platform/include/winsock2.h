// Windows Sockets 2: the same functions as <winsock.h> as far as the
// system uses them.
#pragma once

#include <winsock.h>
