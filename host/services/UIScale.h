// The host's user-interface scale factor: how much larger than at 100 %
// the host draws its windows (1 at 96 dpi, 1.5 at 144 dpi). Dialogs are
// laid out at this scale; a plug-in scales its own pixel lengths with it.
#pragma once

#include "HostTypes.h"

HOST_API float GetUIScaleFactor();

namespace host {

// The display's scale (the executable's --ui-scale); a factor outside what
// the platform offers (1 to 5) or not a number is refused (FALSE).
HOST_API BOOL SetUIScaleFactor(float factor);

}  // namespace host
