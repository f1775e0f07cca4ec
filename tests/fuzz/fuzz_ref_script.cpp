// Fuzzer: scripts run on a scene holding references (the first scene of
// ReferenceScenes.h, opened afresh for each input), driving the "Vantorel"
// interface, each helper's interface and its records' interfaces with
// arguments of any type, and redefining the host functions the plug-in's
// own script text calls (GetINISetting, SetINISetting, the manager's
// functions ...), so that they run in the middle of the plug-in's
// operations. Any text ends in a value or a script error, never a crash,
// and the scene it leaves can be saved and opened again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHost.h"
#include "HostReset.h"
#include "MAXException.h"
#include "MaxScript.h"
#include "ReferenceScenes.h"
#include "SceneFile.h"
#include "UIRecorder.h"

namespace {

void Open(const std::string& path) {
  try {
    host::OpenScene(WStr::FromUTF8(path));
  } catch (const MAXException& e) {
    fuzzhost::Fail("cannot open " + path + ": " + e.message.ToUTF8());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzhost::NamedBytes& scene = fuzzhost::ReferenceScenes().front();
  host::ResetHostForTest();
  host::SetQuietMode(true);
  fuzzhost::WriteMasters();
  const std::string path = fuzzhost::ScratchPath("refs.vtscene");
  fuzzhost::WriteFile(path, reinterpret_cast<const std::uint8_t*>(scene.bytes.data()), scene.bytes.size());
  Open(path);

  WStr text = WStr::FromUTF8(std::string(reinterpret_cast<const char*>(data), size));
  WStr error;
  host::RunScriptText(text, error);

  const std::string resaved = fuzzhost::ScratchPath("resaved.vtscene");
  try {
    host::SaveScene(WStr::FromUTF8(resaved));
  } catch (const MAXException& e) {
    fuzzhost::Fail("the host cannot save the scene a script left: " + e.message.ToUTF8());
  }
  Open(resaved);
  host::ClearListener();
  return 0;
}
