// Advanced reset from scripts: chosen kinds of overrides on chosen
// references or nodes, followed by a reload of the references concerned.
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "engine/AdvancedReset.h"
#include "model/RefNode.h"
#include "tests/engine/OperationsTestScene.h"

namespace {

class AdvancedResetTest : public opstest::OperationsFixture {
 protected:
  // The reference with the user's edits: lamp renamed, lid hidden, crate
  // given a material of the user's.
  VantorelHelper* EditedReference() {
    VantorelHelper* helper = Reference(SaveMaster());
    EditContent();
    Run(L"$Crate.material = standardMaterial name:\"Blue\"");
    return helper;
  }
  static bool LampRenamed() { return Count(L"MyLamp") == 1 && Count(L"Lamp") == 0; }
  static bool LidHidden() { return Run(L"$Lid.isHidden").i != 0; }
  static WStr CrateMaterial() { return Run(L"$Crate.material.name").GetText(); }
};

TEST_F(AdvancedResetTest, FlagsFollowTheBitArraysAndAMissingArrayMeansAll) {
  EXPECT_EQ(BuildResetFlags(nullptr, nullptr), 0x7F8 | 0xFF800);
  BitArray lights(3);
  lights.Set(2);
  BitArray material(4);
  material.Set(3);
  EXPECT_EQ(BuildResetFlags(&lights, &material), 0x20 | 0x4000);
  // Both ends of each array: the first and the last bit that count, and
  // bits beyond them that do not.
  BitArray wide(12);
  wide.Set(0);
  wide.Set(7);
  wide.Set(8);
  wide.Set(11);
  EXPECT_EQ(BuildResetFlags(&wide, &wide), 0x8 | 0x400 | 0x800 | 0x40000 | 0x80000);
  BitArray empty;
  EXPECT_EQ(BuildResetFlags(&empty, &empty), 0);
}

TEST_F(AdvancedResetTest, HelperPathResetsOnlyTheChosenPartsAndReloads) {
  VantorelHelper* helper = EditedReference();
  ASSERT_NE(helper, nullptr);
  ASSERT_TRUE(LampRenamed());
  // Parameters bit 6 (1-based 7): names only.
  Run(L"Vantorel.AdvancedReset references:#(1) parameters:#(7)");
  EXPECT_EQ(Count(L"Lamp"), 1);
  EXPECT_EQ(Count(L"MyLamp"), 0);
  EXPECT_TRUE(LidHidden());
  EXPECT_EQ(CrateMaterial(), WStr(L"Blue"));
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  EXPECT_FALSE(IsInOperation());
}

TEST_F(AdvancedResetTest, MaterialPartResetsTheNodesMaterialOverride) {
  VantorelHelper* helper = EditedReference();
  ASSERT_NE(helper, nullptr);
  Run(L"Vantorel.AdvancedReset references:#(1) parameters:#(4)");
  EXPECT_EQ(CrateMaterial(), WStr(L"Red"));
  EXPECT_TRUE(LampRenamed());
  EXPECT_TRUE(LidHidden());
}

// Selected in the manager and no other argument: every override, the
// deleted names and the layer tables go, and the helper is reloaded.
TEST_F(AdvancedResetTest, NoArgumentsResetEverythingOnTheHelpersSelectedInTheManager) {
  VantorelHelper* helper = EditedReference();
  ASSERT_NE(helper, nullptr);
  Run(L"delete $Lid");
  ASSERT_EQ(helper->NodesToDelete().Count(), 1);
  Run(L"ref.SelectedInManager = true");
  Run(L"Vantorel.AdvancedReset()");
  EXPECT_EQ(helper->NodesToDelete().Count(), 0);
  EXPECT_EQ(Count(L"Lamp"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);
  EXPECT_FALSE(LidHidden());
  EXPECT_EQ(CrateMaterial(), WStr(L"Red"));
  EXPECT_TRUE(helper->IsLoaded());
}

TEST_F(AdvancedResetTest, NodePathResetsOnlyTheGivenNodes) {
  VantorelHelper* helper = EditedReference();
  ASSERT_NE(helper, nullptr);
  Run(L"Vantorel.AdvancedReset nodes:#($Lid)");
  EXPECT_FALSE(LidHidden());
  EXPECT_TRUE(LampRenamed());
  EXPECT_EQ(CrateMaterial(), WStr(L"Blue"));
  // The selection, by selection:2.
  Run(L"select $MyLamp\nVantorel.AdvancedReset selection:2");
  EXPECT_EQ(Count(L"Lamp"), 1);
  EXPECT_EQ(CrateMaterial(), WStr(L"Blue"));
}

// A name reset with the name prefix on gives the node the file's name
// under the prefix, whether the user's name carried the prefix or not: the
// prefix follows the helper again (switched off, a later rename).
struct PrefixedNameResetCase {
  const char* name;
  const wchar_t* usersName;
};

void PrintTo(const PrefixedNameResetCase& c, std::ostream* os) { *os << c.name; }

class PrefixedNameResetTest : public AdvancedResetTest, public ::testing::WithParamInterface<PrefixedNameResetCase> {};

TEST_P(PrefixedNameResetTest, ResetNameTakesThePrefixBack) {
  ASSERT_NE(Reference(SaveMaster()), nullptr);
  Run(WStr(L"ref.UseNamePrefix = true\n$master_Lamp.name = \"") + GetParam().usersName + L"\"");
  ASSERT_EQ(Count(GetParam().usersName), 1);
  Run(WStr(L"Vantorel.AdvancedReset nodes:#($") + GetParam().usersName + L") parameters:#(7)");
  EXPECT_EQ(Count(L"master_Lamp"), 1);
  Run(L"ref.Reload()");
  EXPECT_EQ(Count(L"master_Lamp"), 1);
  Run(L"ref.UseNamePrefix = false");
  EXPECT_EQ(Count(L"Lamp"), 1);
  // A new rename under the prefix is stored without it.
  Run(L"ref.UseNamePrefix = true\n$master_Lamp.name = \"master_Bulb\"\nref.UseNamePrefix = false");
  EXPECT_EQ(Count(L"Bulb"), 1);
}

INSTANTIATE_TEST_SUITE_P(UsersNames, PrefixedNameResetTest,
                         ::testing::Values(PrefixedNameResetCase{"WithThePrefix", L"master_MyLamp"},
                                           PrefixedNameResetCase{"WithoutThePrefix", L"MyLamp"}),
                         testsupport::CaseNames());

// Values the record finds by comparing the node with what it stored: a
// reset of their category brings the file's values back, whether or not a
// save collected the edit before, and the override stays off over further
// reloads, saves and opens until the user edits again.
struct ComparedValueCase {
  const char* name;
  const wchar_t* edit;
  const wchar_t* value;  // an expression that shows the value
  const wchar_t* fileValue;
  const wchar_t* category;  // the reset's parameters
  std::uint32_t bit;
  bool savedFirst;
};

void PrintTo(const ComparedValueCase& c, std::ostream* os) { *os << c.name; }

class ComparedValueResetTest : public AdvancedResetTest, public ::testing::WithParamInterface<ComparedValueCase> {
 protected:
  static RefNode* Crate() { return GetRefNodeFromAnim(GetCOREInterface()->GetINodeByName(L"Crate")); }
  static std::string Show(const WStr& expr) { return Run(WStr(L"(") + expr + L") as string").GetText().ToUTF8(); }
};

TEST_P(ComparedValueResetTest, ResetBringsTheFilesValueBackForGood) {
  const ComparedValueCase& c = GetParam();
  const WStr scene = FilePath("scene.max");
  ASSERT_NE(Reference(SaveMaster()), nullptr);
  Run(c.edit);
  if (c.savedFirst) Run(WStr(L"saveMaxFile \"") + scene + L"\"");
  const std::string edited = Show(c.value);
  const std::string fileValue = WStr(c.fileValue).ToUTF8();
  ASSERT_NE(edited, fileValue);
  Run(WStr(L"Vantorel.AdvancedReset nodes:#($Crate) parameters:") + c.category);
  EXPECT_EQ(Show(c.value), fileValue);
  ASSERT_NE(Crate(), nullptr);
  EXPECT_FALSE(Crate()->IsOverridden(c.bit));
  Run(L"ref.Reload()");
  EXPECT_EQ(Show(c.value), fileValue);
  Run(WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\nref = $master");
  EXPECT_EQ(Show(c.value), fileValue);
  ASSERT_NE(Crate(), nullptr);
  EXPECT_FALSE(Crate()->IsOverridden(c.bit));
  // A new edit is the user's again.
  Run(c.edit);
  Run(L"ref.Reload()");
  EXPECT_EQ(Show(c.value), edited);
  EXPECT_TRUE(Crate()->IsOverridden(c.bit));
}

const ComparedValueCase kComparedValues[] = {
    {"ObjectOffset", L"$Crate.objectOffsetPos = [1,2,3]", L"$Crate.objectOffsetPos", L"[0,0,0]", L"#(3)",
     REFNODE_OVR_OBJECT_OFFSET_TM, false},
    {"ObjectOffsetSaved", L"$Crate.objectOffsetPos = [1,2,3]", L"$Crate.objectOffsetPos", L"[0,0,0]", L"#(3)",
     REFNODE_OVR_OBJECT_OFFSET_TM, true},
    {"SkinPose", L"$Crate.skinPos = [4,5,6]", L"$Crate.skinPos", L"[0,0,0]", L"#(3)", REFNODE_OVR_SKIN_POSE, false},
    {"SkinPoseSaved", L"$Crate.skinPos = [4,5,6]", L"$Crate.skinPos", L"[0,0,0]", L"#(3)", REFNODE_OVR_SKIN_POSE,
     true},
    {"TransformLocks", L"setTransformLockFlags $Crate #(1, 5)", L"getTransformLockFlags $Crate", L"#()", L"#(3)",
     REFNODE_OVR_TM_LOCKS, false},
    {"TransformLocksSaved", L"setTransformLockFlags $Crate #(1, 5)", L"getTransformLockFlags $Crate", L"#()", L"#(3)",
     REFNODE_OVR_TM_LOCKS, true},
};

INSTANTIATE_TEST_SUITE_P(Values, ComparedValueResetTest, ::testing::ValuesIn(kComparedValues),
                         testsupport::CaseNames());

// One part reset on a reference carrying an edit of every part, loaded or
// unloaded when the reset comes: that part shows the file's state, every
// other edit stays, through a save, a reopen and a reload.
struct ResetPart {
  const char* name;
  const wchar_t* edit;
  const wchar_t* value;  // an expression that shows the part's state
  const wchar_t* edited;
  const wchar_t* fileValue;
};

const ResetPart kResetParts[] = {
    {"Object", L"$Crate.height = 50", L"$Crate.height", L"50.0", L"10.0"},
    {"Modifiers", L"addModifier $Lid (bend angle:30)", L"$Lid.modifiers.count", L"1", L"0"},
    {"ObjectOffset", L"$Crate.objectOffsetPos = [1,2,3]", L"$Crate.objectOffsetPos", L"[1,2,3]", L"[0,0,0]"},
    {"Material", L"$Crate.material = standardMaterial name:\"Blue\"", L"$Crate.material.name", L"Blue", L"Red"},
    {"Properties", L"$Lid.isHidden = true", L"$Lid.isHidden", L"true", L"false"},
    {"Hierarchy", L"$Lid.parent = undefined", L"$Lid.parent == undefined", L"true", L"false"},
    {"Name", L"$Lamp.name = \"MyLamp\"", L"$MyLamp == undefined", L"false", L"true"},
    {"Layer", L"$Crate.layer = \"Other\"", L"$Crate.layer", L"Other", L"Props"},
    {"DeletedNames", L"delete $Gone", L"$Gone == undefined", L"true", L"false"},
};

struct PartResetCase {
  int part;  // index into kResetParts, the reset's parameters bit
  bool unloaded;
};

void PrintTo(const PartResetCase& c, std::ostream* os) {
  *os << kResetParts[c.part].name << (c.unloaded ? "Unloaded" : "Loaded");
}

class PartResetTest : public AdvancedResetTest, public ::testing::WithParamInterface<PartResetCase> {
 protected:
  static std::string Show(const wchar_t* expr) {
    return Run(WStr(L"(") + expr + L") as string").GetText().ToUTF8();
  }
  // Every part shows the file's state for the reset one, the user's for
  // the others.
  static void ExpectOnlyResetPart(int reset, const char* when) {
    SCOPED_TRACE(when);
    for (int k = 0; k < static_cast<int>(std::size(kResetParts)); ++k) {
      const ResetPart& part = kResetParts[k];
      EXPECT_EQ(Show(part.value), WStr(k == reset ? part.fileValue : part.edited).ToUTF8()) << part.name;
    }
  }
};

TEST_P(PartResetTest, OnlyTheResetPartShowsTheFile) {
  const PartResetCase& c = GetParam();
  const WStr master = FilePath("parts.max");
  const WStr scene = FilePath("scene.max");
  Run(WStr(L"red = standardMaterial name:\"Red\"\n") +
      L"crate = box name:\"Crate\" height:10 material:red layer:\"Props\"\n"
      L"lid = box name:\"Lid\" pos:[0,0,10] parent:crate\n"
      L"lamp = box name:\"Lamp\" pos:[0,-40,60]\n"
      L"gone = box name:\"Gone\" pos:[0,0,-50]\n"
      L"saveMaxFile \"" + master + L"\"\nresetMaxFile #noPrompt\n");
  ASSERT_NE(Reference(master), nullptr);
  for (const ResetPart& part : kResetParts) Run(part.edit);
  ExpectOnlyResetPart(-1, "edited");
  if (c.unloaded) Run(L"ref.Unload()");
  WStr parameters;
  parameters.printf(L"%d", c.part + 1);
  Run(WStr(L"Vantorel.AdvancedReset references:#(1) parameters:#(") + parameters + L")");
  ExpectOnlyResetPart(c.part, "after the reset");
  Run(WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"");
  ExpectOnlyResetPart(c.part, "reopened");
  Run(L"Vantorel.ReloadVantorel #(1)");
  ExpectOnlyResetPart(c.part, "reloaded");
}

std::vector<PartResetCase> AllPartResets() {
  std::vector<PartResetCase> cases;
  for (int k = 0; k < static_cast<int>(std::size(kResetParts)); ++k)
    for (bool unloaded : {false, true}) cases.push_back({k, unloaded});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Parts, PartResetTest, ::testing::ValuesIn(AllPartResets()), testsupport::CaseNames());

TEST_F(AdvancedResetTest, EmptyListsOutOfRangePositionsAndOtherSelectionsDoNothing) {
  VantorelHelper* helper = EditedReference();
  ASSERT_NE(helper, nullptr);
  Run(L"ref.SelectedInManager = true");
  const int serial = GetOperationSerial();
  for (const MCHAR* call : {L"Vantorel.AdvancedReset references:#()", L"Vantorel.AdvancedReset references:#(0, 2)",
                            L"Vantorel.AdvancedReset selection:3", L"Vantorel.AdvancedReset nodes:#()"}) {
    Run(call);
    EXPECT_TRUE(LampRenamed()) << WStr(call).ToUTF8();
    EXPECT_TRUE(LidHidden()) << WStr(call).ToUTF8();
    EXPECT_EQ(GetOperationSerial(), serial) << WStr(call).ToUTF8();
  }
}

TEST_F(AdvancedResetTest, AppendIfAbsentKeepsEachHelperOnce) {
  VantorelHelper* a = MakeHelper(L"A");
  VantorelHelper* b = MakeHelper(L"B");
  Tab<VantorelHelper*> list;
  EXPECT_TRUE(AppendIfAbsent(list, a));
  EXPECT_TRUE(AppendIfAbsent(list, b));
  EXPECT_FALSE(AppendIfAbsent(list, a));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], a);
  EXPECT_EQ(list[1], b);
}

// A copy made while the master lacks an edited node keeps that node's
// record with the user's edit, and takes the node once the master has it
// again. A reset of the copy, by part or by the node's kind, reaches that
// record like any other: the node shows the file's material from then on,
// through a save and reopen, while the original keeps the user's.
class AbsentNodeCopyResetTest : public AdvancedResetTest, public ::testing::WithParamInterface<const wchar_t*> {
 protected:
  static std::string LampMaterialOf(int reference) {
    WStr index;
    index.printf(L"%d", reference);
    return Run(WStr(L"m = \"none\"\nfor x in (Vantorel.GetVantorel ") + index +
               L").GetNodes() do if x.name == \"Lamp\" do m = if x.material == undefined then \"file\" else "
               L"x.material.name\nm")
        .GetText()
        .ToUTF8();
  }
};

TEST_P(AbsentNodeCopyResetTest, ResetReachesTheRecordOfANodeTheCopyNeverLoaded) {
  const WStr master = SaveMaster();
  const WStr full = SaveMaster("full.max");
  const WStr withoutLamp = FilePath("nolamp.max");
  Run(WStr(L"crate = box name:\"Crate\" pos:[10,0,0] material:(standardMaterial name:\"Red\") layer:\"Props\"\n") +
      L"lid = box name:\"Lid\" pos:[10,0,10] parent:crate\n"
      L"saveMaxFile \"" + withoutLamp + L"\"\nresetMaxFile #noPrompt\n");
  ASSERT_NE(Reference(master), nullptr);
  Run(L"$Lamp.material = standardMaterial name:\"Blue\"");
  Run(WStr(L"renameFile \"") + master + L"\" \"" + FilePath("old.max") + L"\"\nrenameFile \"" + withoutLamp +
      L"\" \"" + master + L"\"\nref.Reload()");
  ASSERT_EQ(Count(L"Lamp"), 0);
  Run(L"Vantorel.DuplicateVantorel #(1)");
  ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, 2);
  Run(WStr(L"deleteFile \"") + master + L"\"\nrenameFile \"" + full + L"\" \"" + master + L"\"");
  Run(WStr(L"Vantorel.AdvancedReset references:#(2) ") + GetParam());
  EXPECT_EQ(LampMaterialOf(2), "file");
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(LampMaterialOf(1), "Blue");
  const WStr scene = FilePath("scene.max");
  Run(WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene +
      L"\"\nVantorel.ReloadVantorel #(1, 2)");
  EXPECT_EQ(LampMaterialOf(2), "file") << "reopened";
  EXPECT_EQ(LampMaterialOf(1), "Blue") << "reopened";
}

