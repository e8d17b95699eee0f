// Placeholder: filled by its part of the layer.
#pragma once

#include "win/types.h"
#include "win/errors.h"
