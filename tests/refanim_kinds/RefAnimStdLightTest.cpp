// Standard light records through the host, as a user works: a referenced
// light is edited, the master file changes, the reference is reloaded; the
// user's settings come back, everything else follows the file.
#include <set>
#include <string>

#include "CaseNames.h"
#include "CreateInstance.h"
#include "INode.h"
#include "Interface.h"
#include "RemapDir.h"
#include "StdObjects.h"
#include "ViewExp.h"
#include "refanim_kinds/RefAnimStdLight.h"
#include "tests/refanim_kinds/ObjectKindsScripts.h"

namespace {

using objectkinds::ObjectKindsScene;

class StdLightKindTest : public ObjectKindsScene {
 protected:
  // The master: a free spot with its settings, two boxes it can exclude.
  void MakeMaster() {
    MakeMasterAndReference(
        L"freeSpot name:\"Key\" pos:[0,0,100] multiplier:1.0\n"
        L"box name:\"Crate\" pos:[10,0,0]\n"
        L"box name:\"Shelf\" pos:[-10,0,0]\n");
  }
  // The master's next version: the light's multiplier and colour change,
  // its near attenuation is switched on, and a new box comes.
  void ChangeMasterLight() {
    ChangeMaster(
        L"k = freeSpot name:\"Key\" pos:[0,0,100] multiplier:3.0 rgb:(color 10 20 30)\n"
        L"k.baseObject.useNearAtten = true\n"
        L"a = box name:\"Crate\" pos:[10,0,0]\n"
        L"b = box name:\"Shelf\" pos:[-10,0,0]\n"
        L"c = box name:\"Lamp\" pos:[0,10,0]\n",
        L"k, a, b, c");
  }
  static GenLight* Light(const MCHAR* name = L"Key") {
    INode* node = GetCOREInterface()->GetINodeByName(name);
    return node ? dynamic_cast<GenLight*>(node->GetObjectRef()->FindBaseObject()) : nullptr;
  }
};

// One user edit of a referenced light, how to check it after the reload,
// and the override bit it sets (0: recorded by the light's parameters).
struct LightEdit {
  const wchar_t* label;
  const wchar_t* edit;
  const wchar_t* check;
  const wchar_t* expected;
  std::uint32_t bit;
};

class StdLightEditTest : public StdLightKindTest, public ::testing::WithParamInterface<LightEdit> {};

TEST_P(StdLightEditTest, TheUsersEditSurvivesAReloadAndTheMastersChangesShow) {
  const LightEdit& c = GetParam();
  MakeMaster();
  Run(c.edit);
  ChangeMasterLight();
  Reload();
  EXPECT_EQ(Show(c.check), WStr(c.expected).ToUTF8()) << c.label;
  // What the user did not touch follows the file.
  EXPECT_EQ(Show(L"$Key.baseObject.useNearAtten"), "true") << c.label;
  EXPECT_EQ(Show(L"$Lamp.name"), "Lamp") << c.label;
  if (WStr(c.label) != WStr(L"brighter")) {
    EXPECT_EQ(Show(L"$Key.multiplier"), "3.0") << c.label;
  }
  auto* record = RecordOn<RefAnimStdLight>(L"Key");
  ASSERT_NE(record, nullptr) << c.label;
  if (c.bit) {
    EXPECT_EQ(record->GetOverrideBits(), c.bit) << c.label;
    EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED)) << c.label;
  }
  // A second reload changes nothing.
  Reload();
  EXPECT_EQ(Show(c.check), WStr(c.expected).ToUTF8()) << c.label;
}

