// The custom-attribute and container record classes as the plug-in hands
// them out (factory, class registry) and as they travel through scene
// files: a user adds an attribute to a referenced item and removes another,
// saves, opens the scene again and reloads the reference. The added
// attribute is there, the removed one is gone, the others follow the file.
#include <gtest/gtest.h>

#include "KindsTestScene.h"
#include "core/ClassDescriptors.h"
#include "module/DllEntry.h"
#include "refanim/KindClassifier.h"
#include "refanim/RefAnimFactory.h"
#include "refanim_kinds/RefAnimCA.h"
#include "refanim_kinds/RefAnimContainer.h"

namespace {

using kindstest::KindsScene;
using kindstest::NamedCustAttrib;

// Each row names a record kind, the index of its class descriptor in the plug-in's registry, and
// the class ID and type name that both ways of making that kind must report.
struct KindCase {
  const char* what;
  int kind;
  int registryIndex;
  Class_ID classID;
  const MCHAR* typeName;
};

class KindRecordClassTest : public KindsScene, public ::testing::WithParamInterface<KindCase> {};

// Each row is checked two ways: the factory making a record by kind, and the registry's class
// descriptor making one as a file load does, followed by a clone of the loaded record.
TEST_P(KindRecordClassTest, FactoryAndClassDescriptorMakeTheRecordOfTheKind) {
  const KindCase& c = GetParam();
  RefAnim* made = CreateRefAnimOfKind(c.kind);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ClassID(), c.classID);
  EXPECT_EQ(made->SuperClassID(), REFANIM_SUPERCLASS_ID);
  EXPECT_EQ(made->GetKind(), c.kind);
  EXPECT_EQ(made->GetTypeName(), WStr(c.typeName));
  EXPECT_EQ(made->GetAnim(), nullptr);
  // A freshly made record watches no object and carries no flags.
  EXPECT_EQ(made->GetFlags(), 0);
  // Records made here are released through MaybeAutoDelete rather than kept by the fixture.
  made->MaybeAutoDelete();

  // Create(TRUE) is the loading path; the dynamic_cast below checks that the result really is a
  // RefAnim before it is cloned.
  auto* loaded = static_cast<Animatable*>(LibClassDesc(c.registryIndex)->Create(TRUE));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->ClassID(), c.classID);
  auto* record = dynamic_cast<RefAnim*>(loaded);
  ASSERT_NE(record, nullptr);
  // A clone must keep the class, so a copied record stays of the same kind.
  auto* copy = static_cast<RefAnim*>(CloneRefHierarchy(record));
  EXPECT_EQ(copy->ClassID(), c.classID);
  copy->MaybeAutoDelete();
  record->MaybeAutoDelete();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KindRecordClassTest,
    ::testing::Values(KindCase{"CustomAttribute", REFANIM_KIND_CA, 11, Class_ID(0x30007, 0), L"RefAnimCA"},
                      KindCase{"Container", REFANIM_KIND_CONTAINER, 44, Class_ID(0x90032, 0), L"RefAnimContainer"}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.what); });

class KindRecordFileTest : public KindsScene {
 protected:
  // Returns null when no node has the name or when the node's object is not a Vantorel helper.
  static VantorelHelper* FindHelper(const MCHAR* nodeName) {
    INode* node = GetCOREInterface()->GetINodeByName(nodeName);
    return node ? dynamic_cast<VantorelHelper*>(node->GetObjectRef()) : nullptr;
  }
  // An open brings new record objects, so the item's record is looked up again by name among the
  // reference nodes of the helper node "Ref"; null if the helper or the name is missing.
  static RefNode* OpenedRefNode(const MCHAR* name) {
    VantorelHelper* helper = FindHelper(L"Ref");
    if (!helper) return nullptr;
    for (int i = 0; i < helper->NumRefNodes(); ++i)
      if (RefNode* record = helper->GetRefNode(i); record && record->GetName() == WStr(name)) return record;
    return nullptr;
  }
};

