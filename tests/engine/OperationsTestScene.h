// A referenced master scene for the tests of the reference operations: a
// crate (material "Red", layer "Props") with a lid below it, and a lamp,
// saved to master.max; the scene is then emptied and the master referenced
// as a user would, from scripts.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "MaxScript.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "engine/VantorelInterface.h"
#include "tests/model/ModelTestScene.h"

namespace opstest {

class OperationsFixture : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
  }
  static int Count(const MCHAR* name) {
    int n = 0;
    for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
      n += WStr(node->GetName()) == WStr(name) ? 1 : 0;
    return n;
  }
  static std::string FileBytes(const WStr& path) {
    std::ifstream in(path.ToUTF8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  WStr SaveMaster(const char* name = "master.max") {
    const WStr path = FilePath(name);
    Run(WStr(L"red = standardMaterial name:\"Red\"\n") +
        L"crate = box name:\"Crate\" pos:[10,0,0] material:red layer:\"Props\"\n"
        L"lid = box name:\"Lid\" pos:[10,0,10] parent:crate\n"
        L"lamp = box name:\"Lamp\" pos:[0,-40,60]\n"
        L"saveMaxFile \"" + path + L"\"\nresetMaxFile #noPrompt\n");
    return path;
  }
  // The master referenced on the helper node "master" (global ref).
  VantorelHelper* Reference(const WStr& path) {
    FPValue node = Run(WStr(L"ref = Vantorel.AddVantorel \"") + path + L"\"");
    return node.type == TYPE_INODE ? GetHelperOfNode(node.n) : nullptr;
  }
  // The user's edits: the lamp renamed, the lid hidden.
  static void EditContent() { Run(L"$Lamp.name = \"MyLamp\"\n$Lid.isHidden = true\n"); }
};

}  // namespace opstest