const LightEdit kLightEdits[] = {
    {L"brighter", L"$Key.multiplier = 2.5", L"$Key.multiplier", L"2.5", 0},
    {L"colour", L"$Key.rgb = color 255 0 0", L"$Key.rgb", L"(color 255 0 0)", 0},
    {L"shadows off", L"$Key.baseObject.castShadows = true", L"$Key.baseObject.castShadows", L"true", STDLIGHT_SHADOW},
    {L"light off", L"$Key.on = false", L"$Key.on", L"false", STDLIGHT_ON},
    {L"global shadows", L"$Key.useGlobalShadowSettings = false", L"$Key.useGlobalShadowSettings", L"false",
     STDLIGHT_USE_GLOBAL},
    {L"rectangle", L"$Key.coneShape = 2", L"$Key.coneShape", L"2", STDLIGHT_RECT_SPOT},
    {L"ambient only", L"$Key.ambientOnly = true", L"$Key.ambientOnly", L"true", STDLIGHT_AMBIENT_ONLY},
    {L"type", L"$Key.type = #omni", L"$Key.type", L"omni", STDLIGHT_TYPE},
    {L"decay", L"$Key.attenDecay = 3", L"$Key.attenDecay", L"3", STDLIGHT_DECAY},
    {L"projector map", L"$Key.projectorMap = bitmapTexture name:\"Gobo\" filename:\"gobo.png\"",
     L"$Key.projectorMap.name", L"Gobo", STDLIGHT_PROJ_MAP},
};

INSTANTIATE_TEST_SUITE_P(Edits, StdLightEditTest, ::testing::ValuesIn(kLightEdits), testsupport::CaseNames());

}  // namespace

namespace {

TEST_F(StdLightKindTest, ExcludedObjectsStayExcludedAfterAReload) {
  MakeMaster();
  Run(L"mine = box name:\"Mine\" pos:[0,0,-20]\nfloor = box name:\"Floor\"\n$Key.excludeList = #(mine, floor)");
  ChangeMasterLight();
  Reload();
  EXPECT_EQ(Show(L"for n in $Key.excludeList collect n.name"), "#(\"Mine\", \"Floor\")");
  EXPECT_EQ(Show(L"$Key.excludeList[1] == $Mine"), "true");
  EXPECT_EQ(Show(L"$Key.multiplier"), "3.0");
  auto* record = RecordOn<RefAnimStdLight>(L"Key");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetOverrideBits(), STDLIGHT_EXCLUSION);
  EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
}

TEST_F(StdLightKindTest, AnIncludeListKeepsItsMode) {
  MakeMaster();
  Run(L"mine = box name:\"Mine\"\n$Key.includeList = #(mine)");
  ChangeMasterLight();
  Reload();
  EXPECT_EQ(Show(L"for n in $Key.includeList collect n.name"), "#(\"Mine\")");
  EXPECT_EQ(Show(L"$Key.excludeList"), "undefined");
}

// An untouched list follows the file: the master's own exclusions, after
// the reload, name the reloaded nodes, and the record marks nothing.
TEST_F(StdLightKindTest, TheMastersExclusionListIsNotTakenForTheUsers) {
  MakeMasterAndReference(
      L"k = freeSpot name:\"Key\" pos:[0,0,100]\n"
      L"a = box name:\"Crate\" pos:[10,0,0]\n"
      L"k.excludeList = #(a)\n");
  ChangeMaster(
      L"k = freeSpot name:\"Key\" pos:[0,0,100]\n"
      L"a = box name:\"Crate\" pos:[10,0,0]\n"
      L"b = box name:\"Shelf\" pos:[-10,0,0]\n"
      L"k.excludeList = #(b)\n",
      L"k, a, b");
  for (int pass = 0; pass < 2; ++pass) {
    Reload();
    EXPECT_EQ(Show(L"for n in $Key.excludeList collect n.name"), "#(\"Shelf\")") << pass;
    auto* record = RecordOn<RefAnimStdLight>(L"Key");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetOverrideBits(), 0u) << pass;
    EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED)) << pass;
  }
}

