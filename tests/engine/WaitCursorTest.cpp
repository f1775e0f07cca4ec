// The wait cursor while a reference loads, unloads or is dismissed and while
// a scene with references is saved: shown when the work starts, the arrow
// again when it ends, also when it fails.
#include <gtest/gtest.h>

#include <fstream>

#include "Cursors.h"
#include "Notify.h"
#include "NotifyCodes.h"
#include "SceneFile.h"
#include "UIRecorder.h"
#include "core/OperationState.h"
#include "engine/LoadReference.h"
#include "engine/UnloadReference.h"
#include "engine/VantorelInterface.h"
#include "MaxScript.h"
#include "tests/model/ModelTestScene.h"

namespace {

class WaitCursorTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
    MakeBoxNode(L"Crate");
    path_ = FilePath("master.max");
    host::SaveScene(path_);
    host::ResetScene(false);
    UnregisterEngineNotifications();
  }
  WStr path_;
};

TEST_F(WaitCursorTest, LoadAndUnloadShowTheWaitCursorWhileTheyRun) {
  const std::vector<int> waitThenArrow{IDC_WAIT, IDC_ARROW};
  INode* node = AddVantorel(path_, WStr(), FALSE, TRUE, FALSE, FALSE);
  ASSERT_NE(node, nullptr);
  VantorelHelper* helper = GetHelperOfNode(node);
  const size_t before = host::CursorChanges().size();
  ASSERT_EQ(LoadReference(helper), 1);
  std::vector<int> changes = host::CursorChanges();
  EXPECT_EQ(std::vector<int>(changes.begin() + static_cast<long>(before), changes.end()), waitThenArrow);
  EXPECT_EQ(host::CurrentCursorId(), IDC_ARROW);

  const size_t loaded = host::CursorChanges().size();
  EXPECT_GT(UnloadReference(helper), 0);
  changes = host::CursorChanges();
  EXPECT_EQ(std::vector<int>(changes.begin() + static_cast<long>(loaded), changes.end()), waitThenArrow);
  EXPECT_EQ(host::CurrentCursorId(), IDC_ARROW);
}

// Changes of the cursor from index `from` on.
std::vector<int> CursorChangesSince(size_t from) {
  const std::vector<int> changes = host::CursorChanges();
  return std::vector<int>(changes.begin() + static_cast<long>(from), changes.end());
}

// The save shows the wait cursor before the host writes the file and keeps
// it until the scene is put back; a dismiss shows it again once its unload
// is done, while it drops the records.
TEST_F(WaitCursorTest, SaveAndDismissShowTheWaitCursorWhileTheyRun) {
  Run(L"ref = Vantorel.AddVantorel \"" + path_ + L"\"\n");
  ASSERT_NE(GetCOREInterface()->GetINodeByName(L"Crate"), nullptr);

  const size_t beforeSave = host::CursorChanges().size();
  Run(L"saveMaxFile \"" + FilePath("scene.max") + L"\"\n");
  EXPECT_EQ(CursorChangesSince(beforeSave), (std::vector<int>{IDC_WAIT, IDC_WAIT, IDC_ARROW}));
  EXPECT_EQ(host::CurrentCursorId(), IDC_ARROW);

  const size_t beforeDismiss = host::CursorChanges().size();
  EXPECT_EQ(Run(L"ref.Dismiss()").i, 1);
  EXPECT_EQ(CursorChangesSince(beforeDismiss), (std::vector<int>{IDC_WAIT, IDC_ARROW, IDC_WAIT, IDC_ARROW}));
  EXPECT_EQ(host::CurrentCursorId(), IDC_ARROW);
  EXPECT_EQ(GetCOREInterface()->GetINodeByName(L"Crate"), nullptr);
}

bool Reported(const MCHAR* text) {
  for (const host::UIEvent& e : host::RecordedUIEvents())
    if (e.text.str().find(text) != std::wstring::npos) return true;
  return false;
}

void RefuseLayerDelete(void*, NotifyInfo*) { throw MAXException(L"cannot delete the layer", 0); }
void RefuseRelink(void*, NotifyInfo*) {
  if (GetOperationPhase() == VT_PHASE_POSTSAVE) throw MAXException(L"link refused", 0);
}

// A post-save or a dismiss that fails ends with the arrow too: the failure
// is reported and the work is over.
TEST_F(WaitCursorTest, FailedPostSaveAndDismissEndWithTheArrow) {
  const WStr layered = FilePath("layered.max");
  Run(L"box name:\"Lid\" layer:\"Props\"\nsaveMaxFile @\"" + layered + L"\"\nresetMaxFile #noPrompt\n"
      L"ref = Vantorel.AddVantorel @\"" + layered + L"\"\n");
  ASSERT_NE(GetCOREInterface()->GetINodeByName(L"Lid"), nullptr);

  RegisterNotification(&RefuseRelink, nullptr, NOTIFY_NODE_LINKED);
  const size_t beforeSave = host::CursorChanges().size();
  Run(L"saveMaxFile @\"" + FilePath("scene.max") + L"\"\n");
  UnRegisterNotification(&RefuseRelink, nullptr, NOTIFY_NODE_LINKED);
  EXPECT_TRUE(Reported(L"Error Saving Reference in PostSave"));
  EXPECT_EQ(CursorChangesSince(beforeSave), (std::vector<int>{IDC_WAIT, IDC_WAIT, IDC_ARROW}));
  EXPECT_EQ(host::CurrentCursorId(), IDC_ARROW);

  // The unload succeeds; deleting the reference's layer afterwards fails.
  RegisterNotification(&RefuseLayerDelete, nullptr, NOTIFY_LAYER_PRE_DELETE);
  const size_t beforeDismiss = host::CursorChanges().size();
  EXPECT_EQ(Run(L"ref.Dismiss()").i, 0);
  UnRegisterNotification(&RefuseLayerDelete, nullptr, NOTIFY_LAYER_PRE_DELETE);
  EXPECT_TRUE(Reported(L"Error Dismissing Reference"));
  EXPECT_EQ(CursorChangesSince(beforeDismiss), (std::vector<int>{IDC_WAIT, IDC_ARROW, IDC_WAIT, IDC_ARROW}));
  EXPECT_EQ(host::CurrentCursorId(), IDC_ARROW);
}

TEST_F(WaitCursorTest, FailedLoadEndsWithTheArrow) {
  INode* node = AddVantorel(path_, WStr(), FALSE, TRUE, FALSE, FALSE);
  ASSERT_NE(node, nullptr);
  {
    std::ofstream damaged(path_.ToUTF8(), std::ios::binary | std::ios::trunc);
    damaged << "not a scene file";
  }
  EXPECT_EQ(LoadReference(GetHelperOfNode(node)), 0);
  ASSERT_FALSE(host::CursorChanges().empty());
  EXPECT_EQ(host::CursorChanges().back(), IDC_ARROW);
  EXPECT_EQ(host::CurrentCursorId(), IDC_ARROW);
}

}  // namespace
