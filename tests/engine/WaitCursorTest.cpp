// The wait cursor while a reference loads or unloads: shown when the work
// starts, the arrow again when it ends, also when it fails.
#include <gtest/gtest.h>

#include <fstream>

#include "Cursors.h"
#include "SceneFile.h"
#include "core/OperationState.h"
#include "engine/LoadReference.h"
#include "engine/UnloadReference.h"
#include "engine/VantorelInterface.h"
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
