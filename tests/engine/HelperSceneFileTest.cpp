// The helper and its records in scene files: the helper's own chunks, and
// a save and open through the host, in which the records' real-dependency
// answers decide what of a reference that is not persisted goes into the
// file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChunkStream.h"
#include "MAXException.h"
#include "SceneDump.h"
#include "SceneFile.h"
#include "core/ClassRegistry.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "model/RefMaterial.h"
#include "tests/host/files/SceneFileBytes.h"
#include "tests/model/ModelTestScene.h"

namespace {

// Tests the reference helper's own chunks and its trip through a scene save and open. The fixture
// writes a helper into an in-memory chunk writer, lists the outermost chunk ids, and finds a
// helper again by its node's name after an open. Parameterized tests vary the sizes of the node,
// material and layer tables, impossible counts in hand-built chunks, and the operation phase and
// persist flag during a save. Other tests build damaged chunk bytes, or patch single reference
// slots in a saved file, to check that loads fail and leave nothing behind.
class HelperSceneFileTest : public modeltest::SceneFixture {
 protected:
  // The save result is only an EXPECT, so a failed save is recorded but the test still gets
  // whatever bytes were written and can go on comparing ids.
  static std::vector<std::uint8_t> SaveChunks(VantorelHelper* helper) {
    host::ChunkWriter writer;
    EXPECT_EQ(helper->Save(&writer), IO_OK);
    return writer.Bytes();
  }
  // Reads only the outermost chunks: closing each chunk right after opening it skips its nested
  // chunks, and the loop ends when OpenChunk stops returning IO_OK at the end of the bytes.
  static std::vector<USHORT> TopLevelIds(const std::vector<std::uint8_t>& bytes) {
    std::vector<USHORT> ids;
    host::ChunkReader reader(bytes.data(), 0, bytes.size());
    while (reader.OpenChunk() == IO_OK) {
      ids.push_back(reader.CurChunkID());
      reader.CloseChunk();
    }
    return ids;
  }
  // Returns null when no node has that name or when the node's object is not a VantorelHelper, so
  // callers can ASSERT on the result.
  static VantorelHelper* FindHelper(const MCHAR* nodeName) {
    INode* node = GetCOREInterface()->GetINodeByName(nodeName);
    return node ? dynamic_cast<VantorelHelper*>(node->GetObjectRef()) : nullptr;
  }
};

TEST_F(HelperSceneFileTest, EmptyHelperWritesItsChunksInOrderAndReadsBackEmpty) {
  VantorelHelper* helper = MakeHelper();
  std::vector<std::uint8_t> bytes = SaveChunks(helper);
  // An empty helper still writes every table chunk, so the order is fixed whatever the tables
  // hold; chunk 40 is added only when editor nodes are kept (see the later test).
  EXPECT_EQ(TopLevelIds(bytes), (std::vector<USHORT>{0, 39, 1, 2, 3, 5, 37}));
  auto* loaded = new VantorelHelper(TRUE);
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  EXPECT_EQ(loaded->Load(&reader), IO_OK);
  // Two slots come back with an empty helper: the parameter block and the material library, the
  // slots before any record (kFirstRecordSlot below).
  EXPECT_EQ(loaded->NumRefs(), 2);
  EXPECT_EQ(loaded->GetFileTime(), 0u);
  loaded->DeleteMe();
}

TEST_F(HelperSceneFileTest, NamesRenamesLayersAndTimeComeBack) {
  VantorelHelper* helper = MakeHelper();
  // One node record gives slot 2; the layer entry below therefore goes into slot 3.
  helper->CreateRefNode(MakeBoxNode(L"A"));
  helper->NodesToDelete().Append(new WStr(L"Gone1"));
  helper->NodesToDelete().Append(new WStr(L"Gone2"));
  for (int full : {0, 1}) {
    auto* renamed = new RenamedLayer;
    renamed->oldName = full ? L"L2" : L"L1";
    renamed->newName = full ? L"Ref_L2" : L"Ref_L1";
    renamed->full = full;
    helper->RenamedLayers().Append(renamed);
  }
  // One entry still has its layer, one lost it: only the first is named.
  ILayer* layer = GetCOREInterface()->GetLayerManager()->CreateLayer(WStr(L"Props"));
  auto* withLayer = new RefLayer;
  withLayer->name = L"Props";
  helper->RefLayers().Append(withLayer);
  // Slot 3 is kFirstRecordSlot 2 plus one node record and no material records, the first layer
  // slot.
  helper->ReplaceReference(3, layer);
  auto* without = new RefLayer;
  without->name = L"Lost";
  helper->RefLayers().Append(without);
  // Every byte of the 64-bit value differs, so a time cut to 32 bits or read with swapped halves
  // would not compare equal.
  helper->SetFileTime(0x0123456789ABCDEFull);

  std::vector<std::uint8_t> bytes = SaveChunks(helper);
  auto* loaded = new VantorelHelper(TRUE);
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  ASSERT_EQ(loaded->Load(&reader), IO_OK);
  EXPECT_EQ(loaded->GetFileTime(), 0x0123456789ABCDEFull);
  // After a chunk-only load the node table keeps its size but its slot is still empty.
  ASSERT_EQ(loaded->NumRefNodes(), 1);
  EXPECT_EQ(loaded->GetRefNode(0), nullptr);
  ASSERT_EQ(loaded->NodesToDelete().Count(), 2);
  EXPECT_EQ(*loaded->NodesToDelete()[1], WStr(L"Gone2"));
  ASSERT_EQ(loaded->RenamedLayers().Count(), 2);
  EXPECT_EQ(loaded->RenamedLayers()[1]->oldName, WStr(L"L2"));
  EXPECT_EQ(loaded->RenamedLayers()[1]->newName, WStr(L"Ref_L2"));
  EXPECT_EQ(loaded->RenamedLayers()[1]->full, 1);
  // Only the entry that still held a layer was written, so "Lost" is gone and "Props" is at index
  // 0.
  ASSERT_EQ(loaded->RefLayers().Count(), 1);
  EXPECT_EQ(loaded->RefLayers()[0]->name, WStr(L"Props"));
  loaded->DeleteMe();
}

// The helper's slots before its node records: the parameter block and the
// scene material library.
constexpr int kFirstRecordSlot = 2;

// A helper with these numbers of node records, material records and
// layers, saved and opened through the host.
struct TableSizesCase {
  const char* what;
  int nodes;
  int materials;
  int layers;
};
void PrintTo(const TableSizesCase& c, std::ostream* os) { *os << c.what; }

class HelperTableSizesTest : public HelperSceneFileTest, public ::testing::WithParamInterface<TableSizesCase> {
 protected:
  // For example Numbered("Node", 2) gives "Node2", so each created item has a name the check after
  // the open can match.
  static WStr Numbered(const MCHAR* stem, int i) { return WStr(stem) + WStr(std::to_wstring(i).c_str()); }
};

TEST_P(HelperTableSizesTest, EveryTableSizeAndEverySlotComeBackThroughSaveAndOpen) {
  const TableSizesCase& c = GetParam();
  VantorelHelper* helper = MakeHelper(L"Ref");
  for (int i = 0; i < c.nodes; ++i) helper->CreateRefNode(MakeBoxNode(Numbered(L"Node", i).data()));
  for (int i = 0; i < c.materials; ++i) {
    auto* mtl = static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, STDMAT_CLASS_ID));
    mtl->SetName(Numbered(L"Mtl", i));
    helper->CreateRefMaterial(mtl);
  }
  ILayerManager* lm = GetCOREInterface()->GetLayerManager();
  for (int i = 0; i < c.layers; ++i) {
    auto* entry = new RefLayer;
    entry->name = Numbered(L"Layer", i);
    helper->RefLayers().Append(entry);
    // Layer slots follow all node and material records; for MoreNodesThanMaterials (3, 1, 2) the
    // layers take slots 2+3+1 = 6 and 7.
    helper->ReplaceReference(kFirstRecordSlot + c.nodes + c.materials + i, lm->CreateLayer(entry->name));
  }
  // The slot count must equal the two fixed slots plus every record and layer before saving, or
  // the index checks after the open would test the wrong slots.
  ASSERT_EQ(helper->NumRefs(), kFirstRecordSlot + c.nodes + c.materials + c.layers);

  WStr path = FilePath("tables.max");
  host::SaveScene(path);
  host::OpenScene(path);

  VantorelHelper* opened = FindHelper(L"Ref");
  ASSERT_NE(opened, nullptr);
  ASSERT_EQ(opened->NumRefNodes(), c.nodes);
  ASSERT_EQ(opened->NumRefMaterials(), c.materials);
  ASSERT_EQ(opened->RefLayers().Count(), c.layers);
  EXPECT_EQ(opened->NumRefs(), kFirstRecordSlot + c.nodes + c.materials + c.layers);
  for (int i = 0; i < c.nodes; ++i) {
    RefNode* record = opened->GetRefNode(i);
    ASSERT_NE(record, nullptr) << "node record " << i;
    EXPECT_EQ(record->GetOwner(), opened);
    ASSERT_NE(record->GetNode(), nullptr) << "node record " << i;
    EXPECT_EQ(WStr(record->GetNode()->GetName()), Numbered(L"Node", i));
    // Node record i sits at slot 2+i; material record i at 2+nodes+i; layer i at
    // 2+nodes+materials+i, checked in the loops below.
    EXPECT_EQ(opened->GetReference(kFirstRecordSlot + i), record);
  }
  for (int i = 0; i < c.materials; ++i) {
    RefMaterial* record = opened->GetRefMaterial(i);
    ASSERT_NE(record, nullptr) << "material record " << i;
    EXPECT_EQ(record->GetOwner(), opened);
    ASSERT_NE(record->GetMaterial(), nullptr) << "material record " << i;
    EXPECT_EQ(record->GetMaterial()->GetName(), Numbered(L"Mtl", i));
    EXPECT_EQ(opened->GetReference(kFirstRecordSlot + c.nodes + i), record);
  }
  for (int i = 0; i < c.layers; ++i) {
    RefLayer* entry = opened->RefLayers()[i];
    ASSERT_NE(entry, nullptr) << "layer " << i;
    EXPECT_EQ(entry->name, Numbered(L"Layer", i));
    ILayer* layer = lm->GetLayer(Numbered(L"Layer", i));
    ASSERT_NE(layer, nullptr) << "layer " << i;
    EXPECT_EQ(entry->layer, layer);
    EXPECT_EQ(opened->GetReference(kFirstRecordSlot + c.nodes + c.materials + i), layer);
  }
}

