// The Morpher record as a user meets it: channel details the user changed
// (active switch, name, tension, weights) are written into the master's
// Morpher after each reload, which otherwise follows the master; giving a
// channel a target keeps the user's whole Morpher. And the record's own
// chunks: every override back after a round trip, channel indices and
// weight counts from a file checked, clones carrying the overrides.
#include <gtest/gtest.h>

#include <cstring>

#include "ChunkStream.h"
#include "DependentIterator.h"
#include "MaxScript.h"
#include "MorpherModifier.h"
#include "ParamBlock.h"
#include "RemapDir.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "refanim_kinds/RefAnimMorpher.h"
#include "tests/model/ModelTestScene.h"

namespace {

class MorpherKindTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
    master_ = FilePath("master.max");
  }
  // The master: a face with a Morpher; channel 1 morphs to a target with
  // a second progressive target, channel 3 carries the master's name.
  void WriteMaster(const wchar_t* thirdName, bool first) {
    WStr text = WStr(L"t1 = box name:\"Target1\"\nface = box name:\"Face\"\nm = morpher()\naddModifier face m\n") +
                L"morpherSetTarget m 1 t1\nmorpherAddProgressive m 1\nmorpherSetName m 3 \"" + thirdName +
                L"\"\nnodes = #(face, t1)\n";
    if (first)
      Run(text + L"saveMaxFile \"" + master_ + L"\"\nresetMaxFile #noPrompt\n");
    else
      Run(text + L"saveNodes nodes \"" + master_ + L"\"\ndelete nodes\n");
  }
  WStr master_;
};

struct MorphCase {
  const char* name;
  const wchar_t* edit;   // the user's edit of $Face's Morpher (m)
  const wchar_t* check;  // true when the edit is there
  bool wholeKept;        // the user's whole Morpher came back
};

void PrintTo(const MorphCase& c, std::ostream* os) { *os << c.name; }

class MorpherEditTest : public MorpherKindTest, public ::testing::WithParamInterface<MorphCase> {};

// Reload, save and open, change the master, reload again.
TEST_P(MorpherEditTest, ChannelEditSurvivesReloadsAndSave) {
  const MorphCase& c = GetParam();
  WriteMaster(L"Blink", true);
  Run(L"ref = Vantorel.AddVantorel \"" + master_ + L"\"\nm = $Face.modifiers[1]\n" + c.edit);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_TRUE(Run(WStr(L"m = $Face.modifiers[1]\n") + c.check).i) << "after the first reload";
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile \"" + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\nref = $master\n");
  WriteMaster(L"Wink", false);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_TRUE(Run(WStr(L"m = $Face.modifiers[1]\n") + c.check).i) << "after save, open and reload";
  // The master's own change shows unless the user's whole Morpher is back.
  EXPECT_EQ(Run(L"morpherGetName $Face.modifiers[1] 3").GetText(), WStr(c.wholeKept ? L"Blink" : L"Wink"));
}

INSTANTIATE_TEST_SUITE_P(
    Morpher, MorpherEditTest,
    ::testing::Values(
        MorphCase{"Name", L"morpherSetName m 2 \"Smile\"", L"morpherGetName m 2 == \"Smile\"", false},
        MorphCase{"Active", L"morpherSetActive m 1 false", L"not (morpherIsActive m 1)", false},
        MorphCase{"Tension", L"morpherSetTension m 1 0.75", L"morpherGetTension m 1 == 0.75", false},
        MorphCase{"Weight", L"morpherSetWeight m 1 2 35.0", L"morpherGetWeight m 1 2 == 35.0", false},
        MorphCase{"TargetAssigned", L"t = box name:\"Mine\"\nmorpherSetTarget m 4 t", L"morpherHasTarget m 4", true},
        MorphCase{"ProgressiveTargetAdded", L"morpherAddProgressive m 1", L"morpherNumProgressive m 1 == 3", true}),
    [](const ::testing::TestParamInfo<MorphCase>& info) { return info.param.name; });

