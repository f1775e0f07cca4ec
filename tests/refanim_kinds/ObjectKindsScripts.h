// What the light, camera and text record tests share: the user's session
// as scripts run through the host (reference a master file, edit, let the
// master change, reload through the engine), and lookups of the records.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "MaxScript.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "model/RefNode.h"
#include "tests/model/ModelTestScene.h"

namespace objectkinds {

class ObjectKindsScene : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
    master_ = FilePath("master.max");
  }
  // The printed form of a script value.
  static std::string Show(const WStr& expr) {
    FPValue v = Run(WStr(L"(") + expr + L") as string");
    return v.type == TYPE_STRING ? v.GetText().ToUTF8() : std::string("<not a string>");
  }
  // Builds the master scene with the script, saves it, starts from a new
  // scene and references the file as ref.
  void MakeMasterAndReference(const WStr& build) {
    Run(build + L"\nsaveMaxFile @\"" + master_ + L"\"\nresetMaxFile #noPrompt\n");
    Run(WStr(L"ref = Vantorel.AddVantorel @\"") + master_ + L"\"\n");
  }
  // The master's next version: the nodes the script makes are saved as the
  // master file and taken out of the scene again.
  void ChangeMaster(const WStr& build, const WStr& nodes) {
    Run(build + L"\nsaveNodes #(" + nodes + L") @\"" + master_ + L"\"\ndelete #(" + nodes + L")\n");
  }
  static void Reload() { EXPECT_EQ(Run(L"ref.Reload()").i, 1); }
  static void SaveAndOpen(const WStr& path) {
    Run(WStr(L"saveMaxFile @\"") + path + L"\"\nresetMaxFile #noPrompt\nloadMaxFile @\"" + path + L"\"\n");
    Run(L"ref = Vantorel.GetVantorel 1");
  }
  template <class Record>
  static Record* RecordOn(const MCHAR* nodeName) {
    INode* node = GetCOREInterface()->GetINodeByName(nodeName);
    RefNode* refNode = node ? GetRefNodeFromAnim(node) : nullptr;
    if (!refNode) return nullptr;
    for (RefAnim* record : refNode->GetRefAnims())
      if (auto* r = dynamic_cast<Record*>(record)) return r;
    return nullptr;
  }

  WStr master_;
};

}  // namespace objectkinds
