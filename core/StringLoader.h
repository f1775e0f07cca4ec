// The text of a string-table id, loaded from the plug-in's own module into
// one shared buffer of 512 characters. The next load replaces it: a caller
// that keeps a text copies it into a WStr at once.
#pragma once

#include "HostTypes.h"

constexpr int VT_STRING_BUFFER_SIZE = 512;

// Null when the module handle is unset or the id has no text.
const MCHAR* GetString(int id);
