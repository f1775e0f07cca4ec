// The plug-in's string-table resource, compiled into the module. The host
// finds it through the module's HostModuleStringTable export and serves it
// to LoadStringW by module handle and id.
#pragma once

#include "PluginLoader.h"

// The table in ascending id order; count receives the number of entries.
const HostStringResource* VantorelStringTable(int* count);
