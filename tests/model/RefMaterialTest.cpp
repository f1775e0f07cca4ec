// The material record as a user meets it: a referenced material renamed in
// the scene keeps the user's name through a reload, with and without the
// reference's name prefix, and the scene's material library follows the
// freshly merged material.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "DependentIterator.h"
#include "Hold.h"
#include "Interface.h"
#include "ModelTestScene.h"
#include "MtlLib.h"
#include "SceneFile.h"
#include "core/OperationState.h"
#include "model/RefMaterial.h"
#include "model/VantorelRefMessages.h"

namespace {

// Each test starts from a material merged from a one-box file saved in SetUp, recorded on a helper
// named P, which is also the prefix UsePrefix expects.
class RefMaterialTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    source_ = FilePath("source.max");
    INode* node = MakeBoxNode(L"Box01");
    INodeTab nodes;
    nodes.Append(node);
    host::SaveNodes(nodes, source_);
    // The box is saved to source.max and then deleted, so the scene's material comes only from the
    // merge.
    GetCOREInterface()->DeleteNode(node);
    helper_ = MakeHelper(L"P");
    material_ = MergedMaterial();
    helper_->CreateRefMaterial(material_);
    record_ = helper_->GetRefMaterial(0);
    ASSERT_NE(record_, nullptr);
  }
  Mtl* MergedMaterial() {
    INodeTab merged;
    host::MergeScene(source_, host::MergeOptions(), &merged);
    // Null unless the merge gives exactly one node, the saved box.
    return merged.Count() == 1 ? merged[0]->GetMtl() : nullptr;
  }
  void UsePrefix() {
    // Turning the prefix on quietly does not rename anything; ApplyNamePrefix then turns Wood into
    // P_Wood.
    helper_->SetParamIntQuietly(VH_USE_NAME_PREFIX, 1);
    ASSERT_EQ(helper_->GetNamePrefix(), WStr(L"P"));
    record_->ApplyNamePrefix(helper_->GetNamePrefix());
    ASSERT_EQ(WStr(material_->GetName()), WStr(L"P_Wood"));
  }
  // Membership is checked two ways, by the library's dependents and by FindMtl, and the test fails
  // if they disagree.
  static bool LibraryHolds(Mtl* m) {
    MtlBaseLib* lib = GetCOREInterface()->GetSceneMtls();
    DependentIterator it(m);
    bool dependent = false;
    for (ReferenceMaker* d = it.Next(); d; d = it.Next()) dependent = dependent || d == lib;
    // The library's table and its references agree.
    EXPECT_EQ(lib->FindMtl(m) >= 0, dependent);
    return dependent;
  }
  Mtl* Reload() {
    Mtl* fresh = MergedMaterial();
    // The update runs in a load phase, so switching to the fresh material is not taken as a user
    // edit.
    OperationPhaseScope load(VT_PHASE_LOAD);
    record_->Update(fresh);
    return fresh;
  }

  WStr source_;
  VantorelHelper* helper_ = nullptr;
  Mtl* material_ = nullptr;
  RefMaterial* record_ = nullptr;
};

TEST_F(RefMaterialTest, NameWithoutThePrefixIsKeptAsUnprefixed) {
  UsePrefix();
  // Oak lacks the P_ prefix, so it is stored with the unprefixed flag, and applying the prefix
  // again leaves Oak as it is.
  material_->SetName(MSTR(L"Oak"));
  EXPECT_EQ(record_->GetFlags(), REFMTL_OVR_NAME | REFMTL_NAME_UNPREFIXED);
  EXPECT_EQ(record_->GetOverrideName(), WStr(L"Oak"));
  EXPECT_TRUE(record_->HasOverrides());
  record_->ApplyNamePrefix(WStr(L"P"));
  EXPECT_EQ(WStr(material_->GetName()), WStr(L"Oak"));
}

TEST_F(RefMaterialTest, PrefixedNameKeepsThePrefixOptional) {
  UsePrefix();
  // P_Oak carries the prefix, so the override is stored as Oak without the unprefixed flag: it
  // shows as P_Oak with the prefix and as Oak with an empty prefix.
  material_->SetName(MSTR(L"P_Oak"));
  EXPECT_EQ(record_->GetFlags(), REFMTL_OVR_NAME);
  EXPECT_EQ(record_->GetOverrideName(), WStr(L"Oak"));
  record_->ApplyNamePrefix(WStr(L"P"));
  EXPECT_EQ(WStr(material_->GetName()), WStr(L"P_Oak"));
  record_->ApplyNamePrefix(WStr());
  EXPECT_EQ(WStr(material_->GetName()), WStr(L"Oak"));
}

