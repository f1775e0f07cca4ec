// The kinds of modifier local data that scene files keep: a kind number
// and a maker for each. An application's local data of a registered kind is
// written with the application and made anew through its maker on open.
#pragma once

#include "Modifier.h"

namespace host {

using LocalDataMaker = LocalModData* (*)();

// Registers a maker for kind (not 0); a second registration of a kind
// keeps the first.
HOST_API void RegisterLocalDataKind(int kind, LocalDataMaker make);
// A new, empty local data of that kind; null for an unknown kind.
HOST_API LocalModData* MakeLocalData(int kind);

}  // namespace host