// Giving channel 4 a target, as one undo entry, then the Edit menu's undo
// and redo in the order of the case; then a reload of a master whose
// channel 3 was renamed.
struct TargetUndoCase {
  const char* name;
  const wchar_t* steps;  // after the undoable assignment
  bool targetKept;       // channel 4 has its target after the reload
};

void PrintTo(const TargetUndoCase& c, std::ostream* os) { *os << c.name; }

class MorpherTargetUndoTest : public MorpherKindTest, public ::testing::WithParamInterface<TargetUndoCase> {};

TEST_P(MorpherTargetUndoTest, ReloadFollowsWhatUndoAndRedoLeft) {
  const TargetUndoCase& c = GetParam();
  WriteMaster(L"Blink", true);
  Run(L"ref = Vantorel.AddVantorel \"" + master_ +
      L"\"\nt = box name:\"Mine\"\n"
      L"undo on (morpherSetTarget $Face.modifiers[1] 4 t)\n" +
      c.steps);
  EXPECT_EQ(Run(L"morpherHasTarget $Face.modifiers[1] 4").i != 0, c.targetKept) << "before the reload";
  WriteMaster(L"Wink", false);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"morpherHasTarget $Face.modifiers[1] 4").i != 0, c.targetKept);
  // The user's whole Morpher is back only while the assignment stands;
  // else the master's renamed channel shows.
  EXPECT_EQ(Run(L"morpherGetName $Face.modifiers[1] 3").GetText(), WStr(c.targetKept ? L"Blink" : L"Wink"));
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile \"" + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\n");
  EXPECT_EQ(Run(L"morpherHasTarget $Face.modifiers[1] 4").i != 0, c.targetKept) << "after save and open";
}

INSTANTIATE_TEST_SUITE_P(
    Morpher, MorpherTargetUndoTest,
    ::testing::Values(TargetUndoCase{"Undone", L"actionMan.executeAction 0 \"40015\"", false},
                      TargetUndoCase{"Redone",
                                     L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"", true},
                      TargetUndoCase{"UndoneAgain",
                                     L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"\n"
                                     L"actionMan.executeAction 0 \"40015\"",
                                     false},
                      // After the undo the channel is empty again: the
                      // user's next assignment is a new edit of its own.
                      TargetUndoCase{"AssignedAgainAfterTheUndo",
                                     L"actionMan.executeAction 0 \"40015\"\n"
                                     L"morpherSetTarget $Face.modifiers[1] 4 (box name:\"Other\")",
                                     true}),
    [](const ::testing::TestParamInfo<TargetUndoCase>& info) { return info.param.name; });

TEST_F(MorpherKindTest, UntouchedMorpherFollowsTheMaster) {
  WriteMaster(L"Blink", true);
  Run(L"ref = Vantorel.AddVantorel \"" + master_ + L"\"\n");
  WriteMaster(L"Wink", false);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"morpherGetName $Face.modifiers[1] 3").GetText(), WStr(L"Wink"));
}

// A channel's value (its percentage, a controller in the channel's
// parameter block below the Morpher) that the user changed is back after a
// reload, after save and open and after a reload of a changed master; the
// value of a channel the user left alone follows the master.
TEST_F(MorpherKindTest, ChannelValueEditSurvivesReloadsAndSave) {
  WriteMaster(L"Blink", true);
  Run(L"ref = Vantorel.AddVantorel \"" + master_ + L"\"\n");
  // The walk reaches the channel's value controller below its block, the
  // last step of its path named "MT".
  auto* morpher = dynamic_cast<MorpherModifier*>(Run(L"$Face.modifiers[1]").r);
  ASSERT_NE(morpher, nullptr);
  Control* value = morpher->ChannelBlock(0)->GetController(MORPHER_CHANNEL_VALUE_PARAM);
  ASSERT_NE(value, nullptr);
  RefAnim* record = nullptr;
  DependentIterator it(value);
  while (ReferenceMaker* maker = it.Next())
    if (auto* r = dynamic_cast<RefAnim*>(maker)) record = r;
  ASSERT_NE(record, nullptr);
  ASSERT_GE(record->GetPathSize(), 2);
  EXPECT_EQ(record->GetPathItem(record->GetPathSize() - 1), WStr(L"MT"));
  EXPECT_EQ(record->GetPathItem(record->GetPathSize() - 2), WStr(L"Channel 1"));
  Run(L"morpherSetValue $Face.modifiers[1] 1 60.0");
  auto check = [](float untouched, const char* when) {
    EXPECT_FLOAT_EQ(Run(L"morpherGetValue $Face.modifiers[1] 1").f, 60.0f) << when;
    EXPECT_FLOAT_EQ(Run(L"morpherGetValue $Face.modifiers[1] 2").f, untouched) << when;
  };
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  check(0.0f, "after the first reload");
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile \"" + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\nref = $master\n");
  check(0.0f, "after save and open");
  // The master's author sets channel 2's value.
  Run(L"t1 = box name:\"Target1\"\nface = box name:\"Face\"\nm = morpher()\naddModifier face m\n"
      L"morpherSetTarget m 1 t1\nmorpherSetValue m 2 25.0\nnodes = #(face, t1)\n"
      L"saveNodes nodes \"" + master_ + L"\"\ndelete nodes\n");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  check(25.0f, "after a reload of the changed master");
}

