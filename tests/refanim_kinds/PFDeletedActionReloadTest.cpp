// The user deletes a referenced particle action (an operator of the
// source's global list, an operator or a test of an event), with or
// without undo, takes the deletion back and forth, and reloads. The list
// entry of a deleted action is emptied while the event's record still
// remembers the node at that position; once the node is freed (at once
// outside undo, or when the reload clears the undo buffer) the record must
// not read it. The reload keeps the user's deletion, or the action the
// undo brought back, and a save and open keeps the same.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/refanim_kinds/ParticleFlowScene.h"

namespace {

struct DeletedActionCase {
  const char* label;
  const MCHAR* action;  // the deleted action node
  const MCHAR* list;    // the source or event whose list held it
  const MCHAR* steps;   // how the user deletes it and takes it back
  bool gone;            // the action is deleted once the steps are done
};

void PrintTo(const DeletedActionCase& c, std::ostream* out) { *out << c.label; }

class PFDeletedActionReloadTest : public pftest::ParticleFlowScene,
                                  public ::testing::WithParamInterface<DeletedActionCase> {
 protected:
  static bool InScene(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name) != nullptr; }
};

TEST_P(PFDeletedActionReloadTest, ReloadKeepsWhatTheUserLeft) {
  const DeletedActionCase& c = GetParam();
  const WStr master = SaveMaster();
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master));
  Run(WStr(c.steps));
  ASSERT_EQ(InScene(c.action), !c.gone);
  // A deleted action leaves its entry empty.
  const std::vector<std::wstring> left = Actions(c.list);

  const WStr scene = FilePath("scene.max");
  const WStr steps[] = {
      L"ref.Reload()",
      L"ref.Reload()",
      L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
          L"\nref = (Vantorel.GetAllVantorel())[1]\nref.Reload()",
  };
  for (const WStr& step : steps) {
    SCOPED_TRACE(step.ToUTF8());
    Run(step);
    EXPECT_EQ(InScene(c.action), !c.gone);
    EXPECT_EQ(Actions(c.list), left);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PFDeletedActionReloadTest,
    ::testing::Values(
        DeletedActionCase{"SourceOperator", L"Render01", L"Source01", L"delete $Render01", true},
        DeletedActionCase{"EventOperator", L"Speed01", L"Event01", L"delete $Speed01", true},
        DeletedActionCase{"EventTest", L"AgeTest01", L"Event01", L"delete $AgeTest01", true},
        DeletedActionCase{"EventOperatorUndoable", L"Speed01", L"Event01", L"undo on (delete $Speed01)", true},
        DeletedActionCase{"EventTestUndoneRedone", L"AgeTest01", L"Event01",
                          L"undo on (delete $AgeTest01)\nactionMan.executeAction 0 \"40015\"\n"
                          L"actionMan.executeAction 0 \"40016\"",
                          true},
        DeletedActionCase{"EventOperatorUndone", L"Speed01", L"Event01",
                          L"undo on (delete $Speed01)\nactionMan.executeAction 0 \"40015\"", false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
