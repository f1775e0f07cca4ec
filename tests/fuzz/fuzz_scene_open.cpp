// Fuzzer: scene files opened in place of a scene (see SceneFiles.h for the checks).
#include <cstddef>
#include <cstdint>

#include "SceneFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzhost::CheckSceneFile(fuzzhost::SceneFileAction::Open, data, size);
  return 0;
}