// ---- the record's chunks ----

void WriteIndexed(host::ChunkWriter& out, USHORT id, int index, const void* data, ULONG size) {
  out.BeginChunk(id);
  out.Write(&index, sizeof index, nullptr);
  if (size) out.Write(data, size, nullptr);
  out.EndChunk();
}

void WriteWeights(host::ChunkWriter& out, int index, int n, const std::vector<float>& weights) {
  out.BeginChunk(REFANIM_MORPHER_CHUNK_WEIGHTS);
  out.Write(&index, sizeof index, nullptr);
  out.Write(&n, sizeof n, nullptr);
  if (!weights.empty()) out.Write(weights.data(), static_cast<ULONG>(weights.size() * sizeof(float)), nullptr);
  out.EndChunk();
}

RefAnimMorpher* LoadFrom(host::ChunkWriter& out, IOResult expected) {
  std::vector<std::uint8_t> bytes = out.Bytes();
  host::ChunkReader in(bytes.data(), 0, bytes.size());
  auto* record = new RefAnimMorpher;
  EXPECT_EQ(record->Load(&in), expected);
  return record;
}

// Every override of two channels written and read back, field by field.
TEST_F(MorpherKindTest, ChannelOverridesRoundTrip) {
  host::ChunkWriter seed;
  std::uint8_t all = MORPH_CHANGED_ACTIVE | MORPH_CHANGED_NAME | MORPH_CHANGED_TENSION | MORPH_CHANGED_WEIGHTS;
  for (int index : {0, 99}) {
    WriteIndexed(seed, REFANIM_MORPHER_CHUNK_BITS, index, &all, 1);
    std::uint8_t active = index == 0 ? 1 : 0;
    WriteIndexed(seed, REFANIM_MORPHER_CHUNK_ACTIVE, index, &active, 1);
    seed.BeginChunk(REFANIM_MORPHER_CHUNK_NAME);
    WriteIndexed(seed, 0, index, nullptr, 0);
    seed.BeginChunk(1);
    seed.WriteWString(index == 0 ? L"First" : L"Last");
    seed.EndChunk();
    seed.EndChunk();
    float tension = index == 0 ? 0.25f : 0.75f;
    WriteIndexed(seed, REFANIM_MORPHER_CHUNK_TENSION, index, &tension, sizeof tension);
    WriteWeights(seed, index, 2, {10.0f + index, 20.0f + index});
  }
  RefAnimMorpher* first = LoadFrom(seed, IO_OK);
  host::ChunkWriter out;
  ASSERT_EQ(first->Save(&out), IO_OK);
  RefAnimMorpher* second = LoadFrom(out, IO_OK);
  for (int index : {0, 99}) {
    const MorphChannelRecord& c = second->GetChannel(index);
    EXPECT_EQ(c.changed, all) << index;
    EXPECT_EQ(c.active, index == 0 ? 1 : 0) << index;
    EXPECT_EQ(c.name, WStr(index == 0 ? L"First" : L"Last")) << index;
    EXPECT_FLOAT_EQ(c.tension, index == 0 ? 0.25f : 0.75f) << index;
    EXPECT_EQ(c.weights, (std::vector<float>{10.0f + index, 20.0f + index})) << index;
  }
  for (int index = 1; index < 99; ++index) EXPECT_EQ(second->GetChannel(index).changed, 0) << index;
  first->MaybeAutoDelete();
  second->MaybeAutoDelete();
}

