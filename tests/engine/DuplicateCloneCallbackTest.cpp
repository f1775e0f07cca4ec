// While a duplicate has the host clone a reference, the clone's
// notifications reach a user's callback that deletes the helper nodes or
// a referenced node. Records that took something out of their objects for
// the copy (a TextPlus's element nodes) are listed to put it back once the
// clone is over; a listed record the deletion freed is skipped, a taken
// node the deletion freed is not put back, the duplicate ends, and what is
// left reloads.
#include <gtest/gtest.h>

#include <string>

#include "NotifyCodes.h"
#include "core/LiveAnim.h"
#include "core/OperationState.h"
#include "engine/VantorelHelper.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

constexpr const MCHAR* kDeleteAllHelperNodes = L"if Vantorel.NumVantorel() > 0 do delete (Vantorel.GetAllVantorel())";
// An element node the original's record holds while the clone runs.
constexpr const MCHAR* kDeleteAnElement = L"if $E1 != undefined do delete $E1";

struct CloneCallbackCase {
  const char* name;
  int code;
  const MCHAR* body;
  // The broadcast of the notification the callback runs on.
  int at;
  // References left once the duplicate ended.
  int references;
};

void PrintTo(const CloneCallbackCase& c, std::ostream* os) { *os << c.name; }

class DuplicateCloneCallbackTest : public enginetest::SceneScriptFixture,
                                   public ::testing::WithParamInterface<CloneCallbackCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    // A TextPlus whose element nodes its record takes out for the copy
    // once the user has changed it.
    const WStr master = FilePath("master.max");
    Run(L"t = textPlus name:\"Title\" text:\"Hi\" elementMode:2\nappendTextPlusElement t (box name:\"E1\")\n"
        L"appendTextPlusElement t (box name:\"E2\")\nsaveMaxFile " +
        Quoted(master) + L"\nresetMaxFile #noPrompt\nref = Vantorel.AddVantorel " + Quoted(master) +
        L"\n$Title.text = \"Mine\"\n");
  }
};

TEST_P(DuplicateCloneCallbackTest, TheDuplicateSkipsTheFreedRecordsAndEnds) {
  const CloneCallbackCase& c = GetParam();
  {
    const enginetest::UserCallback callback(c.code, c.body, c.at);
    Run(L"Vantorel.DuplicateVantorel #(1)");
    ASSERT_TRUE(callback.Ran()) << "the notification was not sent during the duplicate";
  }
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  EXPECT_EQ(GetPostDuplicateList().Count(), 0);
  ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, c.references);

  Run(L"Vantorel.ReloadVantorel (for i = 1 to Vantorel.NumVantorel() collect i)");
  EXPECT_FALSE(IsInOperation());
  for (VantorelHelper* helper : GetAllHelpers()) {
    EXPECT_TRUE(helper->IsLoaded());
    for (RefNode* record : helper->RefNodes()) {
      if (record && record->GetNode()) {
        EXPECT_TRUE(IsAnimAlive(record->GetNode()));
      }
    }
  }
}

const CloneCallbackCase kCloneCallbackCases[] = {
    {"ClonedDeletesTheHelpers", NOTIFY_POST_NODES_CLONED, kDeleteAllHelperNodes, 1, 0},
    {"NodeAddedDeletesTheHelpers", NOTIFY_SCENE_ADDED_NODE, kDeleteAllHelperNodes, 1, 0},
    {"ClonedDeletesAnElementNode", NOTIFY_POST_NODES_CLONED, kDeleteAnElement, 1, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, DuplicateCloneCallbackTest, ::testing::ValuesIn(kCloneCallbackCases),
                         [](const ::testing::TestParamInfo<CloneCallbackCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
