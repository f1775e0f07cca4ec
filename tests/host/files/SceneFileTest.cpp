// Scene files through the host as a user works with them: build a scene,
// save, open, merge, and compare the host's scene dumps.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "ChunkStream.h"
#include "CreateInstance.h"
#include "DependentIterator.h"
#include "FileTestObjects.h"
#include "HostFixture.h"
#include "Interface.h"
#include "KeptScene.h"
#include "MAXException.h"
#include "MaxScript.h"
#include "NamedSelSets.h"
#include "NotifyCodes.h"
#include "ProcessIo.h"
#include "SceneDump.h"
#include "SceneFile.h"
#include "SceneFileBytes.h"
#include "SceneFileFormat.h"
#include "StdObjects.h"

namespace {

using filetest::ChunkBoundaries;
using filetest::FindChunk;
using filetest::Holder;
using filetest::PutU32At;
using filetest::ReadBytes;
using filetest::WriteBytes;

// Fixture for every scene-file test here. SetUp gives each test a fresh host, with the test
// classes registered, an empty shared log and the core interface in ip. The three vectors are
// filled only by Record, and only for the codes a test registers it on.
class SceneFileTest : public HostFixture {
 protected:
  // HostFixture::SetUp runs first so the host exists before test classes are registered and before
  // GetCOREInterface is asked for it. The shared log is cleared so that entries from an earlier
  // test cannot match this test's lookups.
  void SetUp() override {
    HostFixture::SetUp();
    filetest::RegisterTestClasses();
    filetest::Log().clear();
    ip = GetCOREInterface();
  }

  // Joins the host's test temp folder and a UTF-8 file name; for example "rich.vtscene" becomes
  // "<TestTempFolder>/rich.vtscene" as a WStr. Tests that use the same name in one run overwrite
  // the same file.
  WStr PathOf(const std::string& name) const { return WStr::FromUTF8(host::TestTempFolder() + "/" + name); }

  // Makes a box object, sets box_length in its parameter block 0 at time 0 (10 unless given), and
  // wraps it in a new scene node with the given name. Different lengths change the saved bytes,
  // and several tests rely on that.
  INode* Box(const MCHAR* name, float length = 10) {
    auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
    box->GetParamBlock(0)->SetValue(box_length, 0, length);
    return ip->CreateObjectNode(box, name);
  }

  // The tag names the holder in the shared log and in dependent-order lists. refs gets one null
  // entry per slot, so a holder made with 0 slots has none until a test resizes refs.
  Holder* NewHolder(const std::string& tag, int slots) {
    auto* h = new Holder();
    h->tag = tag;
    h->refs.assign(static_cast<size_t>(slots), nullptr);
    return h;
  }

  // A scene with a hierarchy, shared and unshared materials, nested layers,
  // a modifier, a look-at pair, a selection set and an editor slot.
  void BuildRichScene() {
    // Doors sits under Walls and Walls is hidden, so the dump must carry both layer parenting and
    // layer state.
    ILayerManager* lm = ip->GetLayerManager();
    ILayer* walls = lm->CreateLayer(L"Walls");
    ILayer* doors = lm->CreateLayer(L"Doors");
    doors->SetParentLayer(walls);
    walls->Hide(true);

    INode* a = Box(L"A", 12);
    INode* b = Box(L"B", 3);
    // The name holds double quotes, so the dump and the script listener must escape them.
    INode* c = Box(L"C \"quoted\"");
    a->AttachChild(b);
    b->AttachChild(c);
    // D is a helper with no parent. Its user properties contain a newline, which the dump shows as
    // \n.
    INode* d = ip->CreateObjectNode(static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID)), L"D");
    walls->AddToLayer(a);
    doors->AddToLayer(c);

    Matrix3 tm;
    tm.SetTrans(Point3(1, 2, 3));
    b->SetNodeTM(0, tm);
    a->SetWireColor(0x00112233);
    c->Hide(TRUE);
    d->SetUserPropBuffer(L"key = value\nline2");

    // Red goes on A and C, so the dump writes it once with an id and refers back to it the second
    // time. Blue goes only on B.
    StdMat* red = NewDefaultStdMat(L"Red");
    red->SetDiffuse(Color{1, 0, 0}, 0);
    StdMat* blue = NewDefaultStdMat(L"Blue");
    a->SetMtl(red);
    c->SetMtl(red);
    b->SetMtl(blue);
    ip->GetSceneMtls()->Add(red);
    ip->GetSceneMtls()->Add(blue);
    // This material is in the scene library but on no node, so a save must keep library entries
    // that nothing uses.
    ip->GetSceneMtls()->Add(NewDefaultStdMat(L"Unused"));
    // Blue is also put in editor slot 2, which gives it one more holder besides node B.
    ip->PutMtlToMtlEditor(blue, 2);

    // The bend modifier on B puts a modifier stack into the saved scene.
    auto* bend = static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID));
    ip->AddModifier(*b, *bend);

    // The named set "Pair" holds A and C in that order, and the dump lists them in that order.
    INodeTab set;
    set.Append(a);
    set.Append(c);
    INamedSelectionSetManager::GetInstance()->AddNewNamedSelSet(set, L"Pair");
    // Doors is made the current layer last, so the dump line for Doors reads "current
    // parent="Walls"".
    lm->SetCurrentLayer(doors);
  }

  // Notification callback. param must be the fixture that registered it. Every code is appended to
  // heard. For a pre-open, callParam is read as a pointer to the file type int. For a pre-save or
  // a write start it is read as the path string, which is copied into a WStr, so the vectors stay
  // valid after the call returns.
  static void Record(void* param, NotifyInfo* info) {
    auto* self = static_cast<SceneFileTest*>(param);
    self->heard.push_back(info->intcode);
    if (info->intcode == NOTIFY_FILE_PRE_OPEN) self->fileTypes.push_back(*static_cast<int*>(info->callParam));
    if (info->intcode == NOTIFY_FILE_PRE_SAVE || info->intcode == NOTIFY_FILE_SAVE_WRITING)
      self->savePaths.push_back(static_cast<const MCHAR*>(info->callParam));
  }

  // Set in SetUp. It is null until then.
  Interface* ip = nullptr;
  // Notification codes in the order the host sent them. Tests clear this themselves where a run
  // sends more than one batch.
  std::vector<int> heard;
  // File types of each pre-open notification that was heard.
  std::vector<int> fileTypes;
  // Paths delivered by pre-save and write-start notifications, one entry per notification.
  std::vector<WStr> savePaths;
};

// Round trip: the dump of the saved file, the dump after opening it, and the dump of the scene
// that was saved must all be the same text.
TEST_F(SceneFileTest, SaveOpenAndDumpGiveIdenticalDumps) {
  BuildRichScene();
  WStr before = host::DumpScene();
  WStr path = PathOf("rich.vtscene");
  host::SaveScene(path);
  EXPECT_EQ(host::DumpSceneFile(path).ToUTF8(), before.ToUTF8());

  // A reset must change the dump. Without this check an open that did nothing would still pass the
  // next comparison.
  host::ResetScene(false);
  EXPECT_NE(host::DumpScene().ToUTF8(), before.ToUTF8());
  host::OpenScene(path);
  EXPECT_EQ(host::DumpScene().ToUTF8(), before.ToUTF8());
  // After the open, the host takes the file's path as the current one and does not count the scene
  // as changed.
  EXPECT_EQ(ip->GetCurFilePath(), path);
  EXPECT_FALSE(ip->IsSaveRequired());

  // Saving what was opened writes the same bytes: the writer is deterministic.
  WStr again = PathOf("again.vtscene");
  host::SaveScene(again);
  EXPECT_EQ(ReadBytes(path.ToUTF8()), ReadBytes(again.ToUTF8()));
}

