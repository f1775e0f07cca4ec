// The colours of the host's user interface, by id, as red, green and blue
// from 0 to 1. An unknown id answers the window background's grey.
#pragma once

#include "Geometry.h"

constexpr int COLOR_SELECTION = 1;
constexpr int COLOR_SUBSELECTION = 2;
constexpr int COLOR_FREEZE = 3;
constexpr int COLOR_GRID = 4;
constexpr int COLOR_CREATION = 20;  // a helper object being created

HOST_API Point3 GetUIColor(int which);
