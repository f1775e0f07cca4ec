// The texture-map record as a user meets it: a Checker map in the diffuse
// slot of a referenced material, renamed or given another effects channel
// in the scene, keeps the user's name and channel through reloads, saves
// and opens, while the master's own changes to the map (a colour, the name
// or channel the user left alone) and a map the user never touched follow
// the master.
#include <gtest/gtest.h>

#include "Checker.h"
#include "ChunkStream.h"
#include "DependentIterator.h"
#include "Hold.h"
#include "RemapDir.h"
#include "refanim_kinds/RefAnimTexmap.h"
#include "tests/refanim_kinds/ReloadScriptScene.h"

namespace {

using kindstest::ReloadScriptScene;

// The master: a crate and a shelf, each with a Checker in its material's
// diffuse slot.
const wchar_t* const kMaster =
    L"red = standardMaterial name:\"Red\"\n"
    L"red.diffuseMap = checker name:\"Tiles\" color1:(color 200 0 0) tiling:2\n"
    L"crate = box name:\"Crate\" material:red\n"
    L"grey = standardMaterial name:\"Grey\"\n"
    L"grey.diffuseMap = checker name:\"Plain\"\n"
    L"shelf = box name:\"Shelf\" material:grey\n";

// The master's author renames both maps, gives them effects channels and
// another first colour, and adds a node.
const wchar_t* const kNextMaster =
    L"red = standardMaterial name:\"Red\"\n"
    L"red.diffuseMap = checker name:\"Checks\" color1:(color 0 200 0) tiling:2\n"
    L"red.diffuseMap.effectsChannel = 2\n"
    L"crate = box name:\"Crate\" material:red\n"
    L"grey = standardMaterial name:\"Grey\"\n"
    L"grey.diffuseMap = checker name:\"Plain2\" color1:(color 0 0 90)\n"
    L"grey.diffuseMap.effectsChannel = 3\n"
    L"shelf = box name:\"Shelf\" material:grey\n"
    L"lamp = box name:\"Lamp\"\n"
    L"next = #(crate, shelf, lamp)\n";

struct MapEdit {
  const char* label;
  const wchar_t* edit;  // on map, the crate's Checker
  const wchar_t* name;  // the crate's map after the reload
  const wchar_t* effectsChannel;
};

const MapEdit kMapEdits[] = {
    {"Renamed", L"map.name = \"MyTiles\"", L"MyTiles", L"2"},
    {"EffectsChannel", L"map.effectsChannel = 5", L"Checks", L"5"},
    {"RenamedAndEffectsChannel", L"map.name = \"MyTiles\"\nmap.effectsChannel = 5", L"MyTiles", L"5"},
    // Only the low byte of the channel is the user's.
    {"EffectsChannelAbove255", L"map.effectsChannel = 261", L"Checks", L"5"},
};

class MapEditTest : public ReloadScriptScene, public ::testing::WithParamInterface<MapEdit> {
 protected:
  static void CheckAll(const MapEdit& c, const char* when) {
    Run(L"map = $Crate.material.diffuseMap\nplain = $Shelf.material.diffuseMap");
    EXPECT_NE(dynamic_cast<Checker*>(Run(L"map").r), nullptr) << when;
    EXPECT_EQ(Show(L"map.name"), WStr(c.name)) << when;
    EXPECT_EQ(Show(L"map.effectsChannel"), WStr(c.effectsChannel)) << when;
    EXPECT_EQ(Show(L"map.color1"), Show(L"color 0 200 0")) << when;
    EXPECT_EQ(Show(L"plain.name"), WStr(L"Plain2")) << when;
    EXPECT_EQ(Show(L"plain.effectsChannel"), WStr(L"3")) << when;
    EXPECT_EQ(Show(L"plain.color1"), Show(L"color 0 0 90")) << when;
    EXPECT_EQ(Show(L"$Lamp.name"), WStr(L"Lamp")) << when;
  }
};

TEST_P(MapEditTest, UsersNameAndChannelComeBackWithTheMastersChanges) {
  const MapEdit& c = GetParam();
  MakeMaster(kMaster);
  Reference();
  Run(WStr(L"map = $Crate.material.diffuseMap\n") + c.edit);
  RewriteMaster(kNextMaster);
  Reload();
  CheckAll(c, "after the reload");
  SaveAndOpen();
  CheckAll(c, "after the open");
  Reload();
  CheckAll(c, "after a second reload");
}

INSTANTIATE_TEST_SUITE_P(Edits, MapEditTest, ::testing::ValuesIn(kMapEdits),
                         [](const ::testing::TestParamInfo<MapEdit>& info) { return info.param.label; });

// The record that follows a map: found among the map's dependents.
RefAnimTexmap* RecordOf(ReferenceTarget* map) {
  RefAnimTexmap* record = nullptr;
  if (!map) return record;
  DependentIterator it(map);
  while (ReferenceMaker* maker = it.Next())
    if (auto* r = dynamic_cast<RefAnimTexmap*>(maker)) record = r;
  return record;
}

// The Checker is reached by the record walk and gets a texture-map record;
// after the reload the record follows the newly merged map.
TEST_F(ReloadScriptScene, ReferencedCheckerGetsATextureMapRecordThatMovesToTheReloadedMap) {
  MakeMaster(kMaster);
  Reference();
  ReferenceTarget* map = Run(L"$Crate.material.diffuseMap").r;
  RefAnimTexmap* record = RecordOf(map);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetName(), WStr(L"Tiles"));
  Run(L"$Crate.material.diffuseMap.name = \"MyTiles\"");
  EXPECT_TRUE(record->TestFlag(REFANIM_RENAMED));
  EXPECT_EQ(record->GetName(), WStr(L"MyTiles"));

