// What the scene file fuzzers share: a small baseline scene (materials, a
// hierarchy, layers, a modifier, a light) that each input starts from, and
// the checks around one open or merge of the input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzhost {

enum class SceneFileAction { Open, Merge };

// Opens or merges the input file into the baseline scene. A refused file
// (a MAXException) must leave the scene exactly as it was; an accepted one
// must give a scene the host can save and open again.
void CheckSceneFile(SceneFileAction action, const std::uint8_t* data, std::size_t size);

}  // namespace fuzzhost