// The shapes cover nodes outnumbering materials and the reverse, plus an empty node table and an
// empty material table, so each slot offset is tried with zero and nonzero neighbours.
INSTANTIATE_TEST_SUITE_P(Shapes, HelperTableSizesTest,
                         ::testing::Values(TableSizesCase{"MoreNodesThanMaterials", 3, 1, 2},
                                           TableSizesCase{"MoreMaterialsThanNodes", 1, 3, 0},
                                           TableSizesCase{"NoNodes", 0, 2, 3},
                                           TableSizesCase{"NoMaterials", 2, 0, 1}),
                         [](const ::testing::TestParamInfo<TableSizesCase>& info) {
                           return std::string(info.param.what);
                         });

struct BadChunkCase {
  const char* what;
  USHORT id;
  int count;
};

class HelperBadChunkTest : public HelperSceneFileTest, public ::testing::WithParamInterface<BadChunkCase> {};

// The bytes hold a stamp chunk, a name chunk 4 with "Gone", then a table count chunk with an
// impossible count; the load must fail, drop the name already read, and grow no slots.
TEST_P(HelperBadChunkTest, CountNoHelperCanHaveIsALoadErrorAndDropsTheNames) {
  host::ChunkWriter writer;
  float stamp = 10701.0f;
  ULONG written = 0;
  writer.BeginChunk(0);
  writer.Write(&stamp, sizeof stamp, &written);
  writer.EndChunk();
  writer.BeginChunk(4);
  writer.WriteWString(L"Gone");
  writer.EndChunk();
  writer.BeginChunk(GetParam().id);
  int count = GetParam().count;
  writer.Write(&count, sizeof count, &written);
  writer.EndChunk();
  std::vector<std::uint8_t> bytes = writer.Bytes();
  auto* loaded = new VantorelHelper(TRUE);
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  EXPECT_EQ(loaded->Load(&reader), IO_ERROR);
  EXPECT_EQ(loaded->NodesToDelete().Count(), 0);
  // At most the two fixed slots: an impossible count must not have allocated record slots.
  EXPECT_LE(loaded->NumRefs(), 2);
  loaded->DeleteMe();
}

