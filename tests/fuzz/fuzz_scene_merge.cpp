// Fuzzer: scene files merged into a scene (see SceneFiles.h for the checks).
#include <cstddef>
#include <cstdint>

#include "SceneFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzhost::CheckSceneFile(fuzzhost::SceneFileAction::Merge, data, size);
  return 0;
}
