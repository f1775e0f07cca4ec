// The material record as a user meets it: settings of a referenced
// material changed in the scene (its effects channel, editor flags, sample
// settings, the map shown in the viewport, a sub-material's name) come
// back after reloads, saves and opens, while settings the user never
// touched follow the master.
#include <gtest/gtest.h>

#include "ChunkStream.h"
#include "DependentIterator.h"
#include "Hold.h"
#include "MultiMtl.h"
#include "RemapDir.h"
#include "core/OperationState.h"
#include "refanim_kinds/RefAnimMtl.h"
#include "tests/refanim_kinds/RecordScriptScene.h"

namespace {

using kindstest::RecordScriptScene;
using kindstest::ReloadScriptScene;

const wchar_t* const kMaster =
    L"red = standardMaterial name:\"Red\"\n"
    L"red.diffuseMap = bitmapTexture name:\"Wood\" filename:\"wood.png\"\n"
    L"crate = box name:\"Crate\" material:red\n"
    L"m = multiMaterial name:\"Multi\" numsubs:2\n"
    L"setSubMtl m 1 (standardMaterial name:\"Sub\")\n"
    L"shelf = box name:\"Shelf\" material:m\n";

// The master's author changes the effects channel and the sample type of
// the crate's material and gives it another map; a node is added.
const wchar_t* const kNextMaster =
    L"red = standardMaterial name:\"Red\"\n"
    L"red.diffuseMap = bitmapTexture name:\"Oak\" filename:\"oak.png\"\n"
    L"red.effectsChannel = 2\n"
    L"red.sampleType = 3\n"
    L"crate = box name:\"Crate\" material:red\n"
    L"m = multiMaterial name:\"Multi\" numsubs:2\n"
    L"setSubMtl m 1 (standardMaterial name:\"Sub\")\n"
    L"shelf = box name:\"Shelf\" material:m\n"
    L"lamp = box name:\"Lamp\"\n"
    L"next = #(crate, shelf, lamp)\n";

struct MtlEdit {
  const char* label;
  const wchar_t* edit;  // mat: the crate's material, multi: the shelf's
  const wchar_t* check;
  const wchar_t* expected;
  const wchar_t* effectsChannel;  // the crate material's after the reload
  const wchar_t* sampleType;
};

const MtlEdit kEdits[] = {
    {"EffectsChannel", L"mat.effectsChannel = 5", L"mat.effectsChannel", L"5", L"5", L"3"},
    {"EditorFlag", L"setMtlFlag mat 0x200 true", L"getMtlFlag mat 0x200", L"true", L"2", L"3"},
    {"SampleType", L"mat.sampleType = 6", L"mat.sampleType", L"6", L"2", L"6"},
    {"SampleUVTiling", L"mat.sampleUVTiling = 2", L"mat.sampleUVTiling", L"2", L"2", L"3"},
    // The map on show is the material's diffuse map, whichever map the file
    // puts there.
    {"ViewportMap", L"showTextureMap mat mat.diffuseMap true", L"mat.activeTexmap == mat.diffuseMap", L"true", L"2",
     L"3"},
    {"MaterialRenamed", L"mat.name = \"Mine\"", L"mat.name", L"Mine", L"2", L"3"},
    {"SubMaterialRenamed", L"(getSubMtl multi 1).name = \"MySub\"", L"(getSubMtl multi 1).name", L"MySub", L"2",
     L"3"},
};

class MtlEditTest : public ReloadScriptScene, public ::testing::WithParamInterface<MtlEdit> {
 protected:
  void CheckAll(const MtlEdit& c, const char* when) {
    Run(L"mat = $Crate.material\nmulti = $Shelf.material");
    EXPECT_EQ(Show(c.check), WStr(c.expected)) << when;
    EXPECT_EQ(Show(L"mat.effectsChannel"), WStr(c.effectsChannel)) << when;
    EXPECT_EQ(Show(L"mat.sampleType"), WStr(c.sampleType)) << when;
    EXPECT_EQ(Show(L"$Lamp.name"), WStr(L"Lamp")) << when;
  }
};

TEST_P(MtlEditTest, UsersSettingsComeBackWithTheMastersChanges) {
  const MtlEdit& c = GetParam();
  MakeMaster(kMaster);
  Reference();
  Run(WStr(L"mat = $Crate.material\nmulti = $Shelf.material\n") + c.edit);
  ASSERT_EQ(Show(c.check), WStr(c.expected));
  RewriteMaster(kNextMaster);
  Reload();
  CheckAll(c, "after the reload");
  SaveAndOpen();
  CheckAll(c, "after the open");
  Reload();
  CheckAll(c, "after a second reload");
}

INSTANTIATE_TEST_SUITE_P(Edits, MtlEditTest, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<MtlEdit>& info) { return info.param.label; });

// A map the user hid again: after the reload no map is shown, although
// the reloaded material came with none shown either way.
TEST_F(ReloadScriptScene, ViewportMapShownThenHiddenStaysHidden) {
  MakeMaster(kMaster);
  Reference();
  Run(L"mat = $Crate.material\nshowTextureMap mat mat.diffuseMap true\nshowTextureMap mat mat.diffuseMap false");
  RewriteMaster(kNextMaster);
  Reload();
  EXPECT_EQ(Show(L"$Crate.material.activeTexmap"), WStr(L"undefined"));
}