INSTANTIATE_TEST_SUITE_P(Resets, AbsentNodeCopyResetTest, ::testing::Values(L"parameters:#(4)", L"category:#(1)"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                           return info.index == 0 ? std::string("MaterialPart") : std::string("GeometryKind");
                         });


// A reset whose reload is refused (the master cannot be read) has still
// changed the records, in ways an undo cannot take back in full: nothing
// of it is left to undo. The user's undo after it changes nothing, and once
// the file is back the reload shows the reset, before and after a save and
// reopen, with no record holding a material the scene has dropped.
class RefusedReloadResetTest : public AdvancedResetTest, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(RefusedReloadResetTest, UndoAfterTheResetTakesNothingBack) {
  const WStr master = SaveMaster();
  ASSERT_NE(Reference(master), nullptr);
  Run(L"undo on ($Crate.material = standardMaterial name:\"Blue\")\n"
      L"undo on ($Lamp.parent = $Crate)\n"
      L"undo on ($Lamp.name = \"MyLamp\")\n"
      L"undo on ($Lid.isHidden = true)");
  const WStr away = FilePath("away.max");
  Run(WStr(L"renameFile \"") + master + L"\" \"" + away + L"\"");
  Run(WStr(L"undo on (Vantorel.AdvancedReset ") + GetParam() + L")");
  // The scene still shows the edits: the reload was refused.
  EXPECT_EQ(CrateMaterial(), WStr(L"Blue"));
  EXPECT_TRUE(LidHidden());
  Run(L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40015\"");
  EXPECT_EQ(CrateMaterial(), WStr(L"Blue"));
  EXPECT_TRUE(LidHidden());

  Run(WStr(L"renameFile \"") + away + L"\" \"" + master + L"\"");
  const WStr scene = FilePath("scene.max");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "reloaded" : "saved, reopened and reloaded");
    EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
    EXPECT_EQ(CrateMaterial(), WStr(L"Red"));
    EXPECT_FALSE(LidHidden());
    EXPECT_EQ(Count(L"Lamp"), 1);
    EXPECT_EQ(Count(L"MyLamp"), 0);
    EXPECT_EQ(Run(L"$Lamp.parent == undefined").i, TRUE);
    if (pass == 0) Run(WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"");
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, RefusedReloadResetTest,
                         ::testing::Values(L"references:#(1)", L"nodes:#($Crate, $MyLamp, $Lid)"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                           return info.index == 0 ? std::string("HelperPath") : std::string("NodePath");
                         });

}  // namespace