TEST_F(KindRecordFileTest, AddedAndRemovedAttributesSurviveSaveAndOpenAndComeBackOnTheReload) {
  // A, B and C get the values 1, 2 and 3.
  INode* node = MakeItem({L"A", L"B", L"C"});
  ASSERT_NE(node->GetMtl(), nullptr);
  // The file is written before any edit, so a later merge of it brings back B and lacks Mine.
  WStr source = SaveItem(node, "source.max");
  RefNode* owner = Reference(node);

  // The user removes B and adds an attribute of their own.
  Attributes(node)->RemoveCustAttrib(1);
  NamedCustAttrib* mine = NamedCustAttrib::Make(L"Mine", 9.0f);
  Attributes(node)->AppendCustAttrib(mine);
  // The removal and the addition each leave a record on the owner flagged for it.
  ASSERT_NE(RecordFlagged(owner, REFANIM_REMOVED), nullptr);
  ASSERT_NE(RecordFlagged(owner, REFANIM_ADDED), nullptr);

  WStr scene = FilePath("scene.max");
  host::SaveScene(scene);
  host::OpenScene(scene);

  RefNode* opened = OpenedRefNode(L"Box01");
  ASSERT_NE(opened, nullptr);
  INode* openedNode = GetCOREInterface()->GetINodeByName(L"Box01");
  ASSERT_NE(openedNode, nullptr);
  EXPECT_EQ(NamesOf(openedNode), (std::vector<WStr>{L"A", L"C", L"Mine"}));
  RefAnim* removed = RecordFlagged(opened, REFANIM_REMOVED);
  RefAnim* added = RecordFlagged(opened, REFANIM_ADDED);
  ASSERT_NE(removed, nullptr);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(removed->ClassID(), REFANIM_CA_CLASS_ID);
  EXPECT_EQ(added->ClassID(), REFANIM_CA_CLASS_ID);
  // Exact equality: each record carries only its own flag.
  EXPECT_EQ(removed->GetFlags(), REFANIM_REMOVED);
  EXPECT_EQ(added->GetFlags(), REFANIM_ADDED);
  EXPECT_EQ(Numbers(removed), (std::vector<int>{4, 0, 2}));
  EXPECT_EQ(Numbers(added), (std::vector<int>{4, 0, 3}));
  EXPECT_EQ(removed->GetPathItem(2), WStr(L"B"));
  EXPECT_EQ(added->GetPathItem(1), WStr(L"CAC"));
  // A removed attribute leaves nothing to watch, while the added record is bound to the attribute
  // the opened scene holds.
  EXPECT_EQ(removed->GetAnim(), nullptr);
  NamedCustAttrib* openedMine = Attribute(openedNode, L"Mine");
  ASSERT_NE(openedMine, nullptr);
  EXPECT_EQ(added->GetAnim(), openedMine);

  // The reload deletes the opened node: what the test compares with is
  // taken first.
  NamedCustAttrib* openedA = Attribute(openedNode, L"A");
  NamedCustAttrib* openedC = Attribute(openedNode, L"C");
  // The merge brings A, B and C with values 1, 2 and 3, and the opened records are re-applied
  // under the load phase.
  INode* fresh = Reload(opened, source);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetCOREInterface()->GetINodeByName(L"Box01"), fresh);

  // Re-applying removes B again and appends Mine, giving A, C, Mine.
  EXPECT_EQ(NamesOf(fresh), (std::vector<WStr>{L"A", L"C", L"Mine"}));
  // Mine is the same object carried over, with its value 9 intact.
  EXPECT_EQ(Attribute(fresh, L"Mine"), openedMine);
  EXPECT_FLOAT_EQ(openedMine->AmountValue(), 9.0f);
  // The untouched ones are the file's.
  EXPECT_NE(Attribute(fresh, L"A"), openedA);
  // A and C are new objects from the merge; C's value 3 is the file's value (index 2 plus one).
  EXPECT_NE(Attribute(fresh, L"C"), openedC);
  EXPECT_FLOAT_EQ(Attribute(fresh, L"C")->AmountValue(), 3.0f);
  // The fresh A has a record, so the owner's records now point at the merged item.
  EXPECT_NE(RecordOf(opened, Attribute(fresh, L"A")), nullptr);
  EXPECT_EQ(fresh->GetMtl()->GetName(), WStr(L"Wood"));
}

TEST_F(KindRecordFileTest, ModifiedContainerRecordKeepsItsFlagsPathAndContainerThroughSaveAndOpen) {
  INode* node = MakeContainerNode(L"Container01");
  RefNode* owner = Reference(node);
  RefAnim* record = RecordOf(owner, node->GetObjectRef());
  ASSERT_NE(record, nullptr);
  // Unloading the container is the user's change, and it leaves the record flagged only as
  // modified.
  ContainerOf(node->GetObjectRef())->UnloadContainer();
  ASSERT_EQ(record->GetFlags(), REFANIM_MODIFIED);

  WStr scene = FilePath("scene.max");
  host::SaveScene(scene);
  host::OpenScene(scene);

  RefNode* opened = OpenedRefNode(L"Container01");
  ASSERT_NE(opened, nullptr);
  INode* openedNode = GetCOREInterface()->GetINodeByName(L"Container01");
  RefAnim* kept = RecordOf(opened, openedNode->GetObjectRef());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->ClassID(), REFANIM_CONTAINER_CLASS_ID);
  EXPECT_EQ(kept->GetFlags(), REFANIM_MODIFIED);
  EXPECT_EQ(Numbers(kept), (std::vector<int>{4}));
  EXPECT_EQ(kept->GetPathItem(0), WStr(L"BO"));
  // The saved scene keeps the unloaded state itself, not only the record's flag.
  EXPECT_TRUE(ContainerOf(openedNode->GetObjectRef())->IsUnloaded());
}

}  // namespace
