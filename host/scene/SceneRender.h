// Rendering the scene. The host tells plug-ins that a render starts
// (NOTIFY_PRE_RENDER) and that it ended (NOTIFY_POST_RENDER, also when the
// render failed), and between the two the renderer reads the scene. This
// host draws no image: what a render "saw" is the list of the names of the
// nodes it would draw (renderable, not hidden, in the main scene, depth
// first in child order), which tests and scripts read back.
#pragma once

#include <vector>

#include "WStr.h"

namespace host {

// One render of the current frame; answers the nodes it saw.
HOST_API std::vector<WStr> RenderScene();
// What the last render saw (empty before the first).
HOST_API const std::vector<WStr>& LastRenderedNodeNames();

}  // namespace host