// Checks the dump's text form with a scene built by BuildRichScene: escaped quotes in names, an id
// on the first use of a shared material and "= #1" on its second use, a layer's current flag and
// parent, named-set members in order, and escaped newlines in user properties.
TEST_F(SceneFileTest, DumpNamesSharedObjectsAndShowsValues) {
  BuildRichScene();
  std::string dump = host::DumpScene().ToUTF8();
  EXPECT_NE(dump.find("Node \"C \\\"quoted\\\"\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("Material: Standard #1 \"Red\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("Material: = #1"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Layer \"Doors\" current parent=\"Walls\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"Pair\": \"A\" \"C \\\"quoted\\\"\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("user=\"key = value\\nline2\""), std::string::npos) << dump;
  // The check searches the dump for the text that the failure message treats as an address.
  EXPECT_EQ(dump.find("0x7f"), std::string::npos) << "no addresses in a dump";
}

// Saves A with child B on layer Walls, then merges that file twice into a scene that already has
// its own A.
TEST_F(SceneFileTest, MergingAFileTwiceKeepsBothCopiesSideBySide) {
  INode* a = Box(L"A");
  INode* b = Box(L"B");
  a->AttachChild(b);
  ILayer* walls = ip->GetLayerManager()->CreateLayer(L"Walls");
  walls->AddToLayer(a);
  WStr path = PathOf("merge.vtscene");
  host::SaveScene(path);

  host::ResetScene(false);
  // An A already in the scene before both merges, so the merged A nodes share its name. Both
  // merges must keep their copies next to it, not in its place.
  INode* existing = Box(L"A");
  INodeTab first, second;
  host::MergeScene(path, host::MergeOptions(), &first);
  host::MergeScene(path, host::MergeOptions(), &second);

  INode* root = ip->GetRootNode();
  // Three root children: the existing A, then one A from each merge, with the existing node first.
  ASSERT_EQ(root->NumberOfChildren(), 3);
  EXPECT_EQ(root->GetChildNode(0), existing);
  // Each merge hands out its A, then B under that A, with A directly under the root and on the
  // Walls layer.
  for (INodeTab* merged : {&first, &second}) {
    ASSERT_EQ(merged->Count(), 2);
    EXPECT_STREQ((*merged)[0]->GetName(), L"A");
    EXPECT_STREQ((*merged)[1]->GetName(), L"B");
    EXPECT_EQ((*merged)[1]->GetParentNode(), (*merged)[0]);
    EXPECT_EQ((*merged)[0]->GetParentNode(), root);
    EXPECT_EQ((*merged)[0]->GetLayer()->GetName(), WStr(L"Walls"));
  }
  EXPECT_NE(first[0], second[0]);
  // One layer of the name: the second merge reused the first one's.
  ILayerManager* lm = ip->GetLayerManager();
  // Two layers in all after both merges, and the next line shows that both merged A nodes are on
  // the same one.
  EXPECT_EQ(lm->GetLayerCount(), 2);
  EXPECT_EQ(first[0]->GetLayer(), second[0]->GetLayer());
}

// A check followed by a merge of the same file (as a reload does) merges
// what the file holds when it is merged: one whose bytes changed after the
// check is read afresh (also at the same size, and also when only a section
// the host skips was added), one that no longer reads is refused, and a
// check of another file does not stand in.
TEST_F(SceneFileTest, MergeAfterACheckTakesWhatTheFileHoldsThen) {
  // One file is checked, changed by a step, and then merged, the way a reload would do it. The
  // result must match the file's bytes at merge time, not at check time.
  WStr path = PathOf("checked.vtscene");
  WStr other = PathOf("other.vtscene");
  const std::string file = path.ToUTF8();
  Box(L"First", 10);
  host::SaveScene(path);
  const std::vector<std::uint8_t> first = ReadBytes(file);
  host::ResetScene(false);
  Box(L"Other", 30);
  host::SaveScene(other);
  // The last kChunkHeaderSize bytes of the first save are its end-mark chunk. endMark is where
  // that chunk starts, and the steps below insert bytes there or append after it.
  const std::size_t endMark = first.size() - host::kChunkHeaderSize;
  ASSERT_EQ(host::GetU16(first.data() + endMark), host::kChunkEnd);
  // Replaces the scene with one box of the given name and length and saves it over the checked
  // path.
  auto saveBox = [&](const MCHAR* name, float length) {
    host::ResetScene(false);
    Box(name, length);
    host::SaveScene(path);
  };

  // what labels the step in failure traces. between runs after the check and before the merge.
  struct Step {
    const char* what;
    std::function<void()> between;
    // Null: the merge is refused.
    const MCHAR* expected;
  };
  const Step steps[] = {
      {"unchanged", [] {}, L"First"},
      {"saved again with another box", [&] { saveBox(L"Second", 20); }, L"Second"},
      {"saved again at the same size", [&] {
         // Other bytes at the size the check read: only the bytes tell.
         const std::vector<std::uint8_t> checked = ReadBytes(file);
         saveBox(L"Fourth", 20);
         ASSERT_EQ(std::filesystem::file_size(file), checked.size());
         ASSERT_NE(ReadBytes(file), checked);
       }, L"Fourth"},
      {"another file checked in between", [&] { host::CheckSceneFile(other); }, L"Fourth"},
      {"a section the host skips put before the end mark", [&] {
         // Rebuilds the first save with an extra section inserted before the end mark.
         std::vector<std::uint8_t> b = first;
         constexpr USHORT kUnknownSectionId = 0x0700;
         // The section is a chunk header plus four filler bytes of 0x5a. The id goes in the first
         // two bytes, low byte first, and the 32-bit length written at offset 2 counts the whole
         // section, header included.
         std::vector<std::uint8_t> unknown(host::kChunkHeaderSize + 4, 0x5a);
         unknown[0] = static_cast<std::uint8_t>(kUnknownSectionId & 0xff);
         unknown[1] = static_cast<std::uint8_t>(kUnknownSectionId >> 8);
         PutU32At(unknown, 2, static_cast<std::uint32_t>(unknown.size()));
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(endMark), unknown.begin(), unknown.end());
         WriteBytes(file, b);
       }, L"First"},
      {"unchanged, with a section the host skips", [] {}, L"First"},
      {"a byte put after the end mark", [&] {
         // One zero byte after the end mark makes the file unreadable, so the merge is expected to
         // refuse it.
         std::vector<std::uint8_t> b = first;
         b.push_back(0);
         WriteBytes(file, b);
       }, nullptr},
      {"cut short by a byte", [&] { WriteBytes(file, std::vector<std::uint8_t>(first.begin(), first.end() - 1)); },
       nullptr},
      {"replaced by a folder", [&] {
         // A folder with the file's name: the path exists but cannot be read as a file.
         std::filesystem::remove(file);
         std::filesystem::create_directory(file);
       }, nullptr},
  };
  // Each step checks what the step before left, put back to the first
  // save when it no longer reads.
  bool readable = true;
  // Steps run in array order, so each one's check sees what the step before left. Unchanged steps
  // rely on that, for example the step that expects the inserted section still to be there.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Puts the first save back after a refused step. remove also takes away the empty folder left
    // by the last step.
    if (!readable) {
      std::filesystem::remove(file);
      WriteBytes(file, first);
    }
    // Decided before the step runs, so the next iteration knows whether this step leaves an
    // unreadable file.
    readable = step.expected != nullptr;
    host::CheckSceneFile(path);
    step.between();
    // Resets before the merge so merged holds only what came from the file.
    host::ResetScene(false);
    INodeTab merged;
    // A refused merge must throw MAXException and hand out no nodes.
    if (!step.expected) {
      EXPECT_THROW(host::MergeScene(path, host::MergeOptions(), &merged), MAXException);
      EXPECT_EQ(merged.Count(), 0);
      continue;
    }
    host::MergeScene(path, host::MergeOptions(), &merged);
    ASSERT_EQ(merged.Count(), 1);
    EXPECT_STREQ(merged[0]->GetName(), step.expected);
  }
  // remove_all because the last step leaves a folder at the file's path.
  std::filesystem::remove_all(file);
}

// A merge reads the file's bytes once: the walk over its chunk headers
// reads them on the way.
TEST_F(SceneFileTest, AMergeReadsTheFileOnce) {
  // 3000 boxes make the saved file larger than 1 MiB, which the assertion below requires.
  constexpr int kBoxes = 3000;
  const auto before = testsupport::ReadProcessIo();
  // ReadProcessIo gives nothing when the system does not count a process's reads. The test is then
  // skipped rather than failed.
  if (!before) GTEST_SKIP() << "this kernel does not count a process's reads";
  for (int i = 0; i < kBoxes; ++i) Box((L"Box" + std::to_wstring(i)).c_str());
  const WStr path = PathOf("many.vtscene");
  host::SaveScene(path);
  host::ResetScene(false);
  const std::uint64_t size = std::filesystem::file_size(path.ToUTF8());
  // Larger than the windows the reading goes by, many times over.
  ASSERT_GT(size, std::uint64_t{1} << 20);
  const auto start = testsupport::ReadProcessIo();
  INodeTab merged;
  host::MergeScene(path, host::MergeOptions(), &merged);
  const auto end = testsupport::ReadProcessIo();
  ASSERT_EQ(merged.Count(), kBoxes);
  // Bytes read during the merge must stay under 1.25 times the file size. For example, a
  // 2,000,000-byte file allows up to 2,499,999 bytes, so reading the file a second time would go
  // over the limit.
  EXPECT_LT(end->read - start->read, size + size / 4) << "file of " << size << " bytes";
  std::filesystem::remove(path.ToUTF8());
}

