// The Checker map: its values and its two colour maps in a block (the maps
// also its sub-anims), and every field kept through save and open, through a copy
// and through scripts.
#include <gtest/gtest.h>

#include "Checker.h"
#include "CreateInstance.h"
#include "Hold.h"
#include "Interface.h"
#include "ParamBlock2.h"
#include "RemapDir.h"
#include "SceneFile.h"
#include "StdObjects.h"
#include "ScriptFixture.h"
#include "../scene/SceneTestUtil.h"

namespace {

using scenetest::MsgRecorder;

// A flags value away from the default, copied into mtlFlags. The tests only compare it unchanged
// across save, open and copy.
constexpr ULONG kEditorFlags = 0x20208;

// A checker with every field set away from its default: colour 1's slot
// holds a bitmap, colour 2's another checker.
Checker* MakeFullChecker() {
  // Made through the class registry so the map has the same class the scene reader and scripts
  // build.
  auto* c = static_cast<Checker*>(CreateInstance(TEXMAP_CLASS_ID, CHECKER_TEX_CLASS_ID));
  c->SetName(L"Tiles");
  c->SetGBufID(7);
  c->mtlFlags = kEditorFlags;
  c->SetColor(0, Color{0.8f, 0.1f, 0.2f}, 0);
  c->SetColor(1, Color{0.1f, 0.3f, 0.9f}, 0);
  c->SetTiling(4.5f, 0);
  // The bitmap in slot 0 carries both a name and a file, so Of can check each one after a round
  // trip.
  auto* wood = new BitmapTex();
  wood->SetName(L"Wood");
  wood->SetMapName(L"wood.png");
  c->SetSubTexmap(0, wood);
  // The inner checker gets its own colour and tiling, so its fields can be told apart from the
  // outer one's.
  auto* inner = new Checker();
  inner->SetName(L"Inner");
  inner->SetColor(0, Color{0.5f, 0.5f, 0.0f}, 0);
  inner->SetTiling(2.0f, 0);
  c->SetSubTexmap(1, inner);
  return c;
}

// Every field of a checker as plain values: its own, its bitmap's (slot 0)
// and its inner checker's (slot 1).
struct CheckerFields {
  WStr name;
  ULONG effectsChannel = 0;
  ULONG flags = 0;
  // One RGB row per map slot, filled from GetColor at time 0.
  float colors[Checker::kNumMaps][3] = {};
  float tiling = 0;
  WStr woodName, woodFile;
  WStr innerName;
  float innerColor[3] = {};
  float innerTiling = 0;
  // Records only whether the inner checker's slot 0 is filled, so two results compare without
  // comparing map pointers.
  bool innerHasMap = false;

  // Copies the channels into a plain array so the defaulted == compares colours element by
  // element.
  static void Put(const Color& c, float (&to)[3]) {
    to[0] = c.r;
    to[1] = c.g;
    to[2] = c.b;
  }
  // Reads every field at time 0. A slot holding a map of the wrong kind, or none, leaves that
  // map's fields at their defaults (empty names, zeros), so a swapped or lost map shows as a
  // mismatch rather than a crash.
  static CheckerFields Of(Checker* c) {
    CheckerFields f;
    f.name = c->GetName();
    f.effectsChannel = c->GetGBufID();
    f.flags = c->mtlFlags;
    for (int i = 0; i < Checker::kNumMaps; ++i) Put(c->GetColor(i, 0), f.colors[i]);
    f.tiling = c->GetTiling(0);
    if (auto* wood = dynamic_cast<BitmapTex*>(c->GetSubTexmap(0))) {
      f.woodName = wood->GetName();
      f.woodFile = wood->GetMapName();
    }
    if (auto* inner = dynamic_cast<Checker*>(c->GetSubTexmap(1))) {
      f.innerName = inner->GetName();
      Put(inner->GetColor(0, 0), f.innerColor);
      f.innerTiling = inner->GetTiling(0);
      f.innerHasMap = inner->GetSubTexmap(0) != nullptr;
    }
    return f;
  }
  // The defaulted equality compares every member, arrays included, so one differing field fails
  // the whole comparison.
  bool operator==(const CheckerFields&) const = default;
};

using CheckerMap = HostFixture;

TEST_F(CheckerMap, SaveAndOpenGiveBackEveryField) {
  StdMat* mtl = NewDefaultStdMat(L"Floor");
  Checker* original = MakeFullChecker();
  // Hung on a box's material so the save reaches the checker and the open can find it through the
  // node.
  mtl->SetSubTexmap(0, original);
  GetCOREInterface()
      ->CreateObjectNode(static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)), L"Crate")
      ->SetMtl(mtl);
  // The expected fields are read before saving, so the comparison never touches the original after
  // the scene is replaced.
  const CheckerFields expected = CheckerFields::Of(original);
  const WStr path = WStr::FromUTF8(host::TestTempFolder() + "/checker.vtscene");
  host::SaveScene(path);
  host::OpenScene(path);

  INode* crate = GetCOREInterface()->GetINodeByName(L"Crate");
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(crate->GetMtl(), nullptr);
  auto* opened = dynamic_cast<Checker*>(crate->GetMtl()->GetSubTexmap(0));
  ASSERT_NE(opened, nullptr);
  // The opened map must be a new object, so the match comes from the file and not from the old
  // pointer.
  EXPECT_NE(opened, original);
  EXPECT_TRUE(CheckerFields::Of(opened) == expected);
  // Guards against both sides matching while empty: the expected fields really hold the bitmap's
  // file.
  EXPECT_EQ(expected.woodFile, WStr(L"wood.png"));
}

