// Particle Flow records through the host, as a user works: reference a
// particle system, edit it in Particle View, let the master change, reload.
#include <gtest/gtest.h>

#include "tests/refanim_kinds/ParticleFlowScene.h"

namespace {

using pftest::ParticleFlowScene;
using Names = std::vector<std::wstring>;

class PFSourceRecordTest : public ParticleFlowScene {
 protected:
  // References the master and makes the user's edits: Speed01 switched
  // off, MyForce inserted before it, MyEvent wired, Event02 unwired, the
  // test sent to MyEvent.
  void ReferenceAndEdit(const WStr& master) {
    Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) + L"\n");
    ASSERT_NE(Node(L"Event01"), nullptr);
    Run(L"pfSetActionActive $Event01 2 false\n"
        L"pfInsertAction $Event01 (pfOperator name:\"MyForce\") 2\n"
        L"pfWireEvent $Source01 (pfEvent name:\"MyEvent\")\n"
        L"pfUnwireEvent $Source01 2\n"
        L"pfSetNextEvent $AgeTest01 $MyEvent\n");
  }
  void ExpectEdits(const char* when) {
    EXPECT_EQ(Actions(L"Event01"), (Names{L"Birth01", L"MyForce", L"Speed01", L"Shape01", L"AgeTest01", L"Spawn01"}))
        << when;
    EXPECT_TRUE(Active(L"Event01", 1)) << when;
    EXPECT_TRUE(Active(L"Event01", 2)) << when;
    EXPECT_FALSE(Active(L"Event01", 3)) << when;
    EXPECT_EQ(Events(L"Source01"), (Names{L"Event01", L"MyEvent"})) << when;
    EXPECT_EQ(NextEvent(L"AgeTest01"), L"MyEvent") << when;
    EXPECT_EQ(Actions(L"Source01"), (Names{L"Render01"})) << when;
  }
  static WStr SpawnAdded() { return L"spawn = pfOperator name:\"Spawn01\"\npfAppendAction ev spawn\n"; }
};

TEST_F(PFSourceRecordTest, UsersEditsComeBackAfterTheMasterChanged) {
  const WStr master = SaveMaster();
  ReferenceAndEdit(master);
  ChangeMaster(master, SpawnAdded(), L", spawn");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  ExpectEdits("after the reload");
  // A second reload applies the same edits once more, not twice.
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  ExpectEdits("after a second reload");
}

}  // namespace