struct BoundCase {
  const char* name;
  int index;
  int count;
  int floats;  // weights actually in the chunk
  IOResult result;
  bool taken;  // channel 0 got the weights
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class MorpherBoundsTest : public MorpherKindTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(MorpherBoundsTest, IndexAndCountFromTheFileAreChecked) {
  const BoundCase& c = GetParam();
  host::ChunkWriter out;
  std::uint8_t bits = MORPH_CHANGED_WEIGHTS;
  WriteIndexed(out, REFANIM_MORPHER_CHUNK_BITS, c.index, &bits, 1);
  WriteWeights(out, c.index, c.count, std::vector<float>(static_cast<size_t>(c.floats), 5.0f));
  RefAnimMorpher* record = LoadFrom(out, c.result);
  EXPECT_EQ(record->GetChannel(0).weights.size(), c.taken ? static_cast<size_t>(c.count) : 0u);
  for (int i = 1; i < REFANIM_MORPHER_CHANNELS; ++i) EXPECT_EQ(record->GetChannel(i).changed, 0) << i;
  record->MaybeAutoDelete();
}

INSTANTIATE_TEST_SUITE_P(Bounds, MorpherBoundsTest,
                         ::testing::Values(BoundCase{"FirstChannel", 0, 3, 3, IO_OK, true},
                                           BoundCase{"NoWeights", 0, 0, 0, IO_OK, true},
                                           BoundCase{"LastChannelSkipped", 100, 3, 3, IO_OK, false},
                                           BoundCase{"NegativeChannelSkipped", -1, 3, 3, IO_OK, false},
                                           BoundCase{"HugeChannelSkipped", 0x7fffffff, 3, 3, IO_OK, false},
                                           BoundCase{"NegativeCount", 0, -1, 0, IO_ERROR, false},
                                           BoundCase{"CountBeyondTheChunk", 0, 4, 3, IO_ERROR, false},
                                           BoundCase{"HugeCount", 0, 0x40000000, 1, IO_ERROR, false}),
                         [](const ::testing::TestParamInfo<BoundCase>& info) { return info.param.name; });

TEST_F(MorpherKindTest, CloneCarriesTheChannelOverrides) {
  host::ChunkWriter seed;
  std::uint8_t bits = MORPH_CHANGED_NAME | MORPH_CHANGED_TENSION;
  WriteIndexed(seed, REFANIM_MORPHER_CHUNK_BITS, 7, &bits, 1);
  seed.BeginChunk(REFANIM_MORPHER_CHUNK_NAME);
  WriteIndexed(seed, 0, 7, nullptr, 0);
  seed.BeginChunk(1);
  seed.WriteWString(L"Frown");
  seed.EndChunk();
  seed.EndChunk();
  float tension = 0.9f;
  WriteIndexed(seed, REFANIM_MORPHER_CHUNK_TENSION, 7, &tension, sizeof tension);
  RefAnimMorpher* record = LoadFrom(seed, IO_OK);
  record->SetFlags(REFANIM_TOGGLED);
  RemapDir remap;
  auto* copy = static_cast<RefAnimMorpher*>(record->Clone(remap));
  EXPECT_EQ(copy->GetFlags(), REFANIM_TOGGLED);
  EXPECT_EQ(copy->GetChannel(7).changed, bits);
  EXPECT_EQ(copy->GetChannel(7).name, WStr(L"Frown"));
  EXPECT_FLOAT_EQ(copy->GetChannel(7).tension, 0.9f);
  record->MaybeAutoDelete();
  copy->MaybeAutoDelete();
}

}  // namespace
