// Fuzzer: scenes holding references whose helpers carry records of nodes,
// materials and many kinds of animatables (ReferenceScenes.h), mutated and
// opened in place of a scene. The open loads or reloads each reference from
// its master (in the working folder), so the records read from the input
// are applied and walked; the checks are those of SceneFiles.h.
//
// The seed corpus is these scenes as built now; with VANTOREL_FUZZ_WRITE_SEEDS
// naming a folder, the fuzzer writes them there and ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzHost.h"
#include "ReferenceScenes.h"
#include "SceneFiles.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  const char* seeds = std::getenv("VANTOREL_FUZZ_WRITE_SEEDS");
  if (!seeds) return 0;
  const std::filesystem::path folder = std::filesystem::absolute(seeds);
  // The masters are made in the working folder: the host's scratch folder.
  fuzzhost::Start();
  std::filesystem::current_path(fuzzhost::ScratchPath(""));
  for (const fuzzhost::NamedBytes& scene : fuzzhost::ReferenceScenes())
    fuzzhost::WriteFile((folder / scene.name).string(),
                        reinterpret_cast<const std::uint8_t*>(scene.bytes.data()), scene.bytes.size());
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzhost::WriteMasters();
  fuzzhost::CheckSceneFile(fuzzhost::SceneFileAction::Open, data, size);
  return 0;
}