TEST_F(CheckerMap, CloneCopiesEveryFieldAndTheMapsOnce) {
  Checker* original = MakeFullChecker();
  original->HoldInScene();
  // CloneRefHierarchy copies the checker together with what it references; the three checks below
  // require a new block and new maps in both slots.
  auto* copy = static_cast<Checker*>(CloneRefHierarchy(original));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(CheckerFields::Of(copy) == CheckerFields::Of(original));
  EXPECT_NE(copy->GetParamBlock(), original->GetParamBlock());
  EXPECT_NE(copy->GetSubTexmap(0), original->GetSubTexmap(0));
  EXPECT_NE(copy->GetSubTexmap(1), original->GetSubTexmap(1));

  // A map in both slots stays one map in the copy.
  original->SetSubTexmap(1, original->GetSubTexmap(0));
  // The clone keeps shared identity: one map in both slots of the original becomes one new map
  // used by both slots of the copy.
  auto* shared = static_cast<Checker*>(CloneRefHierarchy(original));
  EXPECT_EQ(shared->GetSubTexmap(0), shared->GetSubTexmap(1));
  EXPECT_NE(shared->GetSubTexmap(0), original->GetSubTexmap(0));
  copy->DeleteMe();
  shared->DeleteMe();
  original->DeleteMe();
}

TEST_F(CheckerMap, MapsAreTextureMapValuesOfItsBlockAndItsSubAnims) {
  Checker* c = MakeFullChecker();
  c->HoldInScene();
  EXPECT_EQ(c->SuperClassID(), TEXMAP_CLASS_ID);
  ASSERT_EQ(c->NumSubs(), 3);
  // One reference (the block) but three sub-anims: the block first, then the two maps that the
  // block holds as texture-map parameters.
  ASSERT_EQ(c->NumRefs(), 1);
  EXPECT_EQ(c->NumSubTexmaps(), 2);
  EXPECT_EQ(c->SubAnim(0), c->GetParamBlock());
  EXPECT_EQ(c->GetReference(0), c->GetParamBlock());
  EXPECT_EQ(c->GetParamBlock(0), c->GetParamBlock());
  EXPECT_EQ(c->GetParamBlockByID(0), c->GetParamBlock());
  IParamBlock2* block = c->GetParamBlock();
  for (int i = 0; i < Checker::kNumMaps; ++i) {
    // Slot 0 is read from checker_map1 and slot 1 from checker_map2.
    const ParamID id = i == 0 ? checker_map1 : checker_map2;
    EXPECT_EQ(block->GetParamDef(id).type, TYPE_TEXMAP);
    EXPECT_EQ(block->GetReferenceTarget(id), c->GetSubTexmap(i));
    EXPECT_EQ(c->SubAnim(i + 1), c->GetSubTexmap(i));
    // The block holds the maps, not the Checker.
    EXPECT_EQ(c->SubNumToRefNum(i + 1), -1);
  }
  EXPECT_EQ(c->SubAnimName(0), WStr(L"Parameters"));
  EXPECT_EQ(c->SubAnimName(1), WStr(L"Color #1"));
  EXPECT_EQ(c->GetSubTexmapSlotName(1), WStr(L"Color #2"));
  // Out-of-range indices give null or -1 rather than failing: sub-anim 3, reference 1, and slots
  // -1 and 2.
  EXPECT_EQ(c->SubAnim(3), nullptr);
  EXPECT_EQ(c->GetReference(1), nullptr);
  EXPECT_EQ(c->GetSubTexmap(-1), nullptr);
  EXPECT_EQ(c->GetSubTexmap(2), nullptr);
  EXPECT_EQ(c->SubNumToRefNum(3), -1);
  c->DeleteMe();
}

// The block slot keeps its block when offered another kind (a file naming
// one is refused by the reader, which reads the slot back).
TEST_F(CheckerMap, TheBlockSlotKeepsItsBlockWhenOfferedTheWrongKind) {
  Checker* c = MakeFullChecker();
  c->HoldInScene();
  auto* stranger = new BitmapTex();
  stranger->HoldInScene();
  IParamBlock2* block = c->GetParamBlock();
  // A BitmapTex offered for the block's slot 0 is ignored, and the original block pointer is still
  // there.
  c->ReplaceReference(0, stranger);
  EXPECT_EQ(c->GetReference(0), block);
  c->DeleteMe();
  stranger->DeleteMe();
}