// A record read from a scene file compares against the light it was given
// back, not against an empty copy.
TEST_F(StdLightKindTest, ALoadedRecordDoesNotTakeTheFilesExclusionListForTheUsers) {
  MakeMasterAndReference(
      L"k = freeSpot name:\"Key\" pos:[0,0,100]\n"
      L"a = box name:\"Crate\" pos:[10,0,0]\n"
      L"k.excludeList = #(a)\n");
  SaveAndOpen(FilePath("scene.max"));
  ChangeMaster(
      L"k = freeSpot name:\"Key\" pos:[0,0,100]\n"
      L"a = box name:\"Crate\" pos:[10,0,0]\n"
      L"b = box name:\"Shelf\" pos:[-10,0,0]\n"
      L"k.excludeList = #(b)\n",
      L"k, a, b");
  Reload();
  EXPECT_EQ(Show(L"for n in $Key.excludeList collect n.name"), "#(\"Shelf\")");
  auto* record = RecordOn<RefAnimStdLight>(L"Key");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetOverrideBits(), 0u);
  EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED));
}

TEST_F(StdLightKindTest, AViewportLookingThroughTheSpotLooksThroughTheReloadedOne) {
  MakeMaster();
  Run(L"viewport.activeViewport = 3\nviewport.setCamera $Key");
  ChangeMasterLight();
  Reload();
  EXPECT_EQ(Show(L"viewport.getCamera() == $Key"), "true");
  EXPECT_EQ(GetCOREInterface()->getViewExp(2).GetViewSpot(), GetCOREInterface()->GetINodeByName(L"Key"));
  EXPECT_EQ(GetCOREInterface()->getViewExp(0).GetViewSpot(), nullptr);
  auto* record = RecordOn<RefAnimStdLight>(L"Key");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetViewportMask(), 1 << 2);
}

TEST_F(StdLightKindTest, ATargetTheUserAddsJoinsTheReferenceAndStays) {
  MakeMaster();
  Run(L"$Key.target = targetObject name:\"Key.Target\" pos:[5,5,0]");
  EXPECT_EQ(Show(L"$Key.type"), "targetSpot");
  EXPECT_EQ(Run(L"ref.NumRefNodes()").i, 4);
  auto* record = RecordOn<RefAnimStdLight>(L"Key");
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->GetTargetName(), nullptr);
  EXPECT_EQ(*record->GetTargetName(), WStr(L"Key.Target"));
  ChangeMasterLight();
  Reload();
  EXPECT_EQ(Show(L"$Key.type"), "targetSpot");
  EXPECT_EQ(Show(L"$Key.target.name"), "Key.Target");
  EXPECT_EQ(Show(L"$Key.multiplier"), "3.0");
  // Removing the target again forgets its name.
  Run(L"$Key.target = undefined");
  record = RecordOn<RefAnimStdLight>(L"Key");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetTargetName(), nullptr);
  EXPECT_EQ(Show(L"$Key.type"), "freeSpot");
}

// An undone switch is not the user's: the next reload brings the file's.
struct UndoneEdit {
  const wchar_t* edit;
  const wchar_t* check;
  const char* fileValue;
};

class StdLightUndoTest : public StdLightKindTest, public ::testing::WithParamInterface<UndoneEdit> {};

TEST_P(StdLightUndoTest, AnUndoneEditFollowsTheFileAfterAReload) {
  MakeMaster();
  Run(WStr(L"undo on (") + GetParam().edit + L")");
  Run(L"actionMan.executeAction 0 \"40015\"");
  auto* record = RecordOn<RefAnimStdLight>(L"Key");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetOverrideBits(), 0u);
  EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED));
  ChangeMasterLight();
  Reload();
  EXPECT_EQ(Show(GetParam().check), GetParam().fileValue);
}

const UndoneEdit kUndoneEdits[] = {
    {L"$Key.attenDecay = 3", L"$Key.attenDecay", "1"},
    {L"$Key.on = false", L"$Key.on", "true"},
    {L"$Key.useGlobalShadowSettings = false", L"$Key.useGlobalShadowSettings", "true"},
    {L"$Key.projectorMap = bitmapTexture name:\"Gobo\"", L"$Key.projectorMap", "undefined"},
    {L"$Key.includeList = #($Crate)", L"$Key.excludeList", "#()"},
};