// The counts are negative, 1<<30 (1073741824), INT32_MIN and INT32_MAX, spread over the node,
// material, name and layer count chunks 1, 2, 3 and 37.
INSTANTIATE_TEST_SUITE_P(Cases, HelperBadChunkTest,
                         ::testing::Values(BadChunkCase{"nodes_negative", 1, -1},
                                           BadChunkCase{"nodes_huge", 1, 1 << 30},
                                           BadChunkCase{"materials_negative", 2, INT32_MIN},
                                           BadChunkCase{"names_huge", 3, INT32_MAX},
                                           BadChunkCase{"layers_negative", 37, -5}),
                         [](const ::testing::TestParamInfo<BadChunkCase>& info) { return std::string(info.param.what); });

TEST_F(HelperSceneFileTest, FirstChunkOtherThanTheStampIsALoadError) {
  host::ChunkWriter writer;
  int count = 0;
  ULONG written = 0;
  // A count chunk with no stamp chunk 0 before it.
  writer.BeginChunk(1);
  writer.Write(&count, sizeof count, &written);
  writer.EndChunk();
  std::vector<std::uint8_t> bytes = writer.Bytes();
  auto* loaded = new VantorelHelper(TRUE);
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  EXPECT_EQ(loaded->Load(&reader), IO_ERROR);
  loaded->DeleteMe();
}

