// Switching the name prefix renames the reference's nodes, materials and
// layers. Undone and redone from the Edit menu, the switch takes its
// renames with it: the setting and the names always agree, a reload after
// it records none of the plug-in's renames as the user's, and the names
// survive a save and an open. Switching again gives single prefixes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "model/RefMaterial.h"
#include "model/RefNode.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct PrefixUndoCase {
  const char* label;
  bool switchOn;  // the undone switch turns the prefix on (else off)
  bool redo;      // the undo is redone
};

void PrintTo(const PrefixUndoCase& c, std::ostream* out) { *out << c.label; }

class NamePrefixUndoTest : public enginetest::SceneScriptFixture,
                           public ::testing::WithParamInterface<PrefixUndoCase> {
 protected:
  static std::string Named(bool prefixed, const char* name) { return (prefixed ? "master_" : "") + std::string(name); }
  static bool HasLayer(const std::string& name) {
    return GetCOREInterface()->GetLayerManager()->GetLayer(WStr::FromUTF8(name)) != nullptr;
  }

  // The setting, every name and the helper's notes agree with the prefix
  // state prefixed; no rename the user did not make is recorded.
  void ExpectNames(bool prefixed, const std::string& when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Run(L"hn.UseNamePrefix").i != 0, prefixed);
    for (const char* name : {"A", "B", "C"}) {
      EXPECT_EQ(Count(WStr::FromUTF8(Named(prefixed, name)).data()), 1) << name;
      EXPECT_EQ(Count(WStr::FromUTF8(Named(!prefixed, name)).data()), 0) << name;
    }
    EXPECT_EQ(Run(WStr::FromUTF8("$" + Named(prefixed, "A") + ".layer")).GetText().ToUTF8(), Named(prefixed, "Walls"));
    EXPECT_EQ(Run(WStr::FromUTF8("$" + Named(prefixed, "B") + ".layer")).GetText().ToUTF8(), Named(prefixed, "Roof"));
    EXPECT_EQ(Run(WStr::FromUTF8("$" + Named(prefixed, "A") + ".material.name")).GetText().ToUTF8(),
              Named(prefixed, "Red"));
    for (const char* layer : {"Walls", "Roof"}) EXPECT_FALSE(HasLayer(Named(!prefixed, layer))) << layer;
    EXPECT_FALSE(HasLayer("master_master_Walls"));

    VantorelHelper* helper = HelperOf(L"master");
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetCachedUseNamePrefix() != 0, prefixed);
    EXPECT_EQ(helper->RenamedLayers().Count(), 0);
    for (RefNode* record : helper->RefNodes()) {
      if (!record) continue;
      EXPECT_FALSE(record->IsOverridden(REFNODE_OVR_NAME | REFNODE_NAME_UNPREFIXED));
    }
    for (RefMaterial* record : helper->RefMaterials()) {
      if (!record) continue;
      EXPECT_EQ(record->GetFlags() & (REFMTL_OVR_NAME | REFMTL_NAME_UNPREFIXED), 0);
    }
  }
};

TEST_P(NamePrefixUndoTest, UndoAndRedoTakeTheRenamesWithTheSetting) {
  const PrefixUndoCase& c = GetParam();
  // The master: A (material Red) and C on Walls, B on Roof; its helper
  // node is "master".
  Run(WStr(L"red = standardMaterial name:\"Red\"\nbox name:\"A\" layer:\"Walls\" material:red\n") +
      L"box name:\"C\" layer:\"Walls\"\nbox name:\"B\" layer:\"Roof\"\nsaveMaxFile " + Quoted(FilePath("master.max")) +
      L"\nresetMaxFile #noPrompt\n");
  Run(WStr(L"scene = ") + Quoted(FilePath("scene.max")) + L"\nhn = Vantorel.AddVantorel " +
      Quoted(FilePath("master.max")) + L"\nh = hn.baseObject.VantorelHelper\n");
  if (!c.switchOn) Run(L"hn.UseNamePrefix = true");
  ExpectNames(!c.switchOn, "before the switch");

  Run(c.switchOn ? L"undo on (hn.UseNamePrefix = true)" : L"undo on (hn.UseNamePrefix = false)");
  ExpectNames(c.switchOn, "switched");
  Run(L"actionMan.executeAction 0 \"40015\"");
  ExpectNames(!c.switchOn, "undone");
  if (c.redo) {
    Run(L"actionMan.executeAction 0 \"40016\"");
    ExpectNames(c.switchOn, "redone");
  }
  const bool prefixed = c.redo ? c.switchOn : !c.switchOn;

  EXPECT_EQ(Run(L"h.Reload()").i, 1);
  ExpectNames(prefixed, "reloaded");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene\nhn = $master\nh = hn.baseObject.VantorelHelper");
  ExpectNames(prefixed, "opened");
  EXPECT_EQ(Run(L"h.Reload()").i, 1);
  ExpectNames(prefixed, "reloaded after the open");

  Run(prefixed ? L"hn.UseNamePrefix = false" : L"hn.UseNamePrefix = true");
  ExpectNames(!prefixed, "switched again");
  Run(prefixed ? L"hn.UseNamePrefix = true" : L"hn.UseNamePrefix = false");
  ExpectNames(prefixed, "switched back");
  EXPECT_EQ(Run(L"h.Reload()").i, 1);
  ExpectNames(prefixed, "reloaded at the end");
}

INSTANTIATE_TEST_SUITE_P(Switches, NamePrefixUndoTest,
                         ::testing::Values(PrefixUndoCase{"OnUndone", true, false},
                                           PrefixUndoCase{"OnUndoneRedone", true, true},
                                           PrefixUndoCase{"OffUndone", false, false},
                                           PrefixUndoCase{"OffUndoneRedone", false, true}),
                         [](const ::testing::TestParamInfo<PrefixUndoCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