// An undone rename of a sub-material follows the undo: nothing is the
// user's, the reload brings the master's name.
TEST_F(ReloadScriptScene, UndoneSubMaterialRenameFollowsTheFile) {
  MakeMaster(kMaster);
  Reference();
  Run(L"undo on ((getSubMtl $Shelf.material 1).name = \"MySub\")");
  ASSERT_TRUE(theHold.Undo());
  RewriteMaster(kNextMaster);
  Reload();
  EXPECT_EQ(Show(L"(getSubMtl $Shelf.material 1).name"), WStr(L"Sub"));
}

// ---- the record on its own ----

class MtlRecordTest : public RecordScriptScene {};

// The description names every overridden setting, in the table's order.
TEST_F(MtlRecordTest, DescriptionListsTheOverriddenSettings) {
  StdMat* mtl = Keep(NewDefaultStdMat(L"Red"));
  auto* map = Keep(new BitmapTex);
  auto* record = Keep(new RefAnimMtl);
  record->SetAnim(mtl);
  GetCOREInterface()->ActivateTexture(map, mtl);
  mtl->mtlFlags |= 0x1C00;
  record->Collect(nullptr);
  const std::wstring text = record->GetDataString().str();
  EXPECT_NE(text.find(L"\nMtl overrides: sampleType, activeMtlBase, "), std::wstring::npos);
  EXPECT_TRUE(record->TestFlag(REFANIM_TOGGLED));
}

// A copy of a record keeps every override it carries.
TEST_F(MtlRecordTest, CloneKeepsEveryOverride) {
  StdMat* mtl = Keep(NewDefaultStdMat(L"Red"));
  auto* record = Keep(new RefAnimMtl);
  record->SetAnim(mtl);
  mtl->SetMtlFlag(0x200, TRUE);
  mtl->SetGBufID(7);
  mtl->mtlFlags = (mtl->mtlFlags & ~0xE000u) | (5u << 13);
  record->Collect(nullptr);
  auto* copy = Keep(static_cast<RefAnimMtl*>(CloneRefHierarchy(record)));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetOverrideBits(), record->GetOverrideBits());
  EXPECT_EQ(copy->GetFlagBits(), record->GetFlagBits());
  EXPECT_EQ(copy->GetSampleType(), record->GetSampleType());
  EXPECT_EQ(copy->GetSampleTiling(), record->GetSampleTiling());
  EXPECT_EQ(copy->GetGBufID(), record->GetGBufID());
  EXPECT_EQ(copy->GetName(), record->GetName());
  EXPECT_EQ(copy->GetFlags(), record->GetFlags());
  EXPECT_NE(record->GetOverrideBits(), 0);
}

// Save and load give every field back; a damaged settings chunk is
// reported, not taken.
TEST_F(MtlRecordTest, SaveAndLoadGiveBackEveryFieldAndReportDamage) {
  StdMat* mtl = Keep(NewDefaultStdMat(L"Red"));
  auto* record = Keep(new RefAnimMtl);
  record->SetAnim(mtl);
  mtl->SetMtlFlag(0x20000, TRUE);
  mtl->SetGBufID(9);
  mtl->mtlFlags |= (2u << 10);
  record->Collect(nullptr);
  host::ChunkWriter writer;
  writer.BeginChunk(1);
  ASSERT_EQ(record->Save(&writer), IO_OK);
  writer.EndChunk();
  std::vector<std::uint8_t> bytes = writer.Bytes();
  auto load = [](const std::vector<std::uint8_t>& b, RefAnimMtl& into) {
    host::ChunkReader reader(b.data(), 0, b.size());
    if (reader.OpenChunk() != IO_OK) return IO_ERROR;
    IOResult res = into.Load(&reader);
    reader.CloseChunk();
    return res;
  };
  RefAnimMtl loaded;
  ASSERT_EQ(load(bytes, loaded), IO_OK);
  EXPECT_EQ(loaded.GetOverrideBits(), record->GetOverrideBits());
  EXPECT_EQ(loaded.GetFlagBits(), record->GetFlagBits());
  EXPECT_EQ(loaded.GetSampleType(), record->GetSampleType());
  EXPECT_EQ(loaded.GetSampleTiling(), record->GetSampleTiling());
  EXPECT_EQ(loaded.GetGBufID(), record->GetGBufID());
  EXPECT_EQ(loaded.GetName(), WStr(L"Red"));
  EXPECT_EQ(loaded.GetFlags(), record->GetFlags());

  // The settings chunk cut to 3 of its 6 bytes.
  host::ChunkWriter cut;
  cut.BeginChunk(1);
  cut.BeginChunk(REFANIM_MTL_CHUNK_SETTINGS);
  std::uint8_t three[3] = {1, 0, 2};
  ULONG n = 0;
  cut.Write(three, sizeof three, &n);
  cut.EndChunk();
  cut.EndChunk();
  RefAnimMtl damaged;
  EXPECT_NE(load(cut.Bytes(), damaged), IO_OK);
  EXPECT_EQ(damaged.GetOverrideBits(), 0);
}

}  // namespace