// The editor's nodes of the reference's items kept with a save come back
// with every field; they are written after every other chunk.
TEST_F(HelperSceneFileTest, KeptEditorNodesComeBackAfterTheOtherChunks) {
  VantorelHelper* helper = MakeHelper();
  SlateNodeOfItem node;
  node.viewIndex = 1;
  node.x = -300.0f;
  node.y = 75.5f;
  node.selected = 1;
  node.ownerTable = 1;
  node.ownerIndex = 2;
  node.pathNames = {WStr(L"Material"), WStr(L"Diffuse Map")};
  node.pathNumbers = {3, 7};
  helper->SlateNodesOfItems().push_back(node);
  std::vector<std::uint8_t> bytes = SaveChunks(helper);
  // Chunk 40 follows every other chunk, after the layer chunk 37.
  EXPECT_EQ(TopLevelIds(bytes), (std::vector<USHORT>{0, 39, 1, 2, 3, 5, 37, 40}));
  auto* loaded = new VantorelHelper(TRUE);
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  EXPECT_EQ(loaded->Load(&reader), IO_OK);
  ASSERT_EQ(loaded->SlateNodesOfItems().size(), 1u);
  const SlateNodeOfItem& back = loaded->SlateNodesOfItems()[0];
  EXPECT_EQ(back.viewIndex, 1);
  // Exact float comparison holds because -300.0 and 75.5 are exactly representable and the value
  // is stored as raw bytes.
  EXPECT_EQ(back.x, -300.0f);
  EXPECT_EQ(back.y, 75.5f);
  EXPECT_EQ(back.selected, 1);
  EXPECT_EQ(back.ownerTable, 1);
  EXPECT_EQ(back.ownerIndex, 2);
  EXPECT_EQ(back.pathNames, node.pathNames);
  EXPECT_EQ(back.pathNumbers, node.pathNumbers);
  loaded->DeleteMe();
}

