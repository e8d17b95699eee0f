// The shell's objects as a shell extension or a browser's band reaches
// them: the object interfaces (<shobjidl.h>), the site an object is given
// and the service provider behind it (<ocidl.h>, <servprov.h>).
#pragma once

#include <windows.h>
#include <ole2.h>
#include <servprov.h>
#include <shobjidl.h>