  RewriteMaster(kNextMaster);
  Reload();
  ReferenceTarget* reloaded = Run(L"$Crate.material.diffuseMap").r;
  RefAnimTexmap* moved = RecordOf(reloaded);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->GetAnim(), reloaded);
  EXPECT_EQ(moved->GetGBufID(), 2);
}

// A rename the user undid follows the undo: the reload brings the master's
// name.
TEST_F(ReloadScriptScene, UndoneMapRenameFollowsTheFile) {
  MakeMaster(kMaster);
  Reference();
  Run(L"undo on ($Crate.material.diffuseMap.name = \"MyTiles\")");
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(Show(L"$Crate.material.diffuseMap.name"), WStr(L"Tiles"));
  RewriteMaster(kNextMaster);
  Reload();
  EXPECT_EQ(Show(L"$Crate.material.diffuseMap.name"), WStr(L"Checks"));
}

// A channel the user set back to the file's value before anything was
// collected is no change: the master's channel comes through.
TEST_F(ReloadScriptScene, MapChannelSetBackBeforeTheReloadFollowsTheFile) {
  MakeMaster(kMaster);
  Reference();
  Run(L"map = $Crate.material.diffuseMap\nmap.effectsChannel = 5\nmap.effectsChannel = 0");
  RewriteMaster(kNextMaster);
  Reload();
  EXPECT_EQ(Show(L"$Crate.material.diffuseMap.effectsChannel"), WStr(L"2"));
}

// A map the user puts below a referenced map (into a colour slot of the
// referenced Checker, or in place of the map the master had there) is the
// user's: it is back after a reload, after save and open, and after a
// second reload, while the master's own changes of the Checker show.
struct SlotEdit {
  const char* label;
  const wchar_t* master;  // the crate's Checker's first colour map in the master
  const wchar_t* next;    // ... in the master's next version
};

const SlotEdit kSlotEdits[] = {
    {"EmptySlot", L"undefined", L"undefined"},
    {"MastersMapReplaced", L"(checker name:\"Inner\")", L"(checker name:\"Inner2\")"},
};

class UsersMapBelowAMapTest : public ReloadScriptScene, public ::testing::WithParamInterface<SlotEdit> {};