// A kept node whose position was cut short is damage: the load fails and
// keeps none of the kept nodes.
TEST_F(HelperSceneFileTest, KeptEditorNodeWithAShortPositionIsALoadError) {
  host::ChunkWriter writer;
  float stamp = 10701.0f;
  ULONG written = 0;
  writer.BeginChunk(0);
  writer.Write(&stamp, sizeof stamp, &written);
  writer.EndChunk();
  // Chunk 40 holds one nested chunk 1 carrying only x, four bytes, with no y after it.
  writer.BeginChunk(40);
  writer.BeginChunk(1);
  float x = 5.0f;
  writer.Write(&x, sizeof x, &written);
  writer.EndChunk();
  writer.EndChunk();
  std::vector<std::uint8_t> bytes = writer.Bytes();
  auto* loaded = new VantorelHelper(TRUE);
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  EXPECT_EQ(loaded->Load(&reader), IO_ERROR);
  // The failed load keeps none of the kept nodes, not even a half-read one.
  EXPECT_TRUE(loaded->SlateNodesOfItems().empty());
  loaded->DeleteMe();
}

struct SaveCase {
  const char* what;
  int phase;
  bool persist;
  // When false, only the modified entry of the first record survives the open.
  bool contentKept;  // every record and record item written
};

class HelperSaveTest : public HelperSceneFileTest, public ::testing::WithParamInterface<SaveCase> {};

