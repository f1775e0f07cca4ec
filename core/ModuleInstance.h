// The module handle kept at process attach (the module's entry, in module/,
// sets it); null until then. Strings, descriptors and dialogs load their
// resources through it.
#pragma once

#include "HostTypes.h"

HINSTANCE GetModuleInstance();