TEST_P(UsersMapBelowAMapTest, ComesBackWithTheMastersChanges) {
  const SlotEdit& c = GetParam();
  MakeMaster(WStr(L"red = standardMaterial name:\"Red\"\n") +
             L"red.diffuseMap = checker name:\"Tiles\" color1:(color 200 0 0) tiling:2\n"
             L"red.diffuseMap.map1 = " +
             c.master + L"\ncrate = box name:\"Crate\" material:red\n");
  Reference();
  Run(L"$Crate.material.diffuseMap.map1 = checker name:\"Mine\" tiling:7");
  RewriteMaster(WStr(L"red = standardMaterial name:\"Red\"\n") +
                L"red.diffuseMap = checker name:\"Tiles\" color1:(color 0 200 0) tiling:2\n"
                L"red.diffuseMap.map1 = " +
                c.next + L"\ncrate = box name:\"Crate\" material:red\nnext = #(crate)\n");
  auto check = [](const char* when) {
    EXPECT_EQ(Show(L"$Crate.material.diffuseMap.map1.name"), WStr(L"Mine")) << when;
    EXPECT_EQ(Show(L"$Crate.material.diffuseMap.map1.tiling"), WStr(L"7.0")) << when;
    EXPECT_EQ(Show(L"$Crate.material.diffuseMap.color1"), Show(L"color 0 200 0")) << when;
  };
  Reload();
  check("after the reload");
  SaveAndOpen();
  check("after the open");
  Reload();
  check("after a second reload");
}

INSTANTIATE_TEST_SUITE_P(Slots, UsersMapBelowAMapTest, ::testing::ValuesIn(kSlotEdits),
                         [](const ::testing::TestParamInfo<SlotEdit>& info) { return info.param.label; });

// A referenced Bitmap map is a texture map to the records as a real one is
// (coordinates, its block and output below it): the user's name and the
// user's image file for it are back after a reload, after save and open,
// and after a second reload; the master's change of the map's effects
// channel shows.
TEST_F(ReloadScriptScene, UsersNameAndImageOfAReferencedBitmapComeBack) {
  MakeMaster(
      L"red = standardMaterial name:\"Red\"\n"
      L"red.diffuseMap = bitmapTexture name:\"Wood\" filename:\"wood.png\"\n"
      L"crate = box name:\"Crate\" material:red\n");
  Reference();
  Run(L"map = $Crate.material.diffuseMap\nmap.name = \"MyWood\"\nmap.bitmap = \"mine.png\"");
  RewriteMaster(
      L"red = standardMaterial name:\"Red\"\n"
      L"red.diffuseMap = bitmapTexture name:\"Oak\" filename:\"oak.png\"\n"
      L"red.diffuseMap.effectsChannel = 4\n"
      L"crate = box name:\"Crate\" material:red\nnext = #(crate)\n");
  auto check = [](const char* when) {
    EXPECT_EQ(Show(L"$Crate.material.diffuseMap.name"), WStr(L"MyWood")) << when;
    EXPECT_EQ(Show(L"$Crate.material.diffuseMap.bitmap"), WStr(L"mine.png")) << when;
    EXPECT_EQ(Show(L"$Crate.material.diffuseMap.effectsChannel"), WStr(L"4")) << when;
  };
  Reload();
  check("after the reload");
  SaveAndOpen();
  check("after the open");
  Reload();
  check("after a second reload");
  EXPECT_NE(RecordOf(Run(L"$Crate.material.diffuseMap").r), nullptr);
}