// The first record's modified entry comes back in every case; the second record and the first
// record's unmodified entries come back only when contentKept is set.
TEST_P(HelperSaveTest, OverridesAlwaysTravelWithTheSceneTheRestOnlyWhenPersisted) {
  const SaveCase& c = GetParam();
  VantorelHelper* helper = MakeHelper(L"Ref");
  helper->GetPBlock()->SetValue(VH_PERSIST_REF, 0, c.persist ? 1 : 0);
  helper->GetPBlock()->SetValue(VH_FILE_NAME, 0, L"C:/scenes/source.max");
  INode* first = MakeBoxNode(L"Box01");
  MakeBoxNode(L"Box02");
  helper->CreateRefNode(first);
  helper->CreateRefNode(GetCOREInterface()->GetINodeByName(L"Box02"));
  RefNode* record = helper->GetRefNode(0);
  Point3 moved(7, 0, 0);
  PositionOf(first)->SetValue(0, &moved);
  // The move must flag entry {3, 1} as modified before the save, or the check after the open could
  // not tell a kept override from a dropped one.
  ASSERT_EQ(RecordAt(record, {3, 1})->GetFlags(), REFANIM_MODIFIED);
  // Even when content is dropped the entry table keeps its size, so this count is checked in every
  // case.
  const int entries = record->NumRefAnims();

  WStr path = FilePath("scene.max");
  {
    // The phase is set only while saving; the scope ends before the open, so the open runs outside
    // it.
    OperationPhaseScope phase(c.phase);
    host::SaveScene(path);
  }
  host::OpenScene(path);

  VantorelHelper* opened = FindHelper(L"Ref");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->GetParamString(VH_FILE_NAME), WStr(L"C:/scenes/source.max"));
  ASSERT_EQ(opened->NumRefNodes(), 2);
  RefNode* kept = opened->GetRefNode(0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetOwner(), opened);
  EXPECT_EQ(kept->GetName(), WStr(L"Box01"));
  ASSERT_EQ(kept->NumRefAnims(), entries);
  RefAnim* modified = RecordAt(kept, {3, 1});
  ASSERT_NE(modified, nullptr);
  EXPECT_EQ(modified->GetFlags(), REFANIM_MODIFIED);
  EXPECT_EQ(modified->GetOwner(), kept);
  ASSERT_NE(modified->GetAnim(), nullptr);
  Tab<WStr*> names = modified->GetPath();
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(*names[1], WStr(L"Position"));

  // contentKept is true when idle, and when saving with the persist flag set; saving or presave
  // without it drops the rest.
  if (c.contentKept) {
    ASSERT_NE(opened->GetRefNode(1), nullptr);
    EXPECT_EQ(opened->GetRefNode(1)->GetName(), WStr(L"Box02"));
    EXPECT_NE(RecordAt(kept, {3, 2}), nullptr);
    EXPECT_EQ(kept->GetTarget(), GetCOREInterface()->GetINodeByName(L"Box01"));
    EXPECT_EQ(GetRefNodeFromAnim(GetCOREInterface()->GetINodeByName(L"Box01")), kept);
    // The tree recorded while the file was read shows the node whole, so a
    // later structure change is not mistaken for a replaced controller.
    RefSubAnim* tree = kept->GetRecordedTree();
    // Child 3 of the recorded tree must be the node's transform controller, the same path {3, ...}
    // as the modified entry.
    ASSERT_NE(tree, nullptr);
    ASSERT_GT(tree->Children.Count(), 3);
    ASSERT_NE(tree->Children[3], nullptr);
    EXPECT_EQ(tree->Children[3]->Anim, GetCOREInterface()->GetINodeByName(L"Box01")->GetTMController());
  } else {
    // The node table keeps size 2, but the second record's slot comes back empty.
    EXPECT_EQ(opened->GetRefNode(1), nullptr);
    EXPECT_EQ(RecordAt(kept, {3, 2}), nullptr);
    // The record holds its node weakly; the node itself is still in the
    // scene here, so the file has it and the weak hold comes back with it.
    EXPECT_EQ(kept->GetTarget(), GetCOREInterface()->GetINodeByName(L"Box01"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HelperSaveTest,
                         ::testing::Values(SaveCase{"idle", VT_PHASE_NONE, false, true},
                                           SaveCase{"saving", VT_PHASE_SAVING, false, false},
                                           SaveCase{"presave", VT_PHASE_PRESAVE, false, false},
                                           SaveCase{"saving_persisted", VT_PHASE_SAVING, true, true}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.what); });

// A file whose record slots name objects of another kind, or make a record
// hold itself, is refused by the host's reader; the scene stays as it was.
TEST_F(HelperSceneFileTest, RecordSlotsNamingTheWrongObjectsRefuseTheFile) {
  VantorelHelper* helper = MakeHelper(L"Ref");
  INode* box = MakeBoxNode(L"Box01");
  helper->CreateRefNode(box);
  Point3 moved(7, 0, 0);
  PositionOf(box)->SetValue(0, &moved);
  WStr path = FilePath("records.max");
  host::SaveScene(path);
  // Object indices are found by class id in the saved bytes so that single slots can be patched
  // below.
  const std::vector<std::uint8_t> good = filetest::ReadBytes(path.ToUTF8());
  const std::vector<filetest::ObjectInFile> objects = filetest::ObjectsOf(good);
  const int helperAt = filetest::FindObject(objects, HELPER_CLASS_ID, VANTOREL_HELPER_CLASS_ID);
  const int recordAt = filetest::FindObject(objects, REFBASE_SUPER_CLASS_ID, REFNODE_CLASS_ID);
  const int boxAt = filetest::FindObject(objects, BASENODE_CLASS_ID, NODE_CLASS_ID);
  ASSERT_GE(helperAt, 0);
  ASSERT_GE(recordAt, 0);
  ASSERT_GE(boxAt, 0);
  const filetest::ObjectInFile& helperInFile = objects[static_cast<std::size_t>(helperAt)];
  const filetest::ObjectInFile& recordInFile = objects[static_cast<std::size_t>(recordAt)];
  int recordSlot = -1;
  // The slot of the helper that points at the record; patching it to the box makes a helper record
  // slot name a node.
  for (int i = 0; i < helperInFile.NumSlots(good); ++i)
    if (helperInFile.Slot(good, i) == recordAt) recordSlot = i;
  ASSERT_GE(recordSlot, 0);
  // More than one slot is needed because the second case patches the record's slot 1.
  ASSERT_GT(recordInFile.NumSlots(good), 1);

  host::ResetScene(false);
  MakeBoxNode(L"Survivor");
  // The scene dump taken before any bad file is read is compared after each case.
  const WStr before = host::DumpScene();
  struct Case {
    const char* name;
    const filetest::ObjectInFile* object;
    int slot;
    int value;
    const char* error;
  };
  const Case cases[] = {
      {"HelperRecordSlotNamesANode", &helperInFile, recordSlot, boxAt, "cannot hold"},
      {"RecordEntrySlotNamesTheHelper", &recordInFile, 1, helperAt, "cannot hold"},
      {"RecordTargetIsItself", &recordInFile, 0, recordAt, "reference cycle"},
  };
  for (const Case& c : cases) {
    // A fresh copy of the good bytes per case keeps each file damaged in exactly one slot.
    std::vector<std::uint8_t> bytes = good;
    filetest::SetSlot(bytes, *c.object, c.slot, c.value);
    WStr bad = FilePath("bad.max");
    filetest::WriteBytes(bad.ToUTF8(), bytes);
    // Both an open and a merge of the same file must throw.
    for (bool merge : {false, true}) {
      try {
        if (merge)
          host::MergeScene(bad);
        else
          host::OpenScene(bad);
        // Reaching this line means the reader accepted the damaged file.
        ADD_FAILURE() << c.name << ": accepted";
      } catch (const MAXException& e) {
        EXPECT_NE(e.GetMessage().ToUTF8().find(c.error), std::string::npos) << c.name << ": " << e.GetMessage().ToUTF8();
      }
    }
    // Neither the refused open nor the refused merge may leave any change in the scene.
    EXPECT_EQ(host::DumpScene().ToUTF8(), before.ToUTF8()) << c.name;
  }
}

}  // namespace