INSTANTIATE_TEST_SUITE_P(Undone, StdLightUndoTest, ::testing::ValuesIn(kUndoneEdits),
                         testsupport::CaseNamesBy([](const UndoneEdit& c) { return testsupport::CaseName(c.edit); }));

// An exclusion list the user set stays the user's when a later edit of the
// light is undone: the undo brings the light back to that list, which still
// differs from the file's.
class StdLightListThenUndoTest : public StdLightKindTest, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(StdLightListThenUndoTest, TheListIsKeptThroughTheReload) {
  MakeMaster();
  Run(L"mine = box name:\"Mine\"\n$Key.excludeList = #(mine, $Crate)");
  Run(WStr(L"undo on (") + GetParam() + L")");
  Run(L"actionMan.executeAction 0 \"40015\"");
  ASSERT_EQ(Show(L"for n in $Key.excludeList collect n.name"), "#(\"Mine\", \"Crate\")");
  ChangeMasterLight();
  Reload();
  EXPECT_EQ(Show(L"for n in $Key.excludeList collect n.name"), "#(\"Mine\", \"Crate\")");
  EXPECT_EQ(Show(L"$Key.excludeList[1] == $Mine"), "true");
  EXPECT_EQ(Show(L"$Key.multiplier"), "3.0");
}

INSTANTIATE_TEST_SUITE_P(LaterEdits, StdLightListThenUndoTest,
                         ::testing::Values(L"$Key.excludeList = #($Shelf)", L"$Key.includeList = #($Mine)",
                                           L"$Key.baseObject.castShadows = true", L"$Key.multiplier = 2.0"),
                         testsupport::CaseNamesBy([](const wchar_t* edit) { return testsupport::CaseName(edit); }));

// The user's edits kept in a saved scene: opened again, the master changed,
// reloaded, they are back.
TEST_F(StdLightKindTest, EditsSurviveSaveOpenAndReload) {
  MakeMaster();
  Run(L"$Key.baseObject.castShadows = true\n$Key.attenDecay = 2\n$Key.multiplier = 0.5\n"
      L"$Key.excludeList = #(box name:\"Mine\")\nviewport.setCamera $Key\n"
      L"$Key.projectorMap = bitmapTexture name:\"Gobo\"");
  // A reload collects what the user changed (as a save's own collect does).
  Reload();
  auto* before = RecordOn<RefAnimStdLight>(L"Key");
  ASSERT_NE(before, nullptr);
  const std::uint32_t overrides = before->GetOverrideBits();
  const std::uint32_t states = before->GetStateBits();
  const std::uint8_t views = before->GetViewportMask();
  SaveAndOpen(FilePath("scene.max"));
  auto* loaded = RecordOn<RefAnimStdLight>(L"Key");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetOverrideBits(), overrides);
  EXPECT_EQ(loaded->GetStateBits(), states);
  EXPECT_EQ(loaded->GetViewportMask(), views);
  EXPECT_EQ(loaded->GetFlags(), REFANIM_MODIFIED | REFANIM_LOCDEP);
  EXPECT_EQ(loaded->GetLightType(), FSPOT_LIGHT);
  EXPECT_EQ(loaded->GetDecayType(), DECAY_INV);
  EXPECT_NE(loaded->GetProjectorMap(), nullptr);
  ChangeMasterLight();
  Run(L"viewport.setCamera undefined");
  Reload();
  EXPECT_EQ(Show(L"$Key.baseObject.castShadows"), "true");
  EXPECT_EQ(Show(L"$Key.attenDecay"), "2");
  EXPECT_EQ(Show(L"$Key.multiplier"), "0.5");
  EXPECT_EQ(Show(L"$Key.projectorMap.name"), "Gobo");
  EXPECT_EQ(Show(L"for n in $Key.excludeList collect n.name"), "#(\"Mine\")");
  EXPECT_EQ(Show(L"$Key.baseObject.useNearAtten"), "true");
}

}  // namespace

