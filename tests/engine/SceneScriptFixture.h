// A scene driven from scripts as a user drives it, for the engine's tests of
// saving, opening and rendering scenes with references: run a text (a failed
// text fails the test with the listener's output), count nodes by name,
// find the helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DerivedObject.h"
#include "MaxScript.h"
#include "ModifierStack.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "engine/VantorelHelper.h"
#include "tests/model/ModelTestScene.h"

namespace enginetest {

class SceneScriptFixture : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    engineFileHandling_ = true;
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
  }
  static int Count(const MCHAR* name) {
    int n = 0;
    for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
      n += WStr(node->GetName()) == WStr(name) ? 1 : 0;
    return n;
  }
  static INode* Node(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }
  static VantorelHelper* HelperOf(const MCHAR* nodeName) {
    INode* node = Node(nodeName);
    return node ? dynamic_cast<VantorelHelper*>(node->GetObjectRef()) : nullptr;
  }
  // The names of the modifiers on every level of the node's stack, top first.
  static std::vector<WStr> StackModifierNames(const MCHAR* name) {
    std::vector<WStr> names;
    INode* node = Node(name);
    if (!node) return names;
    for (IDerivedObject* d : host::NodeStackLevels(*node))
      for (int i = 0; i < d->NumModifiers(); ++i) names.push_back(WStr(d->GetModifier(i)->GetName(false)));
    return names;
  }
  static WStr Quoted(const WStr& path) { return WStr(L"\"") + path + L"\""; }
  // Where the node of that name hangs and stands, as "Parent [x,y,z]" (the
  // world position), "root" for the scene's root.
  static std::string Placement(const MCHAR* name) {
    const WStr node = WStr(L"$") + name;
    return Run(L"(if " + node + L".parent == undefined then \"root\" else " + node + L".parent.name) + \" \" + (" +
               node + L".pos as string)")
        .GetText()
        .ToUTF8();
  }
  // Runs script, saves what it made as the file name of this test's folder
  // and empties the scene again; answers the file's path.
  WStr SaveScene(const char* name, const WStr& script) const {
    const WStr path = FilePath(name);
    Run(script + L"\nsaveMaxFile " + Quoted(path) + L"\nresetMaxFile #noPrompt\n");
    return path;
  }
};

}  // namespace enginetest
