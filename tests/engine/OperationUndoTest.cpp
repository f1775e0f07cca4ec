// Loads, reloads and unloads run inside the user's own undo hold (undo on),
// then the user undoes and redoes: what the operation did never comes back
// in part. The scene stays whole: no node twice, every record paired with
// one node of the scene, the helper's loaded state matching its nodes, and
// the next reload still brings the user's edits.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "Hold.h"
#include "Notify.h"
#include "NotifyCodes.h"
#include "core/NodeCollections.h"
#include "model/RefNode.h"
#include "tests/engine/OperationsTestScene.h"

namespace {

constexpr const MCHAR* kUndo = L"actionMan.executeAction 0 \"40015\"";
constexpr const MCHAR* kRedo = L"actionMan.executeAction 0 \"40016\"";

class OperationUndoTest : public opstest::OperationsFixture {
 protected:
  // The scene as a text: every node with its x position, sorted, then each
  // helper's loaded flag and how many of its records hold a node.
  static std::wstring Describe() {
    std::vector<std::wstring> lines;
    for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode())) {
      std::wstring line = node->GetName();
      line += L"@" + std::to_wstring(static_cast<int>(node->GetNodeTM(0).GetTrans().x));
      if (VantorelHelper* helper = GetHelperOfNode(node)) {
        int held = 0;
        for (RefNode* record : helper->RefNodes()) held += record && record->GetNode() ? 1 : 0;
        line += L" loaded:" + std::to_wstring(helper->IsLoaded()) + L" held:" + std::to_wstring(held);
      }
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\n";
    return text;
  }

  // No node name twice; every record's node is in the scene and held by
  // that record alone; every referenced node of the scene is in its
  // helper's table; a helper is loaded exactly when its records hold nodes.
  static void ExpectWhole(const char* when) {
    SCOPED_TRACE(when);
    const INodeTab all = CollectDescendantNodes(GetCOREInterface()->GetRootNode());
    std::set<INode*> scene;
    std::map<std::wstring, int> names;
    for (INode* node : all) {
      scene.insert(node);
      EXPECT_EQ(++names[node->GetName()], 1) << WStr(node->GetName()).ToUTF8() << " is in the scene twice";
    }
    std::set<INode*> held;
    for (INode* helperNode : all) {
      VantorelHelper* helper = GetHelperOfNode(helperNode);
      if (!helper) continue;
      bool holdsNodes = false;
      for (RefNode* record : helper->RefNodes()) {
        INode* node = record ? record->GetNode() : nullptr;
        if (!node) continue;
        holdsNodes = true;
        EXPECT_TRUE(scene.count(node)) << WStr(node->GetName()).ToUTF8() << " is held but not in the scene";
        EXPECT_TRUE(held.insert(node).second) << WStr(node->GetName()).ToUTF8() << " is held twice";
      }
      EXPECT_EQ(helper->IsLoaded() != 0, holdsNodes) << WStr(helperNode->GetName()).ToUTF8();
    }
    for (INode* node : all) {
      if (GetRefNodeFromAnim(node)) {
        EXPECT_TRUE(held.count(node)) << WStr(node->GetName()).ToUTF8() << " has a record no helper holds";
      }
    }
  }
};

struct OperationCase {
  const MCHAR* operation;
  // The crate's x after a reload that follows the undo and redo: the user's
  // move (20) survives what keeps the overrides, the file's (10) comes back
  // after what drops them; 0: no reference is left to reload.
  int crateAfterReload;
};

TEST_F(OperationUndoTest, OperationInsideAnUndoHoldStaysWholeThroughUndoAndRedo) {
  const OperationCase cases[] = {
      {L"ref.Reload()", 20},
      {L"ref.Unload()", 20},
      {L"Vantorel.ReloadVantorel #(1)", 20},
      {L"ref.Dismiss()", 10},
      {L"ref.Reset()", 10},
      {L"Vantorel.RemoveVantorel #(1)", 0},
  };
  const WStr master = SaveMaster();
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(WStr(c.operation).ToUTF8());
    Run(L"resetMaxFile #noPrompt");
    ASSERT_NE(Reference(master), nullptr);
    Run(L"$Crate.pos = [20,0,0]");

    Run(WStr(L"undo on (") + c.operation + L")");
    ExpectWhole("after the operation");
    const std::wstring after = Describe();
    // Nothing the operation did is left for an undo to take back in part.
    EXPECT_EQ(theHold.NumUndoEntries(), 0);

    Run(kUndo);
    ExpectWhole("after undo");
    EXPECT_EQ(Describe(), after);
    Run(kRedo);
    ExpectWhole("after redo");
    EXPECT_EQ(Describe(), after);

    if (c.crateAfterReload == 0) {
      EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
      EXPECT_EQ(Count(L"Crate") + Count(L"Lid") + Count(L"Lamp"), 0);
      continue;
    }
    Run(L"Vantorel.ReloadVantorel #(1)");
    ExpectWhole("after a reload");
    ASSERT_EQ(Count(L"Crate"), 1);
    EXPECT_EQ(Count(L"Lid") + Count(L"Lamp"), 2);
    EXPECT_FLOAT_EQ(GetCOREInterface()->GetINodeByName(L"Crate")->GetNodeTM(0).GetTrans().x, static_cast<float>(c.crateAfterReload));
  }
}

int g_refusedDeletes = 0;
void RefuseLampDelete(void*, NotifyInfo* info) {
  auto* node = static_cast<INode*>(info->callParam);
  if (g_refusedDeletes > 0 && node && WStr(node->GetName()) == WStr(L"Lamp")) {
    --g_refusedDeletes;
    throw MAXException(L"cannot delete Lamp", 0);
  }
}

// An unload that fails inside the user's undo hold takes back its own hold:
// no hold is left open to swallow the user's later edits, nothing of the
// failed unload is left to undo, and the next edit is one undo entry.
TEST_F(OperationUndoTest, FailedUnloadInsideAnUndoHoldLeavesNoHoldOpen) {
  ASSERT_NE(Reference(SaveMaster()), nullptr);
  Run(L"$Crate.pos = [20,0,0]");
  g_refusedDeletes = 1;
  RegisterNotification(&RefuseLampDelete, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  EXPECT_EQ(Run(L"undo on (ref.Unload())").i, 0);
  UnRegisterNotification(&RefuseLampDelete, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  EXPECT_EQ(g_refusedDeletes, 0);
  EXPECT_EQ(theHold.HoldDepth(), 0);
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
  // The helper counts as unloaded, so that a load can follow.
  EXPECT_FALSE(GetHelperOfNode(GetCOREInterface()->GetINodeByName(L"master"))->IsLoaded());
  const std::wstring after = Describe();
  Run(kUndo);
  EXPECT_EQ(Describe(), after);

  Run(L"undo on (box name:\"Mine\")");
  EXPECT_EQ(theHold.NumUndoEntries(), 1);
  Run(kUndo);
  EXPECT_EQ(Count(L"Mine"), 0);
  EXPECT_EQ(Describe(), after);

  Run(L"Vantorel.ReloadVantorel #(1)");
  ExpectWhole("after a reload");
  EXPECT_EQ(Count(L"Crate") + Count(L"Lid") + Count(L"Lamp"), 3);
}

}  // namespace
