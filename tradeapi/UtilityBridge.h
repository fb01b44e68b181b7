#pragma once
// The utility classes this library is built with: its private copy of the
// utility library's recursive mutex and guard, configuration store and timer
// manager (linked in from utility_embed, never exported).
#include "utility/Config.h"
#include "utility/VeltraMutex.h"
#include "utility/VeltraTimer.h"
