// A user's stack edit on a referenced node: the scene hears that the
// edited object's structure is changing, then that it changed, and the
// object passes both on to everything that depends on it, so the node's
// record re-reads its tree; the edit then survives a reload.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "NotifyCodes.h"
#include "model/VantorelRefMessages.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

// Hears the plug-in's structure message at a node, with its part id.
class StructureListener : public ReferenceMaker {
 public:
  explicit StructureListener(INode* node) { ReplaceReference(0, node); }
  ~StructureListener() override { DeleteAllRefsFromMe(); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int) override { return node_; }
  void SetReference(int, RefTargetHandle t) override { node_ = t; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& part, RefMessage message, BOOL) override {
    if (message == REFMSG_VT_SUBANIM_STRUCTURE_CHANGED) parts.push_back(part);
    return REF_SUCCEED;
  }
  std::vector<PartID> parts;

 private:
  RefTargetHandle node_ = nullptr;
};

class StructureChangeRelayTest : public enginetest::SceneScriptFixture {
 protected:
  void ReferenceAMaster() {
    Run(WStr(L"b = box name:\"A\"\naddModifier b (bend name:\"Low\")\nsaveMaxFile ") + Quoted(FilePath("master.max")) +
        L"\nresetMaxFile #noPrompt\n");
    Run(WStr(L"hn = Vantorel.AddVantorel ") + Quoted(FilePath("master.max")) +
        L"\nh = hn.baseObject.VantorelHelper\n");
  }
};

TEST_F(StructureChangeRelayTest, AUsersStackEditReachesTheNodesDependentsChangingThenChanged) {
  ReferenceAMaster();
  ASSERT_EQ(Count(L"A"), 1);
  StructureListener listener(Node(L"A"));
  Run(L"addModifier $A (bend name:\"Mine\")");
  EXPECT_EQ(listener.parts, (std::vector<PartID>{VT_PART_STRUCTURE_CHANGING, NOTIFY_SUBANIM_STRUCTURE_CHANGED}));
  listener.parts.clear();
  Run(L"deleteModifier $A 2");  // the file's own modifier
  EXPECT_EQ(listener.parts, (std::vector<PartID>{VT_PART_STRUCTURE_CHANGING, NOTIFY_SUBANIM_STRUCTURE_CHANGED}));

  // The record followed both edits: a reload keeps them.
  Run(L"h.Reload()");
  ASSERT_EQ(Count(L"A"), 1);
  EXPECT_EQ(Run(L"$A.modifiers.count").i, 1);
  EXPECT_EQ(Run(L"$A.modifiers[1].name").GetText().ToUTF8(), "Mine");
}

}  // namespace
