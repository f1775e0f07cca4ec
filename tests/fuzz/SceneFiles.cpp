/*
 * Checks one fuzz input as a scene file. A baseline scene is built and saved once, then reopened
 * only after an earlier input was accepted and changed the scene. The input is written to a
 * scratch file and opened or merged. A refused file must leave the scene's dump unchanged. An
 * accepted file must save and reopen without error.
 */
#include "SceneFiles.h"

#include <string>

#include "FuzzHost.h"
#include "MAXException.h"
#include "MaxScript.h"
#include "SceneDump.h"
#include "SceneFile.h"

namespace fuzzhost {
namespace {

const wchar_t* const kBaselineScript =
    L"red = standardMaterial name:\"Red\" diffuse:(color 200 30 30)\n"
    L"base = dummy name:\"Base\" layer:\"Props\"\n"
    L"crate = box name:\"Crate\" pos:[10,0,0] parent:base layer:\"Props\" material:red\n"
    L"lid = box name:\"Lid\" pos:[10,0,10] parent:crate layer:\"Props\" material:red height:2\n"
    L"addModifier lid (bend angle:30)\n"
    L"omniLight name:\"Lamp\" pos:[0,-40,60] layer:\"Lights\"\n";

// The baseline scene's file, made once.
const WStr& BaselineFile() {
  static const WStr path = [] {
    WStr error;
    if (!host::RunScriptText(kBaselineScript, error)) Fail("the baseline scene script failed: " + error.ToUTF8());
    WStr file = WStr::FromUTF8(ScratchPath("baseline.vtscene"));
    host::SaveScene(file);
    return file;
  }();
  return path;
}

std::string Describe(const MAXException& e) { return e.message.ToUTF8(); }

}  // namespace

void CheckSceneFile(SceneFileAction action, const std::uint8_t* data, std::size_t size) {
  Start();
  // This starts true so the first call opens the baseline; a refused input left the scene as it
  // was, so it needs no reopen.
  static bool sceneChanged = true;
  if (sceneChanged) {
    host::OpenScene(BaselineFile());
    sceneChanged = false;
  }
  const WStr before = host::DumpScene();
  const std::string input = ScratchPath("input.vtscene");
  WriteFile(input, data, size);
  try {
    if (action == SceneFileAction::Open)
      host::OpenScene(WStr::FromUTF8(input));
    else
      host::MergeScene(WStr::FromUTF8(input));
  } catch (const MAXException&) {
    if (host::DumpScene() != before) Fail("a refused file changed the scene");
    return;
  }
  // Any accepted input may have changed the scene, so the next call reopens the baseline before
  // taking its dump.
  sceneChanged = true;
  // What the host made of the file, it must write and read back.
  const WStr resaved = WStr::FromUTF8(ScratchPath("resaved.vtscene"));
  try {
    host::SaveScene(resaved);
  } catch (const MAXException& e) {
    Fail("the host cannot save what it opened: " + Describe(e));
  }
  try {
    host::OpenScene(resaved);
  } catch (const MAXException& e) {
    Fail("the host cannot open a file it wrote: " + Describe(e));
  }
}

}  // namespace fuzzhost
