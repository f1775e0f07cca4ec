// A reference may show a lighter proxy file in the viewports than in
// renders. Around a render every helper whose two choices differ (or whose
// file holds a reference that needs it) is reloaded, so the renderer sees
// the render choice and the viewports the viewport choice again.
#pragma once

#include "Notify.h"

class VantorelHelper;

// FALSE without a parameter block; TRUE when the helper is loaded and its
// file held a reference that needs a swap; otherwise TRUE exactly when
// UseProxyInViewport and UseProxyInRender differ.
int NeedsProxySwap(VantorelHelper* helper);
// Reloads the helpers that need a swap, inside one bracket opened before
// the first (nothing on a network rendering server, which loads the render
// choice already).
void ReloadForRender();
// Host notifications 20 and 21: render mode on (off), then the swap.
void OnPreRender(void* param, NotifyInfo* info);
void OnPostRender(void* param, NotifyInfo* info);
