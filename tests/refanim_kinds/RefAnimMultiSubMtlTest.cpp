// The Multi/Sub-Object record as a user meets it: slots of a referenced
// Multi/Sub-Object material edited in the scene (a sub-material swapped, a
// slot renamed, its id or on/off state changed, the slot count set) come
// back after reloads, saves and opens, written into the master's newest
// material, while slots the user never touched follow the master.
#include <gtest/gtest.h>

#include "DependentIterator.h"
#include "Hold.h"
#include "MultiMtl.h"
#include "ChunkStream.h"
#include "SceneIO.h"
#include "refanim_kinds/RefAnimMultiSubMtl.h"
#include "tests/refanim_kinds/ReloadScriptScene.h"

namespace {

using kindstest::ReloadScriptScene;

// The master: a crate with a four-slot material.
const wchar_t* const kMaster =
    L"m = multiMaterial name:\"Multi\" numsubs:4\n"
    L"setSubMtl m 1 (standardMaterial name:\"Red\")\n"
    L"setSlotName m 4 \"Metal\"\n"
    L"crate = box name:\"Crate\" material:m\n";

// The master's author renames slot 4 and gives it another id, and adds a
// node.
const wchar_t* const kNextMaster =
    L"m = multiMaterial name:\"Multi\" numsubs:4\n"
    L"setSubMtl m 1 (standardMaterial name:\"Red\")\n"
    L"setSlotName m 4 \"Steel\"\n"
    L"setSlotID m 4 40\n"
    L"crate = box name:\"Crate\" material:m\n"
    L"shelf = box name:\"Shelf\"\n"
    L"next = #(crate, shelf)\n";

struct SlotEdit {
  const char* label;
  const wchar_t* edit;   // on m, the crate's material
  const wchar_t* check;  // an expression on m
  const wchar_t* expected;
  bool slot4Untouched;  // slot 4 follows the master
};

const SlotEdit kEdits[] = {
    {"SubMaterialSwapped", L"setSubMtl m 2 (standardMaterial name:\"Mine\")", L"(getSubMtl m 2).name", L"Mine", true},
    {"SlotRenamed", L"setSlotName m 3 \"Glass\"", L"getSlotName m 3", L"Glass", true},
    {"SlotID", L"setSlotID m 2 42", L"getSlotID m 2", L"42", true},
    {"SlotSwitchedOff", L"setSlotOn m 1 false", L"getSlotOn m 1", L"false", true},
    {"SlotCountReduced", L"m.numsubs = 2", L"m.numsubs", L"2", false},
    {"Slot4Renamed", L"setSlotName m 4 \"Gold\"", L"getSlotName m 4", L"Gold", false},
};

class SlotEditTest : public ReloadScriptScene, public ::testing::WithParamInterface<SlotEdit> {
 protected:
  void CheckAll(const SlotEdit& c, const char* when) {
    Run(L"m = $Crate.material");
    EXPECT_EQ(Show(c.check), WStr(c.expected)) << when;
    EXPECT_EQ(Show(L"$Shelf.name"), WStr(L"Shelf")) << when;
    if (c.slot4Untouched) {
      EXPECT_EQ(Show(L"getSlotName m 4"), WStr(L"Steel")) << when;
      EXPECT_EQ(Show(L"getSlotID m 4"), WStr(L"40")) << when;
      EXPECT_EQ(Show(L"(getSubMtl m 1).name"), WStr(L"Red")) << when;
    }
  }
};

TEST_P(SlotEditTest, UsersSlotsComeBackWithTheMastersChanges) {
  const SlotEdit& c = GetParam();
  MakeMaster(kMaster);
  Reference();
  Run(WStr(L"m = $Crate.material\n") + c.edit);
  ASSERT_EQ(Show(c.check), WStr(c.expected));
  RewriteMaster(kNextMaster);
  Reload();
  CheckAll(c, "after the reload");
  SaveAndOpen();
  CheckAll(c, "after the open");
  Reload();
  CheckAll(c, "after a second reload");
}

INSTANTIATE_TEST_SUITE_P(Edits, SlotEditTest, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<SlotEdit>& info) { return info.param.label; });

// A slot the user changed twice keeps the second change; one that was
// undone follows the file again.
TEST_F(ReloadScriptScene, LastSlotEditWinsAndUndoneEditsFollowTheFile) {
  MakeMaster(kMaster);
  Reference();
  Run(L"m = $Crate.material\n"
      L"setSubMtl m 3 (standardMaterial name:\"First\")\n"
      L"setSubMtl m 3 (standardMaterial name:\"Second\")\n"
      L"undo on (setSlotName m 4 \"Undone\")\n");
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(Show(L"getSlotName m 4"), WStr(L"Metal"));
  RewriteMaster(kNextMaster);
  Reload();
  Run(L"m = $Crate.material");
  EXPECT_EQ(Show(L"(getSubMtl m 3).name"), WStr(L"Second"));
  EXPECT_EQ(Show(L"getSlotName m 4"), WStr(L"Steel"));
}