namespace {

// The user puts a light of their own into a referenced node: the record
// puts it back after a reload and goes on recording that light, so that
// the next reload keeps it too.
TEST_F(StdLightKindTest, AReplacedLightIsPutBackAndStaysTheRecordedOne) {
  MakeMaster();
  INode* key = GetCOREInterface()->GetINodeByName(L"Key");
  ASSERT_NE(key, nullptr);
  auto* mine = static_cast<GenLight*>(CreateInstance(LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID));
  mine->GetParamBlock(0)->SetValue(light_multiplier, 0, 7.0f);
  key->SetObjectRef(mine);
  ChangeMasterLight();
  for (int pass = 0; pass < 2; ++pass) {
    Reload();
    EXPECT_EQ(Show(L"$Key.type"), "omni") << pass;
    EXPECT_EQ(Show(L"$Key.multiplier"), "7.0") << pass;
    INode* node = GetCOREInterface()->GetINodeByName(L"Key");
    ASSERT_NE(node, nullptr);
    auto* record = RecordOn<RefAnimStdLight>(L"Key");
    ASSERT_NE(record, nullptr) << pass;
    EXPECT_TRUE(record->TestFlag(REFANIM_REPLACED)) << pass;
    EXPECT_EQ(record->GetAnim(), node->GetObjectRef()->FindBaseObject()) << pass;
  }
}

}  // namespace

namespace {

// A cloned record that copies its light (a location-dependent one) compares
// against the copy's list, not against an empty one.
TEST_F(StdLightKindTest, ACloneKnowsItsLightsExclusionList) {
  MakeMasterAndReference(
      L"k = freeSpot name:\"Key\"\n"
      L"a = box name:\"Crate\"\n"
      L"k.excludeList = #(a)\n");
  auto* record = RecordOn<RefAnimStdLight>(L"Key");
  ASSERT_NE(record, nullptr);
  record->SetFlag(REFANIM_LOCDEP, TRUE, FALSE);
  RemapDir& remap = NewRemapDir();
  auto* copy = static_cast<RefAnimStdLight*>(record->Clone(remap));
  remap.DeleteThis();
  ASSERT_NE(copy->GetAnim(), nullptr);
  ASSERT_NE(copy->GetAnim(), record->GetAnim());
  EXPECT_EQ(copy->GetExclusionNodes().Count(), 1);
  EXPECT_EQ(copy->GetExclusionNodes()[0], GetCOREInterface()->GetINodeByName(L"Crate"));
  EXPECT_EQ(copy->GetStateBits(), record->GetStateBits());
  copy->MaybeAutoDelete();
}

}  // namespace