TEST_F(RefMaterialTest, RenameToTheExpectedNameChangesNothing) {
  UsePrefix();
  // P_Wood is exactly what the prefix makes of the original name, so no override is recorded.
  material_->SetName(MSTR(L"P_Wood"));
  EXPECT_EQ(record_->GetFlags(), 0);
}

TEST_F(RefMaterialTest, UndoOfARenameBringsTheBitsBack) {
  // The rename is held so that undo and redo reach the record's flags and its override name
  // together.
  theHold.Begin();
  material_->SetName(MSTR(L"Oak"));
  theHold.Accept(L"Rename");
  ASSERT_EQ(record_->GetFlags(), REFMTL_OVR_NAME);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(record_->GetFlags(), 0);
  // The user's name goes back with them, as the host's undo takes the
  // material's name back; the redo gives both again.
  EXPECT_EQ(record_->GetOverrideName(), WStr());
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(record_->GetFlags(), REFMTL_OVR_NAME);
  EXPECT_EQ(record_->GetOverrideName(), WStr(L"Oak"));
}

class RefMaterialReloadTest : public RefMaterialTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RefMaterialReloadTest, RenamedMaterialKeepsItsNameAfterAnUpdate) {
  const bool prefixed = GetParam();
  if (prefixed) UsePrefix();
  material_->SetName(MSTR(prefixed ? L"P_Oak" : L"Oak"));
  MtlBaseLib* lib = GetCOREInterface()->GetSceneMtls();
  // The material's place in the scene library is read before the reload; the fresh material must
  // take the same place.
  const int place = lib->FindMtl(material_);
  ASSERT_GE(place, 0);

  Mtl* fresh = Reload();
  // Applying the prefix after the update gives the fresh material the user's name, prefixed or
  // not.
  record_->ApplyNamePrefix(helper_->GetNamePrefix());

  EXPECT_EQ(record_->GetMaterial(), fresh);
  EXPECT_EQ(WStr(fresh->GetName()), WStr(prefixed ? L"P_Oak" : L"Oak"));
  EXPECT_EQ(lib->Get(place), fresh);
  EXPECT_TRUE(LibraryHolds(fresh));
  EXPECT_EQ(GetRefMaterialFromMtl(fresh), record_);
}

INSTANTIATE_TEST_SUITE_P(Prefix, RefMaterialReloadTest, ::testing::Bool(), testsupport::CaseNames());

TEST_F(RefMaterialTest, UniqueNameGivenDuringALoadIsTheOverrideName) {
  // The name is written straight into the material, with no rename message; the unique-name
  // message sent during a load is what makes the record take Wood001 as its override.
  material_->GetName() = MSTR(L"Wood001");
  {
    OperationPhaseScope load(VT_PHASE_LOAD);
    material_->NotifyDependents(FOREVER, 0, REFMSG_VT_MTL_UNIQUE_NAME);
  }
  EXPECT_EQ(record_->GetOverrideName(), WStr(L"Wood001"));
  EXPECT_EQ(record_->GetFlags(), REFMTL_OVR_NAME);
}

TEST_F(RefMaterialTest, UnloadedRecordHasNothingToRenameOrUpdate) {
  auto* empty = new RefMaterial(TRUE);
  // A record with no material changes nothing on prefix or update, and a null update leaves a
  // loaded record's material unchanged.
  empty->ApplyNamePrefix(WStr(L"P"));
  empty->Update(nullptr);
  EXPECT_EQ(empty->GetMaterial(), nullptr);
  empty->DeleteMe();
  record_->Update(nullptr);
  EXPECT_EQ(record_->GetMaterial(), material_);
}

TEST_F(RefMaterialTest, NamesAreDataInTheDescription) {
  // Format sequences in the name must appear literally in the description; PrintData is called
  // with the same name.
  material_->SetName(MSTR(L"%s%n%d"));
  auto* record = new RefMaterial(material_, helper_);
  EXPECT_NE(std::wstring(record->GetDescription().data()).find(L"Material Name: %s%n%d"), std::wstring::npos);
  record->PrintData(1);
  record->DeleteMe();
}

}  // namespace