// Undo and redo keep the record in step with the material.
TEST_F(ReloadScriptScene, RedoneSlotEditIsTheUsersAgain) {
  MakeMaster(kMaster);
  Reference();
  Run(L"m = $Crate.material\nundo on (setSlotName m 3 \"Glass\")\n");
  ASSERT_TRUE(theHold.Undo());
  ASSERT_TRUE(theHold.Redo());
  RewriteMaster(kNextMaster);
  Reload();
  Run(L"m = $Crate.material");
  EXPECT_EQ(Show(L"getSlotName m 3"), WStr(L"Glass"));
}

// A slot beyond the user's slot count stays recorded but is not written.
TEST_F(ReloadScriptScene, SlotsBeyondTheUsersCountAreKeptButNotWritten) {
  MakeMaster(kMaster);
  Reference();
  Run(L"m = $Crate.material\nsetSlotName m 4 \"Gold\"\nm.numsubs = 3\n");
  RewriteMaster(kNextMaster);
  Reload();
  Run(L"m = $Crate.material");
  EXPECT_EQ(Show(L"m.numsubs"), WStr(L"3"));
  Run(L"m.numsubs = 4");
  EXPECT_EQ(Show(L"getSlotName m 4"), WStr(L""));
}

// ---- the record's texts and file chunks ----

class MultiSubRecordTest : public ReloadScriptScene {
 protected:
  // The record of the referenced crate's material after the user's edits.
  RefAnimMultiSubMtl* EditedRecord(const WStr& edits) {
    MakeMaster(kMaster);
    Reference();
    Run(WStr(L"m = $Crate.material\n") + edits);
    ReferenceTarget* mtl = Run(L"$Crate.material").r;
    if (!mtl) return nullptr;
    RefAnimMultiSubMtl* record = nullptr;
    DependentIterator it(mtl);
    for (ReferenceMaker* m = it.Next(); m; m = it.Next())
      if (auto* r = dynamic_cast<RefAnimMultiSubMtl*>(m)) record = r;
    return record;
  }
  template <class Fn>
  static std::vector<std::uint8_t> Write(Fn fn) {
    host::ChunkWriter writer;
    writer.BeginChunk(1);
    fn(static_cast<ISave*>(&writer));
    writer.EndChunk();
    return writer.Bytes();
  }
  static IOResult Read(const std::vector<std::uint8_t>& bytes, RefAnimMultiSubMtl& record) {
    host::ChunkReader reader(bytes.data(), 0, bytes.size());
    if (reader.OpenChunk() != IO_OK) return IO_ERROR;
    IOResult res = record.Load(&reader);
    reader.CloseChunk();
    return res;
  }
  static void WriteInt(ISave* s, USHORT id, int v) {
    ULONG n = 0;
    s->BeginChunk(id);
    s->Write(&v, sizeof v, &n);
    s->EndChunk();
  }
};

TEST_F(MultiSubRecordTest, DescriptionListsEveryTableAsData) {
  RefAnimMultiSubMtl* record =
      EditedRecord(L"setSlotName m 3 \"Gl%sass\"\nsetSlotID m 2 9\nsetSlotOn m 1 false\nm.numsubs = 5\n");
  ASSERT_NE(record, nullptr);
  const std::wstring text = record->GetDataString().str();
  EXPECT_NE(text.find(L"\nNumMtls: 5"), std::wstring::npos);
  EXPECT_NE(text.find(L"\nChanged IDs: 9(1), "), std::wstring::npos);
  EXPECT_NE(text.find(L"\nChanged Names: Gl%sass(2), "), std::wstring::npos);
  EXPECT_NE(text.find(L"\nChanged States: 0(0), "), std::wstring::npos);
  RefAnimMultiSubMtl fresh;
  const std::wstring empty = fresh.GetDataString().str();
  EXPECT_NE(empty.find(L"\nNumMtls: -1\nChanged Mtls: \nChanged IDs: \nChanged Names: \nChanged States: "),
            std::wstring::npos);
}