TEST_F(CheckerMap, PuttingAMapInASlotIsUndoableAndAnnounced) {
  auto* c = new Checker();
  c->HoldInScene();
  // heard collects the messages seen from c; the test checks their count and their first kind.
  MsgRecorder heard(c);
  auto* wood = new BitmapTex();
  // The assignment inside a hold sends exactly one REFMSG_CHANGE and can be undone as the step
  // named Assign map.
  theHold.Begin();
  c->SetSubTexmap(0, wood);
  theHold.Accept(L"Assign map");
  EXPECT_EQ(c->GetSubTexmap(0), wood);
  ASSERT_EQ(heard.messages.size(), 1u);
  EXPECT_EQ(heard.messages[0].first, REFMSG_CHANGE);

  heard.messages.clear();
  // Undo empties the slot and Redo refills it, each with exactly one message.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(c->GetSubTexmap(0), nullptr);
  EXPECT_EQ(heard.messages.size(), 1u);
  heard.messages.clear();
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(c->GetSubTexmap(0), wood);
  EXPECT_EQ(heard.messages.size(), 1u);

  // Slots that are not there, and maps that would hold the checker itself.
  heard.messages.clear();
  // Four refused assignments: slot 2 does not exist, c cannot hold itself, and outer already holds
  // c, so putting outer into c would form a loop. Both slots keep their values and no message is
  // sent.
  c->SetSubTexmap(2, new BitmapTex());
  c->SetSubTexmap(0, c);
  auto* outer = new Checker();
  outer->SetSubTexmap(0, c);
  c->SetSubTexmap(1, outer);
  EXPECT_EQ(c->GetSubTexmap(0), wood);
  EXPECT_EQ(c->GetSubTexmap(1), nullptr);
  EXPECT_TRUE(heard.messages.empty());
  outer->DeleteMe();
}

// ---- from scripts ----

class CheckerScript : public ScriptFixture {};

TEST_F(CheckerScript, BuiltWithItsKeywordsAndItsMapsReadAndSet) {
  // Keywords set the name, first colour, tiling and first map. color2 is not given, so it keeps
  // its white default, and map2 stays undefined.
  Run(L"c = checker name:\"Tiles\" color1:(color 255 0 0) tiling:4 map1:(bitmapTexture name:\"Wood\")\n"
      L"m = standardMaterial name:\"Floor\"\n"
      L"m.diffuseMap = c\n");
  EXPECT_EQ(Show(L"c.name"), WStr(L"Tiles"));
  EXPECT_EQ(Show(L"c.color1"), Show(L"color 255 0 0"));
  EXPECT_EQ(Show(L"c.color2"), Show(L"color 255 255 255"));
  // Tiling was given as the integer 4 but reads back as the float 4.0.
  EXPECT_EQ(Show(L"c.tiling"), WStr(L"4.0"));
  EXPECT_EQ(Show(L"c.map1.name"), WStr(L"Wood"));
  EXPECT_EQ(Show(L"c.map2"), WStr(L"undefined"));
  EXPECT_EQ(Show(L"m.diffuseMap == c"), WStr(L"true"));
  Run(L"c.map2 = checker name:\"Inner\"\nc.map1 = undefined\nc.color2 = color 0 0 255\nc.effectsChannel = 3");
  EXPECT_EQ(Show(L"c.map2.name"), WStr(L"Inner"));
  EXPECT_EQ(Show(L"c.map1"), WStr(L"undefined"));
  EXPECT_EQ(Show(L"c.color2"), Show(L"color 0 0 255"));
  EXPECT_EQ(Show(L"c.effectsChannel"), WStr(L"3"));
  // A checker built without a name gets one that begins with "Map #".
  EXPECT_EQ(Show(L"(checker()).name").str().rfind(L"Map #", 0), 0u);
}

TEST_F(CheckerScript, WrongArgumentsAreErrorsThatBuildNothing) {
  Run(L"c = checker name:\"Tiles\"");
  // The count of animatables is taken first. Each bad constructor call must fail without leaving a
  // partly built object behind.
  const int before = Animatable::NumAnimatables();
  for (const wchar_t* bad : {L"checker stripes:2", L"checker map1:5", L"checker name:3", L"checker tiling:\"x\"",
                             L"checker color1:4"}) {
    EXPECT_FALSE(scripttest::Exec(bad).ok) << WStr(bad).ToUTF8();
    EXPECT_EQ(Animatable::NumAnimatables(), before) << WStr(bad).ToUTF8();
  }
  // Assigning a number, the checker itself, or a checker that holds it is refused, and both slots
  // stay undefined.
  for (const wchar_t* bad : {L"c.map1 = 5", L"c.map1 = c", L"c.map2 = checker map1:c"})
    EXPECT_FALSE(scripttest::Exec(bad).ok) << WStr(bad).ToUTF8();
  EXPECT_EQ(Show(L"c.map1"), WStr(L"undefined"));
  EXPECT_EQ(Show(L"c.map2"), WStr(L"undefined"));
}

}  // namespace