namespace {

// A layer the user deleted leaves its entry without a layer; an entry after
// it must still find its own layer when the scene is opened again.
TEST_F(HelperSceneFileTest, LayerOfALaterEntrySurvivesSaveAndOpenAfterADeletedOne) {
  engineFileHandling_ = true;
  VantorelHelper* helper = MakeHelper(L"House");
  helper->GetPBlock()->SetValue(VH_PERSIST_REF, 0, TRUE);
  ILayerManager* manager = GetCOREInterface()->GetLayerManager();
  for (const MCHAR* name : {L"Walls", L"Roof"}) {
    ILayer* layer = manager->CreateLayer(WStr(name));
    auto* entry = new RefLayer;
    entry->name = name;
    helper->RefLayers().Append(entry);
    // Appending the entry adds a slot, so the new entry's slot is the last one.
    helper->ReplaceReference(helper->NumRefs() - 1, layer);
  }
  ASSERT_TRUE(manager->DeleteLayer(WStr(L"Walls")));
  ASSERT_EQ(helper->RefLayers().Count(), 2);
  // Deleting the layer empties entry 0's layer but keeps the entry itself in the table.
  EXPECT_EQ(helper->RefLayers()[0]->layer, nullptr);

  WStr path = FilePath("layers.max");
  ASSERT_TRUE(GetCOREInterface()->SaveToFile(path.data()));
  ASSERT_TRUE(GetCOREInterface()->LoadFromFile(path.data()));
  VantorelHelper* loaded = FindHelper(L"House");
  ASSERT_NE(loaded, nullptr);
  // The emptied entry is not written back, so "Roof" must come back at index 0 still paired with
  // its own layer, not with the deleted one's place.
  ASSERT_EQ(loaded->RefLayers().Count(), 1);
  EXPECT_EQ(loaded->RefLayers()[0]->name, WStr(L"Roof"));
  ASSERT_NE(loaded->RefLayers()[0]->layer, nullptr);
  EXPECT_EQ(loaded->RefLayers()[0]->layer->GetName(), WStr(L"Roof"));
}

}  // namespace