namespace {

// The user's list of a referenced light names referenced nodes of the same
// file (and maybe nodes of their own): after every reload, and after the
// scene is saved, opened and reloaded, the list names the nodes in the
// scene now, once each, in the user's mode.
struct ReferencedExclusion {
  const wchar_t* label;
  const wchar_t* edit;
  bool include;
  std::set<std::string> names;
};

void ExpectListNamesTheSceneNodes(const ReferencedExclusion& c, const char* when) {
  INode* key = GetCOREInterface()->GetINodeByName(L"Key");
  ASSERT_NE(key, nullptr) << c.label << " " << when;
  auto* light = dynamic_cast<LightObject*>(key->GetObjectRef()->FindBaseObject());
  ASSERT_NE(light, nullptr) << c.label << " " << when;
  ExclList* list = light->GetExclList();
  ASSERT_NE(list, nullptr) << c.label << " " << when;
  EXPECT_EQ(list->TestFlag(NT_INCLUDE) != FALSE, c.include) << c.label << " " << when;
  std::set<std::string> names;
  for (int i = 0; i < list->Count(); ++i) {
    INode* node = (*list)[i];
    ASSERT_NE(node, nullptr) << c.label << " " << when << " entry " << i;
    names.insert(WStr(node->GetName()).ToUTF8());
    EXPECT_EQ(node, GetCOREInterface()->GetINodeByName(node->GetName())) << c.label << " " << when << " entry " << i;
  }
  EXPECT_EQ(names, c.names) << c.label << " " << when;
  EXPECT_EQ(list->Count(), static_cast<int>(c.names.size())) << c.label << " " << when;
}

class StdLightReferencedExclusionTest : public StdLightKindTest,
                                        public ::testing::WithParamInterface<ReferencedExclusion> {};

TEST_P(StdLightReferencedExclusionTest, TheListNamesTheReloadedNodes) {
  const ReferencedExclusion& c = GetParam();
  MakeMaster();
  Run(c.edit);
  ExpectListNamesTheSceneNodes(c, "edited");
  ChangeMasterLight();
  Reload();
  ExpectListNamesTheSceneNodes(c, "first reload");
  EXPECT_EQ(Show(L"$Key.multiplier"), "3.0") << c.label;
  Reload();
  ExpectListNamesTheSceneNodes(c, "second reload");
  SaveAndOpen(FilePath("scene.max"));
  ExpectListNamesTheSceneNodes(c, "opened");
  Reload();
  ExpectListNamesTheSceneNodes(c, "reload after open");
  auto* record = RecordOn<RefAnimStdLight>(L"Key");
  ASSERT_NE(record, nullptr) << c.label;
  EXPECT_EQ(record->GetOverrideBits(), STDLIGHT_EXCLUSION) << c.label;
}

const ReferencedExclusion kReferencedExclusions[] = {
    {L"exclude a referenced box", L"$Key.excludeList = #($Crate)", false, {"Crate"}},
    {L"include a referenced box", L"$Key.includeList = #($Crate)", true, {"Crate"}},
    {L"exclude both referenced boxes", L"$Key.excludeList = #($Shelf, $Crate)", false, {"Crate", "Shelf"}},
    {L"a referenced box and the user's own",
     L"$Key.excludeList = #($Crate, box name:\"Mine\")",
     false,
     {"Crate", "Mine"}},
    {L"include the user's own and a referenced box",
     L"$Key.includeList = #(box name:\"Mine\", $Shelf)",
     true,
     {"Mine", "Shelf"}},
};

INSTANTIATE_TEST_SUITE_P(Lists, StdLightReferencedExclusionTest, ::testing::ValuesIn(kReferencedExclusions),
                         testsupport::CaseNames());

// The master lists the boxes before the light: the boxes' records put their
// fresh nodes back before the light's record takes over the user's list.
TEST_F(StdLightKindTest, TheListNamesTheReloadedNodesWhenTheBoxesComeFirst) {
  MakeMasterAndReference(
      L"box name:\"Crate\" pos:[10,0,0]\n"
      L"box name:\"Shelf\" pos:[-10,0,0]\n"
      L"freeSpot name:\"Key\" pos:[0,0,100]\n");
  const ReferencedExclusion& c = kReferencedExclusions[0];
  Run(c.edit);
  for (const char* when : {"first reload", "second reload"}) {
    Reload();
    ExpectListNamesTheSceneNodes(c, when);
  }
}

// The scene is saved straight after the edit (its save collects the list),
// opened again and reloaded.
TEST_P(StdLightReferencedExclusionTest, TheListNamesTheReloadedNodesAfterSaveAndOpen) {
  const ReferencedExclusion& c = GetParam();
  MakeMaster();
  Run(c.edit);
  SaveAndOpen(FilePath("scene.max"));
  ExpectListNamesTheSceneNodes(c, "opened");
  for (const char* when : {"first reload", "second reload"}) {
    Reload();
    ExpectListNamesTheSceneNodes(c, when);
  }
}

}  // namespace