// A check followed by a merge of the same file that can no longer read it:
// what the check read stays with the host until the next check, open or
// merge, a scene file of its own. A merge that reads the file, as checked
// or changed, keeps nothing.
TEST_F(SceneFileTest, WhatACheckReadStaysWhenTheMergeCannotReadTheFile) {
  // path is checked and then lost in several ways. copy is a second file: its first contents are a
  // different scene, and later it receives the bytes the host kept.
  const WStr path = PathOf("lost.vtscene");
  const WStr copy = PathOf("lost-copy.vtscene");
  const std::string file = path.ToUTF8();
  Box(L"First");
  host::SaveScene(path);
  const std::vector<std::uint8_t> first = ReadBytes(file);
  host::ResetScene(false);
  Box(L"Second");
  host::SaveScene(copy);
  const std::vector<std::uint8_t> second = ReadBytes(copy.ToUTF8());
  struct Case {
    const char* what;
    std::function<void()> between;
    bool lost;
  };
  // lost says whether the merge can no longer read the file. Only then must the host keep what the
  // check read.
  const Case cases[] = {
      {"unchanged", [] {}, false},
      {"saved again", [&] { WriteBytes(file, second); }, false},
      {"deleted", [&] { std::filesystem::remove(file); }, true},
      {"cut short", [&] { WriteBytes(file, std::vector<std::uint8_t>(first.begin(), first.end() - 1)); }, true},
      {"replaced by a folder", [&] {
         std::filesystem::remove(file);
         std::filesystem::create_directory(file);
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the first save at path. remove_all also clears the folder left by the
    // last case.
    std::filesystem::remove_all(file);
    WriteBytes(file, first);
    host::CheckSceneFile(path);
    // A check alone keeps nothing that callers can see. Only a merge that fails after the check
    // makes the checked bytes available.
    EXPECT_EQ(host::CheckedSceneFileBytes(path), nullptr);
    c.between();
    host::ResetScene(false);
    INodeTab merged;
    // A merge that reads the file, whether as checked or changed, leaves nothing kept.
    if (!c.lost) {
      host::MergeScene(path, host::MergeOptions(), &merged);
      EXPECT_EQ(host::CheckedSceneFileBytes(path), nullptr);
      continue;
    }
    // The failed merge keeps the bytes of the check under the checked path only, not under any
    // other path.
    EXPECT_THROW(host::MergeScene(path, host::MergeOptions(), &merged), MAXException);
    EXPECT_EQ(host::CheckedSceneFileBytes(copy), nullptr);
    const std::vector<std::uint8_t>* kept = host::CheckedSceneFileBytes(path);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept, first);
    // Merged from a file of their own, they are the file as checked.
    WriteBytes(copy.ToUTF8(), *kept);
    host::ResetScene(false);
    host::MergeScene(copy, host::MergeOptions(), &merged);
    ASSERT_EQ(merged.Count(), 1);
    EXPECT_STREQ(merged[0]->GetName(), L"First");
    EXPECT_EQ(host::CheckedSceneFileBytes(path), nullptr);
  }
  // Kept until the next check.
  std::filesystem::remove_all(file);
  WriteBytes(file, first);
  host::CheckSceneFile(path);
  std::filesystem::remove(file);
  EXPECT_THROW(host::MergeScene(path), MAXException);
  ASSERT_NE(host::CheckedSceneFileBytes(path), nullptr);
  host::CheckSceneFile(copy);
  EXPECT_EQ(host::CheckedSceneFileBytes(path), nullptr);
  std::filesystem::remove(copy.ToUTF8());
}

// An XRef scene entry loaded at once: the file's nodes come under the
// entry's root (not the main root, nor the name index), with the
// notifications of a merge; its materials stay out of the scene's library.
// A file that cannot be read leaves the entry unresolved.
TEST_F(SceneFileTest, XRefSceneLoadsTheFileUnderTheEntrysRoot) {
  INode* a = Box(L"A");
  a->AttachChild(Box(L"B"));
  a->SetMtl(NewDefaultStdMat(L"Red"));
  WStr path = PathOf("site.vtscene");
  host::SaveScene(path);
  host::ResetScene(false);

  // Record is registered only on the three merge notifications, so heard shows whether the XRef
  // load sends exactly those.
  for (int code : {NOTIFY_FILE_PRE_MERGE, NOTIFY_FILE_POST_MERGE, NOTIFY_MERGE_DONE})
    RegisterNotification(&Record, this, code);
  INode* root = ip->GetRootNode();
  // The second argument is left out here and FALSE at the later call, which sends nothing. Here
  // the file is read at once. The first entry of the root gets index 0.
  const int entry = root->AddNewXRefFile(path.data());
  ASSERT_EQ(entry, 0);
  EXPECT_EQ(heard, (std::vector<int>{NOTIFY_FILE_PRE_MERGE, NOTIFY_FILE_POST_MERGE, NOTIFY_MERGE_DONE}));
  INode* tree = root->GetXRefTree(entry);
  ASSERT_EQ(tree->NumberOfChildren(), 1);
  EXPECT_STREQ(tree->GetChildNode(0)->GetName(), L"A");
  EXPECT_STREQ(tree->GetChildNode(0)->GetChildNode(0)->GetName(), L"B");
  // The file's nodes go under the entry's tree only: the main root stays empty and a lookup by
  // name does not find them.
  EXPECT_EQ(root->NumberOfChildren(), 0);
  EXPECT_EQ(ip->GetINodeByName(L"A"), nullptr);
  // The XRef's Red material must not reach the scene's material library.
  EXPECT_EQ(ip->GetSceneMtls()->Count(), 0);

  // A missing file still adds an entry, index 1 here, with an empty tree, and the failure is
  // recorded as the last scene-file error.
  EXPECT_EQ(root->AddNewXRefFile(PathOf("missing.vtscene").data()), 1);
  EXPECT_EQ(root->GetXRefTree(1)->NumberOfChildren(), 0);
  EXPECT_NE(host::LastSceneFileError().Length(), 0);
  // Not loaded now: nothing is read.
  heard.clear();
  // With FALSE the entry is added without reading the file: empty tree, no notifications.
  EXPECT_EQ(root->AddNewXRefFile(path.data(), FALSE), 2);
  EXPECT_EQ(root->GetXRefTree(2)->NumberOfChildren(), 0);
  EXPECT_TRUE(heard.empty());
}

// One case of duplicate-material handling. dupMtlAction goes into the merge options, and
// incomingName is the name the merged copy must end up with.
struct MtlCase {
  const char* name;
  int dupMtlAction;
  const MCHAR* incomingName;
};

// Fixture with a parameter, so each MtlCase runs as its own test named after the case.
class MergeMaterialNames : public SceneFileTest, public ::testing::WithParamInterface<MtlCase> {};

// The scene still holds Red when its own file is merged back, so the incoming Red collides by
// name. KEEP_BOTH leaves both named "Red", AUTO_RENAME renames the incoming one to "Red001". In
// both cases the scene's Red keeps its name and both materials are in the library.
TEST_P(MergeMaterialNames, IncomingMaterialKeepsOrTakesAFreeName) {
  INode* a = Box(L"A");
  StdMat* red = NewDefaultStdMat(L"Red");
  a->SetMtl(red);
  ip->GetSceneMtls()->Add(red);
  WStr path = PathOf("mtl.vtscene");
  host::SaveScene(path);

  host::MergeOptions options;
  options.dupMtlAction = GetParam().dupMtlAction;
  INodeTab merged;
  host::MergeScene(path, options, &merged);
  ASSERT_EQ(merged.Count(), 1);
  Mtl* incoming = merged[0]->GetMtl();
  ASSERT_NE(incoming, nullptr);
  EXPECT_NE(incoming, red);
  EXPECT_EQ(incoming->GetName(), WStr(GetParam().incomingName));
  EXPECT_EQ(red->GetName(), WStr(L"Red"));
  EXPECT_EQ(ip->GetSceneMtls()->Count(), 2);
  EXPECT_GE(ip->GetSceneMtls()->FindMtl(incoming), 0);
}

// The last argument names each generated test after MtlCase::name.
INSTANTIATE_TEST_SUITE_P(Actions, MergeMaterialNames,
                         ::testing::Values(MtlCase{"KeepBoth", MERGE_DUP_MTL_KEEP_BOTH, L"Red"},
                                           MtlCase{"AutoRename", MERGE_DUP_MTL_AUTO_RENAME, L"Red001"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The trailing number of a taken name is counted up however many digits it
// has (leading zeros kept, one more digit when all are nines); a merge
// after that takes the next free one.
TEST_F(SceneFileTest, RenamedMaterialsCountUpTrailingNumbersOfAnyLength) {
  // 31 zeros followed by a 9 form a 32-digit number, and 40 nines form a 40-digit one. Both are
  // longer than the 20 digits of the largest 64-bit unsigned value.
  const std::wstring zeros31(31, L'0');
  const std::wstring nines40(40, L'9');
  struct Case {
    std::wstring name, first, second;
  };
  // Traced cases: "Red" has no trailing digits and gets 001, then 002. "Red099" goes to "Red100"
  // and keeps three digits. "Red99" goes to "Red100" with one more digit. "42" goes to 43. The 31
  // zeros and a 9 become 30 zeros and 10, still 32 digits. The 40 nines become 1 followed by 40
  // zeros.
  const Case cases[] = {
      {L"Red", L"Red001", L"Red002"},
      {L"Red7", L"Red8", L"Red9"},
      {L"Red099", L"Red100", L"Red101"},
      {L"Red99", L"Red100", L"Red101"},
      {L"42", L"43", L"44"},
      {L"Red" + zeros31 + L"9", L"Red" + std::wstring(30, L'0') + L"10", L"Red" + std::wstring(30, L'0') + L"11"},
      {L"Red" + nines40, L"Red1" + std::wstring(40, L'0'), L"Red1" + std::wstring(39, L'0') + L"1"},
  };
  for (const Case& c : cases) {
    // A fresh scene per case, so names taken by the previous case do not move the numbering.
    host::ResetScene(false);
    INode* a = Box(L"A");
    StdMat* mtl = NewDefaultStdMat(WStr(c.name).data());
    a->SetMtl(mtl);
    ip->GetSceneMtls()->Add(mtl);
    WStr path = PathOf("numbered.vtscene");
    host::SaveScene(path);
    host::MergeOptions options;
    options.dupMtlAction = MERGE_DUP_MTL_AUTO_RENAME;
    // Two merges in a row. The second finds the first rename taken and goes one further, for
    // example Red001 and then Red002.
    for (const std::wstring& expected : {c.first, c.second}) {
      INodeTab merged;
      host::MergeScene(path, options, &merged);
      ASSERT_EQ(merged.Count(), 1);
      ASSERT_NE(merged[0]->GetMtl(), nullptr);
      EXPECT_EQ(merged[0]->GetMtl()->GetName().str(), expected) << WStr(c.name).ToUTF8();
    }
    // The material that stayed in the scene keeps its original name in every case.
    EXPECT_EQ(mtl->GetName().str(), c.name);
  }
}

TEST_F(SceneFileTest, MergedLayerWithAnotherParentIsKeptApartOnlyWhenTheOptionIsOn) {
  ILayerManager* lm = ip->GetLayerManager();
  // The saved file has Walls under House, with box A on Walls.
  ILayer* house = lm->CreateLayer(L"House");
  ILayer* walls = lm->CreateLayer(L"Walls");
  walls->SetParentLayer(house);
  INode* a = Box(L"A");
  walls->AddToLayer(a);
  WStr path = PathOf("layers.vtscene");
  host::SaveScene(path);

  for (bool option : {false, true}) {
    host::ResetScene(false);
    // A scene layer with the same name as the file's layer but no parent.
    lm->CreateLayer(L"Walls");  // same name, no parent
    lm->SetDuplicateLayerWithoutSameHierarchyOnMerge(option);
    INodeTab merged;
    host::MergeScene(path, host::MergeOptions(), &merged);
    ASSERT_EQ(merged.Count(), 1);
    ILayer* got = merged[0]->GetLayer();
    // With the option on, the merged layer gets its own name, Walls001, and brings its House
    // parent along. With it off, the merge reuses the scene's Walls and leaves it without a
    // parent.
    if (option) {
      EXPECT_EQ(got->GetName(), WStr(L"Walls001"));
      ASSERT_NE(got->GetParentLayer(), nullptr);
      EXPECT_EQ(got->GetParentLayer()->GetName(), WStr(L"House"));
    } else {
      EXPECT_EQ(got, lm->GetLayer(WStr(L"Walls")));
      EXPECT_EQ(got->GetParentLayer(), nullptr);
    }
  }
}

TEST_F(SceneFileTest, WeakReferencesAreLeftOutOfTheFile) {
  Holder* h = NewHolder("h", 3);
  StdMat* strong = NewDefaultStdMat(L"Strong");
  StdMat* weakOnly = NewDefaultStdMat(L"WeakOnly");
  // Slots 1 and 2 are listed as weak and slot 0 is strong. Strong is held only through slot 0, and
  // WeakOnly only through weak slot 1.
  h->weakSlots = {1, 2};
  h->ReplaceReference(0, strong);
  h->ReplaceReference(1, weakOnly);
  ip->CreateObjectNode(h, L"Holder");
  INode* other = Box(L"Other");
  h->ReplaceReference(2, other);  // weak, but the node is in the file anyway
  WStr path = PathOf("weak.vtscene");
  host::SaveScene(path);

  // Counts the objects of the parsed file whose superclass is material. Only Strong should be
  // there, since nothing strong reaches WeakOnly.
  host::ParsedSceneFile f = host::ParseSceneFile(path);
  int materials = 0;
  for (std::size_t i = 0; i < f.objects.size(); ++i)
    if (f.SuperClassOf(static_cast<int>(i)) == MATERIAL_CLASS_ID) ++materials;
  EXPECT_EQ(materials, 1) << "a target reached only weakly is not written";

  host::ResetScene(false);
  host::OpenScene(path);
  auto* loaded = dynamic_cast<Holder*>(ip->GetINodeByName(L"Holder")->GetObjectRef());
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->NumRefs(), 3);
  ASSERT_NE(loaded->GetReference(0), nullptr);
  EXPECT_EQ(static_cast<Mtl*>(loaded->GetReference(0))->GetName(), WStr(L"Strong"));
  // The weak slot whose target was left out of the file loads back empty.
  EXPECT_EQ(loaded->GetReference(1), nullptr);
  ASSERT_NE(ip->GetINodeByName(L"Other"), nullptr);
  EXPECT_EQ(loaded->GetReference(2), ip->GetINodeByName(L"Other"))
      << "a weak slot whose target is in the file anyway loads back";
}

TEST_F(SceneFileTest, SlotsAreRestoredAfterEveryLoadTargetsFirstAndDependentsKeepTheirOrder) {
  // inner's slot 0 must be in place when outer gets inner (outer reads it
  // in SetReference); older and newer both hold shared.
  Holder* inner = NewHolder("inner", 1);
  Holder* older = NewHolder("older", 1);
  Holder* newer = NewHolder("newer", 2);
  StdMat* shared = NewDefaultStdMat(L"Shared");
  inner->ReplaceReference(0, shared);
  older->ReplaceReference(0, shared);
  newer->ReplaceReference(0, shared);
  newer->ReplaceReference(1, inner);
  // File order puts newer (the maker) before inner (its target).
  ip->CreateObjectNode(newer, L"N");
  ip->CreateObjectNode(older, L"O");
  // Lists, in the order DependentIterator gives them, the tags of the Holder makers that depend on
  // t. Makers that are not holders are skipped.
  auto order = [&](ReferenceTarget* t) {
    std::vector<std::string> tags;
    DependentIterator it(t);
    while (ReferenceMaker* m = it.Next())
      if (auto* h = dynamic_cast<Holder*>(m)) tags.push_back(h->tag);
    return tags;
  };
  // The dependents' order of the shared material before the save, which the open must reproduce.
  std::vector<std::string> before = order(shared);
  WStr path = PathOf("order.vtscene");
  host::SaveScene(path);
  host::ResetScene(false);
  // Cleared so the log holds only the open's entries.
  filetest::Log().clear();
  host::OpenScene(path);

  auto* n = dynamic_cast<Holder*>(ip->GetINodeByName(L"N")->GetObjectRef());
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(order(n->GetReference(0)), before);
  auto& log = filetest::Log();
  // Position of s in the log, or log.size() when s is absent. The assertion below relies on that
  // to tell whether the entry is there.
  auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
  // newer must get inner through slot 1 during the open at all, or the order check that follows
  // would compare two absent entries.
  ASSERT_LT(at("newer:1:full"), static_cast<long>(log.size())) << "inner's slot 0 was restored before newer got inner";
  EXPECT_LT(at("inner:0:full"), at("newer:1:full"));
}

// The order of a target's dependents comes back for a few holders (matched
// maker by maker) and for many (matched by their ids) alike, with a maker
// that holds the target in two slots counted once.
TEST_F(SceneFileTest, DependentsKeepTheirOrderForFewAndManyHolders) {
  // 2, 4, 5 and 7 holders cover both the few-holder and the many-holder matching named in the
  // comment above.
  for (int holders : {2, 4, 5, 7}) {
    host::ResetScene(false);
    StdMat* shared = NewDefaultStdMat(L"Shared");
    std::vector<Holder*> makers;
    for (int i = 0; i < holders; ++i) makers.push_back(NewHolder("h" + std::to_string(i), 2));
    // Linked in an order unlike the nodes' order, the second maker twice.
    for (int i = holders - 1; i >= 0; i -= 2) makers[static_cast<std::size_t>(i)]->ReplaceReference(0, shared);
    for (int i = holders - 2; i >= 0; i -= 2) makers[static_cast<std::size_t>(i)]->ReplaceReference(0, shared);
    // Maker 1 also holds shared in its slot 1. The size assertion below requires it to appear once
    // in the dependents' list.
    makers[1]->ReplaceReference(1, shared);
    for (int i = 0; i < holders; ++i) ip->CreateObjectNode(makers[static_cast<std::size_t>(i)], (L"N" + std::to_wstring(i)).c_str());
    auto order = [](ReferenceTarget* t) {
      std::vector<std::string> tags;
      DependentIterator it(t);
      while (ReferenceMaker* m = it.Next())
        if (auto* h = dynamic_cast<Holder*>(m)) tags.push_back(h->tag);
      return tags;
    };
    const std::vector<std::string> before = order(shared);
    ASSERT_EQ(before.size(), static_cast<std::size_t>(holders));
    WStr path = PathOf("holders.vtscene");
    host::SaveScene(path);
    host::ResetScene(false);
    host::OpenScene(path);
    // N0's slot 0 after the open is the reloaded shared material, whose dependents are listed
    // again.
    auto* first = dynamic_cast<Holder*>(ip->GetINodeByName(L"N0")->GetObjectRef());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(order(first->GetReference(0)), before) << holders << " holders";
  }
}

TEST_F(SceneFileTest, PostLoadCallbacksRunByPriorityAfterTheReferences) {
  // late is made and linked first but has the higher priority number. Both the open and the merge
  // must run early's callback before late's, after the references are restored.
  Holder* late = NewHolder("late", 1);
  Holder* early = NewHolder("early", 1);
  late->callbackPriority = 9;
  early->callbackPriority = 1;
  late->ReplaceReference(0, NewDefaultStdMat(L"M"));
  early->ReplaceReference(0, NewDefaultStdMat(L"N"));
  ip->CreateObjectNode(late, L"L");
  ip->CreateObjectNode(early, L"E");
  WStr path = PathOf("callbacks.vtscene");
  host::SaveScene(path);

  for (bool merge : {false, true}) {
    host::ResetScene(false);
    filetest::Log().clear();
    if (merge)
      host::MergeScene(path);
    else
      host::OpenScene(path);
    std::vector<std::string> callbacks;
    for (const auto& s : filetest::Log())
      if (s.rfind("postload:", 0) == 0) callbacks.push_back(s);
    std::string kind = merge ? ":merge" : ":open";
    EXPECT_EQ(callbacks, (std::vector<std::string>{"postload:early:x" + kind, "postload:late:x" + kind}));
  }
}

// act performs the operation on the saved file, and expected is the exact list of codes the
// fixture's Record must hear.
struct NotifyCase {
  const char* name;
  void (*act)(SceneFileTest&, const WStr& path);
  std::vector<int> expected;
};

class SceneFileNotifications : public SceneFileTest, public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(SceneFileNotifications, ComeInTheHostsOrder) {
  Box(L"A");
  Box(L"B");
  WStr path = PathOf("notify.vtscene");
  host::SaveScene(path);
  // Record is registered on every code any case expects, so a notification that should not come
  // would show up in heard.
  for (int code : {NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_POST_RESET, NOTIFY_SYSTEM_PRE_NEW, NOTIFY_SYSTEM_POST_NEW,
                   NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN, NOTIFY_FILE_PRE_MERGE, NOTIFY_FILE_POST_MERGE,
                   NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_SAVE_WRITING, NOTIFY_FILE_POST_SAVE, NOTIFY_SCENE_ADDED_NODE,
                   NOTIFY_NESTED_MERGE_BEGIN, NOTIFY_NESTED_MERGE_END, NOTIFY_MERGE_DONE, NOTIFY_NAMED_SEL_SET_CREATED})
    RegisterNotification(&SceneFileTest::Record, this, code);
  GetParam().act(*this, path);
  EXPECT_EQ(heard, GetParam().expected);
  // Each pre-open must announce a scene file, and each pre-save and write start must carry the
  // saved path.
  for (int type : fileTypes) EXPECT_EQ(type, FILE_TYPE_SCENE);
  for (const WStr& p : savePaths) EXPECT_EQ(p, path);
}

// A handler that merges the file once more while a merge announces its
// first node: the inner merge is nested.
void MergeAgainOnFirstNode(void* param, NotifyInfo*) {
  auto* path = static_cast<WStr*>(param);
  UnRegisterNotification(&MergeAgainOnFirstNode, param, NOTIFY_SCENE_ADDED_NODE);
  host::MergeScene(*path);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SceneFileNotifications,
    ::testing::Values(
        NotifyCase{"Save", [](SceneFileTest&, const WStr& p) { host::SaveScene(p); },
                   {NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_SAVE_WRITING, NOTIFY_FILE_POST_SAVE}},
        NotifyCase{"Open", [](SceneFileTest&, const WStr& p) { host::OpenScene(p); },
                   {NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN}},
        NotifyCase{"Merge", [](SceneFileTest&, const WStr& p) { host::MergeScene(p); },
                   {NOTIFY_FILE_PRE_MERGE, NOTIFY_SCENE_ADDED_NODE, NOTIFY_SCENE_ADDED_NODE, NOTIFY_FILE_POST_MERGE,
                    NOTIFY_MERGE_DONE}},
        NotifyCase{"NestedMerge",
                   [](SceneFileTest&, const WStr& p) {
                     // The lambda has no captures, so it converts to the function pointer
                     // NotifyCase holds. The path is handed to the handler through a static, which
                     // outlives this call.
                     static WStr path;
                     path = p;
                     RegisterNotification(&MergeAgainOnFirstNode, &path, NOTIFY_SCENE_ADDED_NODE);
                     host::MergeScene(p);
                   },
                   {NOTIFY_FILE_PRE_MERGE, NOTIFY_SCENE_ADDED_NODE, NOTIFY_NESTED_MERGE_BEGIN, NOTIFY_FILE_PRE_MERGE,
                    NOTIFY_SCENE_ADDED_NODE, NOTIFY_SCENE_ADDED_NODE, NOTIFY_FILE_POST_MERGE, NOTIFY_MERGE_DONE,
                    NOTIFY_NESTED_MERGE_END, NOTIFY_SCENE_ADDED_NODE, NOTIFY_FILE_POST_MERGE,
                    NOTIFY_MERGE_DONE}},
        NotifyCase{"New", [](SceneFileTest&, const WStr&) { host::ResetScene(false); },
                   {NOTIFY_SYSTEM_PRE_NEW, NOTIFY_SYSTEM_POST_NEW}},
        NotifyCase{"Reset", [](SceneFileTest&, const WStr&) { host::ResetScene(true); },
                   {NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_POST_RESET}}),
    [](const auto& info) { return std::string(info.param.name); });

// A handler of the notification that announces an open, a merge, a new
// scene or a reset may stop it by throwing: nothing has changed yet, the
// scene stays as it was and the handler's error reaches the caller.
void RefuseTheChange(void*, NotifyInfo*) { throw MAXException(L"refused by a handler", 0); }

// Runs a nested merge and swallows its MAXException, so the outer merge goes on after the inner
// one is stopped.
void MergeAgainQuietly(void* param, NotifyInfo*) {
  try {
    host::MergeScene(*static_cast<WStr*>(param));
  } catch (const MAXException&) {
  }
}

TEST_F(SceneFileTest, HandlerOfTheAnnouncementStopsTheChangeBeforeItBegins) {
  struct Case {
    const char* name;
    int code;
    std::function<void(const WStr&)> change;
  };
  const Case cases[] = {
      {"Open", NOTIFY_FILE_PRE_OPEN, [](const WStr& p) { host::OpenScene(p); }},
      {"Merge", NOTIFY_FILE_PRE_MERGE, [](const WStr& p) { host::MergeScene(p); }},
      {"New", NOTIFY_SYSTEM_PRE_NEW, [](const WStr&) { host::ResetScene(false); }},
      {"Reset", NOTIFY_SYSTEM_PRE_RESET, [](const WStr&) { host::ResetScene(true); }},
  };
  Box(L"InFile");
  const WStr path = PathOf("announced.vtscene");
  host::SaveScene(path);
  // Each case starts from a scene holding only Mine, and registers the refusing handler on that
  // operation's announcement alone.
  for (const Case& c : cases) {
    host::ResetScene(false);
    Box(L"Mine");
    RegisterNotification(&RefuseTheChange, nullptr, c.code);
    try {
      c.change(path);
      ADD_FAILURE() << c.name << ": the change should be stopped";
    } catch (const MAXException& e) {
      EXPECT_EQ(e.GetMessage(), WStr(L"refused by a handler")) << c.name;
    }
    UnRegisterNotification(&RefuseTheChange, nullptr, c.code);
    // After the refusal the scene is as before: Mine is there, nothing from the file was added,
    // and the root has its one child.
    EXPECT_NE(ip->GetINodeByName(L"Mine"), nullptr) << c.name;
    EXPECT_EQ(ip->GetINodeByName(L"InFile"), nullptr) << c.name;
    EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 1) << c.name;
  }
  // A merge inside a running open or merge is stopped at its nested begin
  // the same way: no end is announced for it.
  host::ResetScene(false);
  heard.clear();
  RegisterNotification(&SceneFileTest::Record, this, NOTIFY_NESTED_MERGE_END);
  RegisterNotification(&RefuseTheChange, nullptr, NOTIFY_NESTED_MERGE_BEGIN);
  static WStr again;
  again = path;
  RegisterNotification(&MergeAgainQuietly, &again, NOTIFY_FILE_POST_MERGE);
  host::MergeScene(path);
  UnRegisterNotification(&MergeAgainQuietly, &again, NOTIFY_FILE_POST_MERGE);
  UnRegisterNotification(&RefuseTheChange, nullptr, NOTIFY_NESTED_MERGE_BEGIN);
  EXPECT_TRUE(heard.empty());
  // One root child: the outer merge's InFile, with nothing from the refused nested merge.
  EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 1);
}

// The write's start comes once every pre-save handler has run, also one
// registered after the write's own handlers: the scene a handler of it
// leaves is the one the file holds.
void RenameMineForTheFile(void*, NotifyInfo*) {
  if (INode* n = GetCOREInterface()->GetINodeByName(L"Mine")) n->SetName(L"Written");
}

TEST_F(SceneFileTest, WriteStartsAfterEveryPreSaveHandlerAndWritesWhatItsHandlersLeave) {
  Box(L"Mine");
  const WStr path = PathOf("writing.vtscene");
  // Record is registered on the write start before the rename handler. The file still holds the
  // renamed node, so the write starts only after every handler of that notification has run.
  RegisterNotification(&SceneFileTest::Record, this, NOTIFY_FILE_SAVE_WRITING);
  RegisterNotification(&RenameMineForTheFile, nullptr, NOTIFY_FILE_SAVE_WRITING);
  RegisterNotification(&SceneFileTest::Record, this, NOTIFY_FILE_PRE_SAVE);
  RegisterNotification(&SceneFileTest::Record, this, NOTIFY_FILE_POST_SAVE);
  host::SaveScene(path);
  UnRegisterNotification(&SceneFileTest::Record, this);
  UnRegisterNotification(&RenameMineForTheFile, nullptr, NOTIFY_FILE_SAVE_WRITING);
  EXPECT_EQ(heard, (std::vector<int>{NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_SAVE_WRITING, NOTIFY_FILE_POST_SAVE}));
  // Two entries, from the pre-save and the write start, each carrying the saved path.
  EXPECT_EQ(savePaths, (std::vector<WStr>{path, path}));
  const std::string written = host::DumpSceneFile(path).ToUTF8();
  EXPECT_NE(written.find("\"Written\""), std::string::npos) << written;
  EXPECT_EQ(written.find("\"Mine\""), std::string::npos) << written;
}

// A pre-save handler that throws ends the save there: the write does not
// start and no post-save follows. One of the write's start that throws
// stops the write, and the post-save still puts back what the pre-save
// handlers changed. Either error reaches the caller; the file stays as it
// was.
TEST_F(SceneFileTest, HandlerThatThrowsStopsTheSaveWithTheNoticesThatPutTheSceneBack) {
  struct Case {
    const char* name;
    int code;
    std::vector<int> heard;
  };
  // A throw on pre-save ends the save at once. A throw on the write start still sends the
  // post-save.
  const Case cases[] = {
      {"PreSave", NOTIFY_FILE_PRE_SAVE, {NOTIFY_FILE_PRE_SAVE}},
      {"WriteStart", NOTIFY_FILE_SAVE_WRITING, {NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_SAVE_WRITING, NOTIFY_FILE_POST_SAVE}},
  };
  Box(L"Mine");
  const WStr path = PathOf("stopped.vtscene");
  for (const Case& c : cases) {
    heard.clear();
    // Record is registered before the refusing handler, so it hears the code that throws.
    for (int code : {NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_SAVE_WRITING, NOTIFY_FILE_POST_SAVE})
      RegisterNotification(&SceneFileTest::Record, this, code);
    RegisterNotification(&RefuseTheChange, nullptr, c.code);
    try {
      host::SaveScene(path);
      ADD_FAILURE() << c.name << ": the save should be stopped";
    } catch (const MAXException& e) {
      EXPECT_EQ(e.GetMessage(), WStr(L"refused by a handler")) << c.name;
    }
    UnRegisterNotification(&RefuseTheChange, nullptr, c.code);
    UnRegisterNotification(&SceneFileTest::Record, this);
    EXPECT_EQ(heard, c.heard) << c.name;
    // Nothing was saved under this path before in this test, so "as it was" means the file does
    // not exist.
    EXPECT_FALSE(std::filesystem::exists(path.ToUTF8())) << c.name;
  }
}

// A node of a partial save that a handler of the write's start deletes is
// not written.
void DeleteBOnWrite(void*, NotifyInfo*) {
  // Deletes node B from the scene when the write starts, if B exists.
  if (INode* n = GetCOREInterface()->GetINodeByName(L"B")) GetCOREInterface()->DeleteNode(n);
}

TEST_F(SceneFileTest, PartialSaveLeavesOutANodeDeletedAsTheWriteStarts) {
  INodeTab nodes;
  nodes.Append(Box(L"A"));
  nodes.Append(Box(L"B"));
  const WStr path = PathOf("partial.vtscene");
  RegisterNotification(&DeleteBOnWrite, nullptr, NOTIFY_FILE_SAVE_WRITING);
  // The node list still names B, but B is deleted when the write starts, so the file holds A
  // alone.
  const BOOL saved = ip->SaveNodes(&nodes, path.data());
  UnRegisterNotification(&DeleteBOnWrite, nullptr, NOTIFY_FILE_SAVE_WRITING);
  ASSERT_TRUE(saved) << host::LastSceneFileError().ToUTF8();
  const std::string written = host::DumpSceneFile(path).ToUTF8();
  EXPECT_NE(written.find("\"A\""), std::string::npos) << written;
  EXPECT_EQ(written.find("\"B\""), std::string::npos) << written;
}

// What a merge hands its caller is the nodes it made and that are still
// alive when it returns: handlers run until its last notification (104 of
// a nested merge included) and may make nodes or delete merged ones.
struct HandedOutCase {
  const char* name;
  int code;
  // Merge the file again (nested) before acting, on the outer merge's
  // post-merge notification.
  bool nested;
  // Delete the merged node "B" before making a node.
  bool deleteMerged;
};

// Shared with both handlers through param. acted makes MakeNodeOnce act once, and path is the file
// the nested merge reads.
struct HandedOutState {
  bool deleteMerged = false;
  bool acted = false;
  WStr path;
};

// Acts on its first notification only. It deletes the merged B when asked, then makes a node named
// Extra that the merge must not hand out.
void MakeNodeOnce(void* param, NotifyInfo*) {
  auto* state = static_cast<HandedOutState*>(param);
  if (state->acted) return;
  state->acted = true;
  Interface* ip = GetCOREInterface();
  if (state->deleteMerged)
    if (INode* b = ip->GetINodeByName(L"B")) ip->DeleteNode(b);
  auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
  ip->CreateObjectNode(box, L"Extra");
}

// Unregisters itself before merging, so the inner merge's post-merge does not start a further
// merge.
void MergeNestedOnce(void* param, NotifyInfo*) {
  auto* state = static_cast<HandedOutState*>(param);
  UnRegisterNotification(&MergeNestedOnce, param, NOTIFY_FILE_POST_MERGE);
  host::MergeScene(state->path);
}

TEST_F(SceneFileTest, MergeHandsOutOnlyItsOwnNodesStillAliveWhenItReturns) {
  // code is when MakeNodeOnce acts: on an added node, on post-merge, on merge-done, or on the end
  // of a nested merge started from the outer post-merge.
  const HandedOutCase cases[] = {
      {"NodeAdded", NOTIFY_SCENE_ADDED_NODE, false, false},
      {"PostMerge", NOTIFY_FILE_POST_MERGE, false, false},
      {"MergeDone", NOTIFY_MERGE_DONE, false, false},
      {"MergeDoneDeletes", NOTIFY_MERGE_DONE, false, true},
      {"NestedEnd", NOTIFY_NESTED_MERGE_END, true, false},
      {"NestedEndDeletes", NOTIFY_NESTED_MERGE_END, true, true},
  };
  INode* a = Box(L"A");
  a->AttachChild(Box(L"B"));
  const WStr path = PathOf("handed.vtscene");
  host::SaveScene(path);
  for (const HandedOutCase& c : cases) {
    host::ResetScene(false);
    HandedOutState state;
    state.deleteMerged = c.deleteMerged;
    state.path = path;
    RegisterNotification(&MakeNodeOnce, &state, c.code);
    if (c.nested) RegisterNotification(&MergeNestedOnce, &state, NOTIFY_FILE_POST_MERGE);
    INodeTab merged;
    host::MergeScene(path, host::MergeOptions(), &merged);
    // Also needed where MergeNestedOnce already unregistered itself or was never registered. This
    // leaves no handler for the next case.
    UnRegisterNotification(&MergeNestedOnce, &state, NOTIFY_FILE_POST_MERGE);
    UnRegisterNotification(&MakeNodeOnce, &state, c.code);
    ASSERT_TRUE(state.acted) << c.name;
    ASSERT_NE(ip->GetINodeByName(L"Extra"), nullptr) << c.name;
    std::vector<std::wstring> names;
    for (INode* node : merged) {
      // Each handed-out node must still be alive: its handle must lead back to the same node.
      ASSERT_EQ(Animatable::GetAnimByHandle(Animatable::GetHandleByAnim(node)), node) << c.name;
      names.emplace_back(node->GetName());
    }
    // The outer merge's own A (first in the scene), and B unless deleted;
    // never the nested merge's nodes nor the handler's.
    const std::vector<std::wstring> expected =
        c.deleteMerged ? std::vector<std::wstring>{L"A"} : std::vector<std::wstring>{L"A", L"B"};
    EXPECT_EQ(names, expected) << c.name;
    ASSERT_GE(merged.Count(), 1) << c.name;
    // The first node handed out is the outer merge's A, which is the root's first child.
    EXPECT_EQ(merged[0], ip->GetRootNode()->GetChildNode(0)) << c.name;
  }
}

// A save that cannot write a file the open would take fails: an object
// that refuses its data, or one that stands below itself through its real
// references (every open refuses that file, so the save must not report
// success for it).
TEST_F(SceneFileTest, FailedSaveLeavesThePreviousFileAndStillAnnouncesTheEnd) {
  struct Case {
    const char* name;
    // spoil turns the new holder into one the save cannot write, and error is text the thrown
    // message must contain.
    std::function<void(Holder*, INode*)> spoil;
    const char* error;
  };
  const Case cases[] = {
      {"RefusesItsData", [](Holder* h, INode*) { h->failSave = true; }, "TestHolder"},
      {"HoldsItsOwnNode",
       [](Holder* h, INode* node) {
         // The holder was made with no slots, so refs is given one before its own node goes into
         // slot 0. The holder then stands below itself.
         h->refs.resize(1);
         h->ReplaceReference(0, node);
       },
       "reference cycle"},
  };
  for (const Case& c : cases) {
    host::ResetScene(false);
    heard.clear();
    Box(L"A");
    WStr path = PathOf("keep.vtscene");
    // A good save first, so there is a previous file whose bytes must survive the failed save.
    host::SaveScene(path);
    std::vector<std::uint8_t> before = ReadBytes(path.ToUTF8());

    Holder* bad = NewHolder("bad", 0);
    c.spoil(bad, ip->CreateObjectNode(bad, L"Bad"));
    for (int code : {NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_SAVE_WRITING, NOTIFY_FILE_POST_SAVE})
      RegisterNotification(&SceneFileTest::Record, this, code);
    try {
      host::SaveScene(path);
      ADD_FAILURE() << c.name << ": the save should fail";
    } catch (const MAXException& e) {
      EXPECT_NE(e.GetMessage().ToUTF8().find(c.error), std::string::npos) << c.name << ": " << e.GetMessage().ToUTF8();
    }
    for (int code : {NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_SAVE_WRITING, NOTIFY_FILE_POST_SAVE})
      UnRegisterNotification(&SceneFileTest::Record, this, code);
    // A failed write still sends all three notices, post-save included.
    EXPECT_EQ(heard, (std::vector<int>{NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_SAVE_WRITING, NOTIFY_FILE_POST_SAVE}))
        << c.name;
    EXPECT_EQ(ReadBytes(path.ToUTF8()), before) << c.name;
    // The failed save must leave no file with ".saving" in its name in the temp folder.
    for (const auto& e : std::filesystem::directory_iterator(host::TestTempFolder()))
      EXPECT_EQ(e.path().filename().string().find(".saving"), std::string::npos) << "temporary file left: " << e.path();
  }
}

// ---------------------------------------------------------------- corrupt files

struct CorruptCase {
  // name labels the case, damage changes the good bytes in place, and error is text the refusal
  // must contain.
  std::string name;
  std::function<void(std::vector<std::uint8_t>&)> damage;
  std::string error;
};

class CorruptSceneFile : public SceneFileTest {
 protected:
  // Saves a small scene as the good file, then builds another scene that
  // must survive every bad open and merge unchanged.
  void SetUp() override {
    SceneFileTest::SetUp();
    Box(L"Saved");
    Holder* h = NewHolder("saved", 1);
    h->ReplaceReference(0, NewDefaultStdMat(L"M"));
    ip->CreateObjectNode(h, L"SavedHolder");
    good = PathOf("good.vtscene");
    host::SaveScene(good);
    goodBytes = ReadBytes(good.ToUTF8());
    host::ResetScene(false);
    kept.Keep(Box(L"Survivor"));
  }

  // Writes the damaged bytes to bad.vtscene and has the kept scene check the refusal with the
  // expected error text and the case's label.
  void ExpectRefused(const std::vector<std::uint8_t>& bytes, const std::string& error, const std::string& label) {
    WStr bad = PathOf("bad.vtscene");
    WriteBytes(bad.ToUTF8(), bytes);
    kept.ExpectRefused(bad, error, label);
  }

  WStr good;
  // The good file's bytes. Every case starts from its own copy of them.
  std::vector<std::uint8_t> goodBytes;
  // Holds the Survivor scene that every refused open and merge must leave unchanged.
  filetest::KeptScene kept;
};

TEST_F(CorruptSceneFile, TruncatedAtAnyChunkBoundaryIsRefusedAndTheSceneStays) {
  // The chunks are walked from offset 12. Offsets 0, 4, 8 and 11 also cut the file inside its
  // first 12 bytes, where offset 0 holds the magic and offset 8 the version.
  std::vector<std::size_t> cuts{0, 4, 8, 11};
  // Adds the boundaries of the chunks between offset 12 and the end of the file to cuts.
  ChunkBoundaries(goodBytes, 12, goodBytes.size(), cuts);
  std::sort(cuts.begin(), cuts.end());
  // Sorted and deduplicated so that each cut is tried once. More than 20 distinct cuts must
  // remain.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  ASSERT_GT(cuts.size(), 20u);
  for (std::size_t cut : cuts) {
    // A cut at the full size is the whole good file, which is not a damage case.
    if (cut >= goodBytes.size()) continue;
    std::vector<std::uint8_t> b(goodBytes.begin(), goodBytes.begin() + static_cast<std::ptrdiff_t>(cut));
    ExpectRefused(b, "", "cut at " + std::to_string(cut));
  }
}

TEST_F(CorruptSceneFile, DamagedContentIsRefusedWithAClearErrorAndTheSceneStays) {
  // Offset of the payload of the first chunk with the given id, searched from offset 12 to the
  // end.
  auto payload = [](const std::vector<std::uint8_t>& b, USHORT id) { return FindChunk(b, 12, b.size(), id); };
  // The first reference slot of the first object that has slots.
  auto putFirstSlot = [&](std::vector<std::uint8_t>& b, std::uint32_t index) {
    // The ObjectRefs payload starts with a 32-bit slot count, which must be at least 1. The first
    // slot's index follows 4 bytes later.
    std::size_t at = payload(b, host::kChunkObjectRefs);
    ASSERT_GE(host::GetU32(b.data() + at), 1u);
    PutU32At(b, at + 4, index);
  };
  std::vector<CorruptCase> cases = {
      {"WrongMagic", [](auto& b) { b[0] = 'X'; }, "not a scene file"},
      {"NewerVersion", [](auto& b) { PutU32At(b, 8, 99); }, "format version 99"},
      {"HugeObjectCount", [&](auto& b) { PutU32At(b, payload(b, host::kChunkObjectCount), 0x7fffffff); }, "larger than the data"},
      {"NegativeObjectCount", [&](auto& b) { PutU32At(b, payload(b, host::kChunkObjectCount), 0xffffffff); }, "negative count"},
      {"HugeClassCount", [&](auto& b) { PutU32At(b, payload(b, host::kChunkClassCount), 0x10000000); }, "larger than the data"},
      {"NegativeSlotCount", [&](auto& b) { PutU32At(b, payload(b, host::kChunkObjectRefs), 0x80000000); }, "negative count"},
      {"HugeSlotCount", [&](auto& b) { PutU32At(b, payload(b, host::kChunkObjectRefs), 0x40000000); }, "larger than the data"},
      {"UnknownClass", [&](auto& b) { PutU32At(b, payload(b, host::kChunkClass) + 4, 0x0BADC1A5); }, "unknown class"},
      {"ClassIndexOutside", [&](auto& b) { PutU32At(b, payload(b, host::kChunkObjectClass), 77); }, "outside the class directory"},
      {"SlotPointsOutside", [&](auto& b) { putFirstSlot(b, 5000); }, "does not hold"},
      // Both ends of the slot range: one past the last object of the file,
      // and one below the lowest scene-wide object.
      {"SlotJustPastTheLastObject",
       [&](auto& b) { putFirstSlot(b, host::GetU32(b.data() + payload(b, host::kChunkObjectCount))); },
       "does not hold"},
      {"SlotJustBelowTheSceneWideObjects",
       [&](auto& b) { putFirstSlot(b, static_cast<std::uint32_t>(host::SingletonIndex(host::kNumSingletons))); },
       "does not hold"},
      {"ChunkLengthPastEnd", [&](auto& b) { PutU32At(b, payload(b, host::kChunkScene) - 4, 0x7ffffff0); }, "damaged or cut short"},
      {"TrailingByte", [](auto& b) { b.push_back(0); }, "damaged or cut short"},
      {"ChunkAfterEndMark", [](auto& b) { b.insert(b.end(), {7, 0, 6, 0, 0, 0}); }, "after the end mark"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> b = goodBytes;
    c.damage(b);
    ExpectRefused(b, c.error, c.name);
  }
}

TEST_F(CorruptSceneFile, ObjectThatRefusesItsDataLeavesTheSceneAndAnnouncesNoPostOpen) {
  // Leaves the Survivor scene from SetUp, so the scene saved next holds the refusing holder.
  host::ResetScene(false);
  Holder* h = NewHolder("refuses", 1);
  // The holder saves normally and fails only when it is loaded back.
  h->failLoad = true;
  h->ReplaceReference(0, NewDefaultStdMat(L"Kept"));
  ip->CreateObjectNode(h, L"Refuses");
  WStr path = PathOf("refuses.vtscene");
  host::SaveScene(path);
  host::ResetScene(false);
  BuildRichScene();
  WStr before = host::DumpScene();
  // The count of animatables must be the same after the failed open, so nothing it built stays
  // alive.
  int anims = Animatable::NumAnimatables();
  RegisterNotification(&SceneFileTest::Record, this, NOTIFY_FILE_PRE_OPEN);
  RegisterNotification(&SceneFileTest::Record, this, NOTIFY_FILE_POST_OPEN);
  try {
    host::OpenScene(path);
    FAIL() << "accepted";
  } catch (const MAXException& e) {
    EXPECT_NE(e.GetMessage().ToUTF8().find("TestHolder"), std::string::npos) << e.GetMessage().ToUTF8();
  }
  EXPECT_EQ(host::DumpScene().ToUTF8(), before.ToUTF8());
  EXPECT_EQ(Animatable::NumAnimatables(), anims);
  // The pre-open went out (the objects are built after it), the post-open not.
  EXPECT_EQ(heard, (std::vector<int>{NOTIFY_FILE_PRE_OPEN}));
}

TEST_F(SceneFileTest, SavedNodeListHoldsOnlyThoseNodesAndTheirLayers) {
  ILayerManager* lm = ip->GetLayerManager();
  ILayer* house = lm->CreateLayer(L"House");
  ILayer* walls = lm->CreateLayer(L"Walls");
  lm->CreateLayer(L"Unused");
  walls->SetParentLayer(house);
  INode* a = Box(L"A");
  INode* b = Box(L"B");
  INode* c = Box(L"C");
  INode* d = Box(L"D");
  a->AttachChild(b);
  b->AttachChild(c);
  b->AttachChild(d);
  walls->AddToLayer(b);
  INodeTab nodes;
  // D is listed before B, and B's parent A and sibling C are not listed. The merge hands out B
  // before D, with D under B.
  nodes.Append(d);
  nodes.Append(b);
  WStr path = PathOf("nodes.vtscene");
  ASSERT_TRUE(ip->SaveNodes(&nodes, path.data())) << host::LastSceneFileError().ToUTF8();

  host::ResetScene(false);
  INodeTab merged;
  ASSERT_TRUE(ip->MergeFromFile(path.data(), TRUE, FALSE, FALSE, MERGE_DUPS_KEEP_BOTH, nullptr,
                                MERGE_DUP_MTL_AUTO_RENAME, 0, FALSE, &merged));
  ASSERT_EQ(merged.Count(), 2);
  EXPECT_STREQ(merged[0]->GetName(), L"B");
  EXPECT_STREQ(merged[1]->GetName(), L"D");
  EXPECT_EQ(merged[1]->GetParentNode(), merged[0]);
  // One root child: B, because A was not saved.
  EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 1);
  // B's layer Walls comes back with a parent, while the Unused layer, which no saved node is on,
  // is left out.
  EXPECT_EQ(merged[0]->GetLayer()->GetName(), WStr(L"Walls"));
  ASSERT_NE(merged[0]->GetLayer()->GetParentLayer(), nullptr);
  EXPECT_EQ(lm->GetLayer(WStr(L"Unused")), nullptr);
}

TEST_F(SceneFileTest, CoreInterfaceAnswersFalseWithTheErrorText) {
  WStr missing = PathOf("missing.vtscene");
  // The core interface calls return FALSE rather than throw, and the reason is left in the last
  // scene-file error text.
  EXPECT_FALSE(ip->LoadFromFile(missing.data()));
  EXPECT_NE(host::LastSceneFileError().ToUTF8().find("does not exist"), std::string::npos);
  EXPECT_FALSE(ip->MergeFromFile(missing.data(), FALSE));
  EXPECT_NE(host::LastSceneFileError().ToUTF8().find("all nodes"), std::string::npos);
  Box(L"A");
  WStr path = PathOf("ok.vtscene");
  // A successful SaveToFile clears the save-required flag that was set just before it.
  ip->SetSaveRequiredFlag(TRUE);
  EXPECT_TRUE(ip->SaveToFile(path.data()));
  EXPECT_FALSE(ip->GetSaveRequiredFlag());
  EXPECT_TRUE(ip->LoadFromFile(path.data()));
  // A successful load clears the last error text.
  EXPECT_TRUE(host::LastSceneFileError().isNull());
}

TEST_F(SceneFileTest, ScriptsPrintTheDumpOfTheSceneAndOfAFile) {
  Box(L"A");
  WStr path = PathOf("script.vtscene");
  host::SaveScene(path);
  // Added after the save, so this node is in the scene's dump and not in the file's.
  Box(L"OnlyInTheScene");
  WStr error;
  host::ClearListener();
  ASSERT_TRUE(host::RunScriptText(L"print (dumpScene())", error)) << error.ToUTF8();
  EXPECT_NE(host::ListenerText().ToUTF8().find("OnlyInTheScene"), std::string::npos);
  host::ClearListener();
  // With a path argument, dumpScene prints the dump of that file, not of the scene.
  WStr text = WStr(L"print (dumpScene \"") + path + L"\")";
  ASSERT_TRUE(host::RunScriptText(text, error)) << error.ToUTF8();
  std::string listener = host::ListenerText().ToUTF8();
  // The listener shows the quotes of the node name escaped with backslashes.
  EXPECT_NE(listener.find("Node \\\"A\\\""), std::string::npos) << listener;
  EXPECT_EQ(listener.find("OnlyInTheScene"), std::string::npos) << listener;
  // A missing file makes the script fail, and the error text says the file does not exist.
  EXPECT_FALSE(host::RunScriptText(L"dumpScene \"/no/such/file\"", error));
  EXPECT_NE(error.ToUTF8().find("does not exist"), std::string::npos) << error.ToUTF8();
}

TEST_F(SceneFileTest, MissingFileIsAClearErrorAndAnnouncesNothing) {
  BuildRichScene();
  WStr before = host::DumpScene();
  RegisterNotification(&SceneFileTest::Record, this, NOTIFY_FILE_PRE_OPEN);
  RegisterNotification(&SceneFileTest::Record, this, NOTIFY_FILE_PRE_MERGE);
  WStr missing = PathOf("missing.vtscene");
  // A missing file is refused before any announcement, so pre-open and pre-merge are never sent
  // and the scene is unchanged.
  EXPECT_THROW(host::OpenScene(missing), MAXException);
  EXPECT_THROW(host::MergeScene(missing), MAXException);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(host::DumpScene().ToUTF8(), before.ToUTF8());
}

}  // namespace