// Removing the image of a referenced Bitmap is a choice of the user's like
// any other image: the map stays without one through reloads, a save and
// open and a reload after it, while the master's author changes the image.
// The Bitmap of another material, which the user left alone, takes the
// master's new image.
TEST_F(ReloadScriptScene, AnImageTheUserRemovedFromAReferencedBitmapStaysRemoved) {
  MakeMaster(
      L"red = standardMaterial name:\"Red\"\n"
      L"red.diffuseMap = bitmapTexture name:\"Wood\" filename:\"wood.png\"\n"
      L"crate = box name:\"Crate\" material:red\n"
      L"grey = standardMaterial name:\"Grey\"\n"
      L"grey.diffuseMap = bitmapTexture name:\"Stone\" filename:\"stone.png\"\n"
      L"shelf = box name:\"Shelf\" material:grey\n");
  Reference();
  Run(L"$Crate.material.diffuseMap.bitmap = undefined");
  ASSERT_EQ(Show(L"$Crate.material.diffuseMap.bitmap"), WStr(L"undefined"));
  RewriteMaster(
      L"red = standardMaterial name:\"Red\"\n"
      L"red.diffuseMap = bitmapTexture name:\"Wood\" filename:\"oak.png\"\n"
      L"crate = box name:\"Crate\" material:red\n"
      L"grey = standardMaterial name:\"Grey\"\n"
      L"grey.diffuseMap = bitmapTexture name:\"Stone\" filename:\"slate.png\"\n"
      L"shelf = box name:\"Shelf\" material:grey\nnext = #(crate, shelf)\n");
  auto check = [](const char* when) {
    EXPECT_EQ(Show(L"$Crate.material.diffuseMap.bitmap"), WStr(L"undefined")) << when;
    EXPECT_EQ(Show(L"$Shelf.material.diffuseMap.bitmap"), WStr(L"slate.png")) << when;
  };
  Reload();
  check("after the reload");
  SaveAndOpen();
  check("after the open");
  Reload();
  check("after a second reload");
}

// ---- the record's copy and file chunks ----

class TexmapRecordTest : public ReloadScriptScene {
 protected:
  // The record of the referenced crate's map after the user renamed it and
  // gave it effects channel 6, collected as before a save.
  static RefAnimTexmap* EditedRecord() {
    Run(L"map = $Crate.material.diffuseMap\nmap.name = \"MyTiles\"\nmap.effectsChannel = 6");
    RefAnimTexmap* record = RecordOf(Run(L"$Crate.material.diffuseMap").r);
    if (record) record->Collect(nullptr);
    return record;
  }
  static IOResult Read(const std::vector<std::uint8_t>& bytes, RefAnimTexmap& record) {
    host::ChunkReader reader(bytes.data(), 0, bytes.size());
    if (reader.OpenChunk() != IO_OK) return IO_ERROR;
    IOResult res = record.Load(&reader);
    reader.CloseChunk();
    return res;
  }
};

TEST_F(TexmapRecordTest, SaveAndLoadGiveBackEveryFieldAndReportDamage) {
  MakeMaster(kMaster);
  Reference();
  RefAnimTexmap* record = EditedRecord();
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(record->TestFlag(REFANIM_RENAMED));
  ASSERT_TRUE(record->TestFlag(REFANIM_TOGGLED));
  host::ChunkWriter writer;
  writer.BeginChunk(1);
  ASSERT_EQ(record->Save(&writer), IO_OK);
  writer.EndChunk();
  RefAnimTexmap loaded;
  ASSERT_EQ(Read(writer.Bytes(), loaded), IO_OK);
  EXPECT_EQ(loaded.GetName(), WStr(L"MyTiles"));
  EXPECT_EQ(loaded.GetGBufID(), 6);
  EXPECT_EQ(loaded.GetFlags(), record->GetFlags());

  // An id chunk with no byte in it.
  host::ChunkWriter cut;
  cut.BeginChunk(1);
  cut.BeginChunk(REFANIM_TEXMAP_CHUNK_ID);
  cut.EndChunk();
  cut.EndChunk();
  RefAnimTexmap damaged;
  EXPECT_NE(Read(cut.Bytes(), damaged), IO_OK);
  EXPECT_EQ(damaged.GetGBufID(), 0);
}

// A copy of a Renamed and Toggled record writes the same name and id.
TEST_F(TexmapRecordTest, CopyKeepsTheNameIdAndFlags) {
  MakeMaster(kMaster);
  Reference();
  RefAnimTexmap* record = EditedRecord();
  ASSERT_NE(record, nullptr);
  auto* copy = static_cast<RefAnimTexmap*>(CloneRefHierarchy(record));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), WStr(L"MyTiles"));
  EXPECT_EQ(copy->GetGBufID(), 6);
  EXPECT_EQ(copy->GetFlags(), record->GetFlags());
  copy->DeleteMe();
}

}  // namespace