TEST_F(MultiSubRecordTest, SaveAndLoadGiveBackEveryField) {
  RefAnimMultiSubMtl* record = EditedRecord(
      L"setSubMtl m 2 (standardMaterial name:\"Mine\")\nsetSlotName m 3 \"Glass\"\nsetSlotName m 1 \"One\"\n"
      L"setSlotID m 2 9\nsetSlotOn m 1 false\nm.numsubs = 3\n");
  ASSERT_NE(record, nullptr);
  std::vector<std::uint8_t> bytes = Write([record](ISave* s) { return record->Save(s); });
  RefAnimMultiSubMtl loaded;
  ASSERT_EQ(Read(bytes, loaded), IO_OK);
  const MultiSubChanges& a = record->GetChanges();
  const MultiSubChanges& b = loaded.GetChanges();
  EXPECT_EQ(b.numMtls, a.numMtls);
  ASSERT_EQ(b.mtls.size(), a.mtls.size());
  for (size_t i = 0; i < a.mtls.size(); ++i) EXPECT_EQ(b.mtls[i].index, a.mtls[i].index);
  ASSERT_EQ(b.ids.size(), a.ids.size());
  for (size_t i = 0; i < a.ids.size(); ++i) {
    EXPECT_EQ(b.ids[i].id, a.ids[i].id);
    EXPECT_EQ(b.ids[i].index, a.ids[i].index);
  }
  ASSERT_EQ(b.names.size(), a.names.size());
  for (size_t i = 0; i < a.names.size(); ++i) {
    EXPECT_EQ(b.names[i].name, a.names[i].name);
    EXPECT_EQ(b.names[i].index, a.names[i].index);
  }
  ASSERT_EQ(b.states.size(), a.states.size());
  for (size_t i = 0; i < a.states.size(); ++i) {
    EXPECT_EQ(b.states[i].state, a.states[i].state);
    EXPECT_EQ(b.states[i].index, a.states[i].index);
  }
  EXPECT_EQ(loaded.GetFlags(), record->GetFlags());
  EXPECT_EQ(loaded.GetPathSize(), record->GetPathSize());
  // The sub-material slots are there for the host to fill.
  EXPECT_EQ(loaded.NumRefs(), record->NumRefs());
}

// Counts in the file only size reservations: a damaged count loses nothing.
TEST_F(MultiSubRecordTest, FileCountsAreOnlyHints) {
  for (int count : {-5, 0, 1, 0x7FFFFFFF}) {
    std::vector<std::uint8_t> bytes = Write([count](ISave* s) {
      WriteInt(s, MULTISUB_CHUNK_ID_COUNT, count);
      s->BeginChunk(MULTISUB_CHUNK_ID);
      int v[2] = {7, 3};
      ULONG n = 0;
      s->Write(v, sizeof v, &n);
      s->EndChunk();
      return IO_OK;
    });
    RefAnimMultiSubMtl loaded;
    ASSERT_EQ(Read(bytes, loaded), IO_OK) << count;
    ASSERT_EQ(loaded.GetChanges().ids.size(), 1u) << count;
    EXPECT_EQ(loaded.GetChanges().ids[0].id, 7);
    EXPECT_EQ(loaded.GetChanges().ids[0].index, 3);
  }
}

// A name entry's two parts are checked by their ids; anything else is a
// damaged record, and nothing of it is kept.
TEST_F(MultiSubRecordTest, NameEntryPartsAreCheckedByTheirIds) {
  struct Case {
    USHORT first;
    USHORT second;
    IOResult expected;
  };
  for (const Case& c : {Case{MULTISUB_SUBCHUNK_NAME, MULTISUB_SUBCHUNK_INDEX, IO_OK},
                        Case{MULTISUB_SUBCHUNK_INDEX, MULTISUB_SUBCHUNK_NAME, IO_ERROR},
                        Case{MULTISUB_SUBCHUNK_NAME, 7, IO_ERROR}}) {
    std::vector<std::uint8_t> bytes = Write([&c](ISave* s) {
      WriteInt(s, MULTISUB_CHUNK_NUM_MTLS, 4);
      s->BeginChunk(MULTISUB_CHUNK_NAME);
      s->BeginChunk(c.first);
      if (c.first == MULTISUB_SUBCHUNK_NAME) {
        s->WriteWString(L"Glass");
      } else {
        int index = 2;
        ULONG n = 0;
        s->Write(&index, sizeof index, &n);
      }
      s->EndChunk();
      s->BeginChunk(c.second);
      int index = 2;
      ULONG n = 0;
      s->Write(&index, sizeof index, &n);
      s->EndChunk();
      s->EndChunk();
      return IO_OK;
    });
    RefAnimMultiSubMtl loaded;
    EXPECT_EQ(Read(bytes, loaded), c.expected) << c.first << "," << c.second;
    if (c.expected == IO_OK) {
      ASSERT_EQ(loaded.GetChanges().names.size(), 1u);
      EXPECT_EQ(loaded.GetChanges().names[0].name, WStr(L"Glass"));
      EXPECT_EQ(loaded.GetChanges().names[0].index, 2);
      EXPECT_EQ(loaded.GetChanges().numMtls, 4);
    } else {
      EXPECT_TRUE(loaded.GetChanges().names.empty());
      EXPECT_EQ(loaded.GetChanges().numMtls, -1);
    }
  }
}

}  // namespace
