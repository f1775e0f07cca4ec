// The biped records through the host as a user works: a referenced biped
// is posed, keyed, put on another layer and given a mixer clip; the master
// changes and the reference reloads; the scene is saved and opened again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BipedControl.h"
#include "CaseNames.h"
#include "ChunkStream.h"
#include "Directories.h"
#include "INode.h"
#include "Interface.h"
#include "MaxScript.h"
#include "RedrawViewsCallback.h"
#include "UIRecorder.h"
#include "core/LastSavedPath.h"
#include "core/OperationState.h"
#include "core/PathUtils.h"
#include "engine/VantorelHelper.h"
#include "model/RefNode.h"
#include "refanim/SubAnimPaths.h"
#include "refanim_kinds/RefAnimBip.h"
#include "refanim_kinds/RefAnimBipCtrl.h"
#include "tests/model/ModelTestScene.h"

namespace {

class RefAnimBipTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
    host::ClearUIRecorder();
    master_ = FilePath("biped.max");
    // A temporary folder of this test alone, so that the files found there
    // are this test's.
    const WStr temp = FilePath("hosttemp");
    std::filesystem::create_directories(temp.ToUTF8());
    host::SetDirectory(APP_TEMP_DIR, temp);
  }
  void TearDown() override {
    host::ResetDirectories();
    modeltest::SceneFixture::TearDown();
  }
  // The master: a biped alone; then its reference.
  void ReferenceBiped() {
    Run(WStr(L"bipedCreate \"Bip01\"\nsaveMaxFile \"") + master_ + L"\"\nresetMaxFile #noPrompt\n");
    Run(WStr(L"ref = Vantorel.AddVantorel \"") + master_ + L"\"\n");
  }
  // A new version of the master: the same biped with a shelf beside it.
  void ChangeMaster() {
    const WStr nodes = L"#(b2, c[1], c[2], c[3], c[4], shelf)";
    Run(WStr(L"b2 = bipedCreate \"Bip01\"\nc = b2.children\nshelf = box name:\"Shelf\"\nsaveNodes ") + nodes + L" \"" +
        master_ + L"\"\ndelete " + nodes + L"\n");
  }
  static BipedControl* Controller(const MCHAR* name) {
    INode* node = GetCOREInterface()->GetINodeByName(name);
    return node ? dynamic_cast<BipedControl*>(node->GetTMController()) : nullptr;
  }
  template <class Record>
  static Record* RecordOn(const MCHAR* name) {
    Tab<RefAnim*> records;
    GetRefAnimsOfAnim(Controller(name), records);
    for (RefAnim* r : records)
      if (auto* found = dynamic_cast<Record*>(r)) return found;
    return nullptr;
  }
  static std::vector<std::filesystem::path> ExchangeFilesInTemp() {
    std::vector<std::filesystem::path> out;
    const std::filesystem::path dir(host::GetDirectory(APP_TEMP_DIR).ToUTF8());
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("VantorelBip", 0) == 0) out.push_back(entry.path());
    }
    return out;
  }

  WStr master_;
};

TEST_F(RefAnimBipTest, PoseKeysLayerAndSettingsComeBackAfterTheMasterChanges) {
  ReferenceBiped();
  Run(L"bipedSetRotZ $Bip01Head 30\n"
      L"bipedSetPos $Bip01Prop1 [5,6,7]\n"
      L"bipedAddKey $Bip01LThigh\n"
      L"bipedSetLayer $Bip01 3\n"
      L"bipedInPlace $Bip01 true\n");
  ASSERT_NE(RecordOn<RefAnimBip>(L"Bip01"), nullptr);
  EXPECT_TRUE(RecordOn<RefAnimBip>(L"Bip01")->TestFlag(REFANIM_MODIFIED));
  ChangeMaster();

  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_NE(GetCOREInterface()->GetINodeByName(L"Shelf"), nullptr);
  EXPECT_NEAR(Run(L"bipedGetRotZ $Bip01Head").f, 30.0f, 1e-3);
  EXPECT_EQ(Run(L"(bipedGetPos $Bip01Prop1) == [5,6,7]").i, TRUE);
  EXPECT_EQ(Run(L"bipedNumKeys $Bip01LThigh").i, 1);
  EXPECT_EQ(Run(L"bipedGetInPlace $Bip01").i, TRUE);
  // The layer comes back at the first redraw, and its callback is gone.
  RefAnimBip* record = RecordOn<RefAnimBip>(L"Bip01");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->NumPendingCallbacks(), 1);
  GetCOREInterface()->RedrawViews(0);
  EXPECT_EQ(Run(L"bipedGetLayer $Bip01").i, 2);
  EXPECT_EQ(record->NumPendingCallbacks(), 0);
  EXPECT_EQ(host::NumRedrawViewsCallbacks(), 0);
  // The exchange files are gone.
  EXPECT_TRUE(ExchangeFilesInTemp().empty());
}

TEST_F(RefAnimBipTest, MixerClipAndModeComeBackAfterReload) {
  ReferenceBiped();
  Run(L"bipedSetRotZ $Bip01Head 15\n"
      L"bipedMixerMode $Bip01 true\n"
      L"bipedSetMixerClip $Bip01 \"walk cycle\\nrun\"\n");
  ChangeMaster();
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"bipedGetMixerClip $Bip01").GetText(), WStr(L"walk cycle\nrun"));
  EXPECT_TRUE(Controller(L"Bip01")->GetActiveModes() & BMODE_MIXER);
  EXPECT_NEAR(Run(L"bipedGetRotZ $Bip01Head").f, 15.0f, 1e-3);
}

TEST_F(RefAnimBipTest, SaveAndOpenKeepEveryFieldOfTheRecord) {
  ReferenceBiped();
  Run(L"bipedSetRotZ $Bip01Head 45\n"
      L"bipedSetLayer $Bip01 2\n"
      L"bipedInPlace $Bip01 true\n"
      L"bipedMixerMode $Bip01 true\n"
      L"bipedSetMixerClip $Bip01 \"clip\"\n");
  RefAnimBip* before = RecordOn<RefAnimBip>(L"Bip01");
  ASSERT_NE(before, nullptr);
  // The unload (of the six biped nodes) collects the biped's files into
  // the record.
  EXPECT_EQ(Run(L"ref.Unload()").i, 6);
  ASSERT_FALSE(before->GetBipedData().empty());
  ASSERT_FALSE(before->GetMixerData().empty());
  const std::vector<BYTE> data = before->GetBipedData();
  const std::vector<BYTE> mixer = before->GetMixerData();
  const int layer = before->GetActiveLayer(), s1 = before->GetSetting1(), s2 = before->GetSetting2();
  const int recorded = before->GetMixerRecorded(), mode = before->GetMixerMode();
  const Point3 rootPos = before->GetRootPosition();
  const Quat rootRot = before->GetRootRotation();
  const WStr scene = FilePath("user.max");
  Run(WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\n");

  ASSERT_EQ(GetAllHelpers().Count(), 1);
  VantorelHelper* helper = GetAllHelpers()[0];
  RefAnimBip* after = nullptr;
  for (RefNode* node : helper->RefNodes())
    for (RefAnim* record : node ? node->GetRefAnims() : Tab<RefAnim*>())
      if (auto* bip = dynamic_cast<RefAnimBip*>(record)) after = bip;
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->GetBipedData(), data);
  EXPECT_EQ(after->GetMixerData(), mixer);
  EXPECT_EQ(after->GetActiveLayer(), layer);
  EXPECT_EQ(layer, 2);
  EXPECT_EQ(after->GetSetting1(), s1);
  EXPECT_EQ(s1, 1);
  EXPECT_EQ(after->GetSetting2(), s2);
  EXPECT_EQ(after->GetMixerRecorded(), recorded);
  EXPECT_EQ(recorded, 1);
  EXPECT_EQ(after->GetMixerMode(), mode);
  EXPECT_EQ(mode, static_cast<int>(BMODE_MIXER));
  EXPECT_EQ(after->GetRootPosition().x, rootPos.x);
  EXPECT_EQ(after->GetRootPosition().y, rootPos.y);
  EXPECT_EQ(after->GetRootPosition().z, rootPos.z);
  EXPECT_TRUE(after->GetRootRotation() == rootRot);
  EXPECT_TRUE(after->TestFlag(REFANIM_MODIFIED));

  // Loaded again, the biped takes the user's animation from the record.
  EXPECT_EQ(helper->Reload(), 1);
  EXPECT_NEAR(Run(L"bipedGetRotZ $Bip01Head").f, 45.0f, 1e-3);
  EXPECT_EQ(Run(L"bipedGetMixerClip $Bip01").GetText(), WStr(L"clip"));
}

TEST_F(RefAnimBipTest, FigureModeIsRefusedWithAWarning) {
  ReferenceBiped();
  Run(L"bipedFigureMode $Bip01 true\n");
  EXPECT_EQ(Run(L"bipedGetFigureMode $Bip01").i, FALSE);
  const auto& events = host::RecordedUIEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, host::UIEventKind::MessageBox);
  EXPECT_EQ(events[0].text, WStr(L"External Reference Biped cannot be edited in figure mode."));
  EXPECT_EQ(events[0].title, WStr(L"Biped Message"));
  EXPECT_TRUE(events[0].type & MB_ICONWARNING);
  // Switched on again before the redraw, it is left at the redraw; the
  // callback then goes.
  RefAnimBip* record = RecordOn<RefAnimBip>(L"Bip01");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->NumPendingCallbacks(), 1);
  GetCOREInterface()->RedrawViews(0);
  EXPECT_EQ(record->NumPendingCallbacks(), 0);
  EXPECT_EQ(host::NumRedrawViewsCallbacks(), 0);

  // In quiet mode no box is shown; figure mode is left all the same.
  host::ClearUIRecorder();
  GetCOREInterface()->SetQuietMode(TRUE);
  Run(L"bipedFigureMode $Bip01 true\n");
  GetCOREInterface()->SetQuietMode(FALSE);
  EXPECT_EQ(Run(L"bipedGetFigureMode $Bip01").i, FALSE);
  EXPECT_TRUE(host::RecordedUIEvents().empty());
  GetCOREInterface()->RedrawViews(0);
}

TEST_F(RefAnimBipTest, ACallbackWhoseControllerIsGoneDoesNothing) {
  ReferenceBiped();
  Run(L"bipedFigureMode $Bip01 true\n");
  ASSERT_EQ(host::NumRedrawViewsCallbacks(), 1);
  // The user deletes the biped before the next redraw.
  Run(L"delete $Bip01\n");
  GetCOREInterface()->RedrawViews(0);
  EXPECT_EQ(host::NumRedrawViewsCallbacks(), 0);
}

TEST_F(RefAnimBipTest, ExchangeFilesArePrivateAndLeaveSharedNamesAlone) {
  // A file of another session under the old shared name stays untouched
  // and is not what the biped loads.
  const std::filesystem::path dir(host::GetDirectory(APP_TEMP_DIR).ToUTF8());
  std::filesystem::create_directories(dir);
  const std::filesystem::path shared = dir / "VantorelBipData.bip";
  { std::ofstream(shared) << "another session"; }
  ReferenceBiped();
  Run(L"bipedSetRotZ $Bip01Head 20\n");
  ChangeMaster();
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_NEAR(Run(L"bipedGetRotZ $Bip01Head").f, 20.0f, 1e-3);
  std::ifstream in(shared);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "another session");
  std::filesystem::remove(shared);
  EXPECT_TRUE(ExchangeFilesInTemp().empty());
}

// A duplicated reference of a changed biped keys its own parts: a key the
// user adds to a part of one biped does not show on the other's part, after
// the copy, after a reload of each and after a save and an open.
TEST_F(RefAnimBipTest, ADuplicateKeysItsOwnParts) {
  ReferenceBiped();
  // Changed, so that the record keeps the parts' key tracks.
  Run(L"bipedSetRotZ $Bip01Head 30\n"
      L"Vantorel.DuplicateVantorel #(1)\n"
      L"fn partOf i nm = (local found = undefined; for x in (Vantorel.GetAllVantorel())[i].GetNodes() do "
      L"if x.name == nm do found = x; found)\n"
      L"fn thighKeys = ((bipedNumKeys (partOf 1 \"Bip01LThigh\")) as string) + \" \" + "
      L"((bipedNumKeys (partOf 2 \"Bip01LThigh\")) as string)\n");
  ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, 2);
  Run(L"bipedAddKey (partOf 2 \"Bip01LThigh\")\n");
  EXPECT_EQ(Run(L"thighKeys()").GetText().ToUTF8(), "0 1") << "after the copy";
  const WStr scene = FilePath("user.max");
  const WStr steps[] = {
      L"(Vantorel.GetAllVantorel())[1].Reload()",
      L"(Vantorel.GetAllVantorel())[2].Reload()",
      WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\n" +
          L"Vantorel.ReloadVantorel #(1, 2)",
  };
  for (const WStr& step : steps) {
    SCOPED_TRACE(step.ToUTF8());
    Run(step);
    EXPECT_EQ(Run(L"thighKeys()").GetText().ToUTF8(), "0 1");
  }
  // And the other way round: the original's key stays its own.
  Run(L"bipedAddKey (partOf 1 \"Bip01RThigh\")\n(Vantorel.GetAllVantorel())[2].Reload()\n");
  EXPECT_EQ(Run(L"bipedNumKeys (partOf 2 \"Bip01RThigh\")").i, 0);
}

// Which collects skip after a save of a temporary non-scene file into the
// system's temporary folder: only that save's own.
struct SkipCase {
  int phase;
  const MCHAR* file;
  bool collects;
};

class RefAnimBipSkipTest : public RefAnimBipTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(RefAnimBipSkipTest, OnlyThatSavesCollectSkips) {
  ReferenceBiped();
  Run(L"bipedSetRotZ $Bip01Head 10\n");
  RefAnimBip* record = RecordOn<RefAnimBip>(L"Bip01");
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(record->TestFlag(REFANIM_MODIFIED));
  SetLastSavedPath(GetTempDir() + GetParam().file);
  {
    OperationPhaseScope phase(GetParam().phase);
    record->Collect(nullptr);
  }
  EXPECT_EQ(!record->GetBipedData().empty(), GetParam().collects);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, RefAnimBipSkipTest,
    ::testing::Values(SkipCase{VT_PHASE_PRESAVE, L"copy.tmp", false}, SkipCase{VT_PHASE_PRESAVE, L"copy.MAX", true},
                      SkipCase{VT_PHASE_UNLOAD, L"copy.tmp", true}, SkipCase{VT_PHASE_DUPLICATE, L"copy.tmp", true}),
    testsupport::CaseNamesBy([](const SkipCase& c) { return testsupport::CaseName("Phase", c.phase, c.file); }));

// Chunks of a record as bytes, for the loader tests.
std::vector<std::uint8_t> ChunksWith(int length, std::size_t bytes, bool lengthFirst) {
  host::ChunkWriter writer;
  ULONG n = 0;
  writer.BeginChunk(1);
  if (lengthFirst) {
    writer.BeginChunk(REFANIM_BIP_CHUNK_DATA_LENGTH);
    writer.Write(&length, sizeof length, &n);
    writer.EndChunk();
  }
  writer.BeginChunk(REFANIM_BIP_CHUNK_DATA);
  std::vector<BYTE> data(bytes, 7);
  if (!data.empty()) writer.Write(data.data(), static_cast<ULONG>(data.size()), &n);
  writer.EndChunk();
  writer.EndChunk();
  return writer.Bytes();
}

IOResult LoadInto(ReferenceTarget* record, const std::vector<std::uint8_t>& bytes) {
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  if (reader.OpenChunk() != IO_OK) return IO_ERROR;
  IOResult res = record->Load(&reader);
  reader.CloseChunk();
  return res;
}

struct LengthCase {
  int length;
  std::size_t bytes;
  bool lengthFirst;
  bool ok;
};

class RefAnimBipLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(RefAnimBipLengthTest, BufferLengthsAreCheckedAgainstTheirChunk) {
  auto* record = new RefAnimBip;
  const LengthCase c = GetParam();
  const IOResult res = LoadInto(record, ChunksWith(c.length, c.bytes, c.lengthFirst));
  EXPECT_EQ(res == IO_OK, c.ok);
  if (c.ok)
    EXPECT_EQ(record->GetBipedData().size(), c.bytes);
  else
    EXPECT_TRUE(record->GetBipedData().empty());
  record->MaybeAutoDelete();
}

INSTANTIATE_TEST_SUITE_P(Lengths, RefAnimBipLengthTest,
                         ::testing::Values(LengthCase{0, 0, true, true}, LengthCase{16, 16, true, true},
                                           LengthCase{17, 16, true, false}, LengthCase{15, 16, true, false},
                                           LengthCase{-1, 0, true, false}, LengthCase{16, 16, false, false},
                                           LengthCase{0x7FFFFFFF, 16, true, false}),
                         testsupport::CaseNamesBy([](const LengthCase& c) {
                           return testsupport::CaseName("Length", c.length, "Bytes", static_cast<int>(c.bytes),
                                                        c.lengthFirst ? "LengthFirst" : "BytesFirst");
                         }));

}  // namespace

namespace {

// The root's own pose, its three key tracks and animate mode.
class RefAnimBipRootTest : public RefAnimBipTest {
 protected:
  // The master: a biped whose head is twisted, as a rig with twist links.
  void ReferenceTwistedBiped() {
    Run(WStr(L"bipedCreate \"Bip01\"\nbipedSetTwistZ $Bip01Head 20\nsaveMaxFile \"") + master_ +
        L"\"\nresetMaxFile #noPrompt\n");
    Run(WStr(L"ref = Vantorel.AddVantorel \"") + master_ + L"\"\n");
  }
  // A new master whose biped root has keys on every track.
  void ChangeMasterWithKeyedRoot() {
    const WStr nodes = L"#(b2, c[1], c[2], c[3], c[4], shelf)";
    Run(WStr(L"b2 = bipedCreate \"Bip01\"\nbipedSetRotZ b2 5\nbipedAddKey b2\nc = b2.children\n"
             L"shelf = box name:\"Shelf\"\nsaveNodes ") +
        nodes + L" \"" + master_ + L"\"\ndelete " + nodes + L"\n");
  }
  bool Toggled() {
    RefAnimBip* record = RecordOn<RefAnimBip>(L"Bip01");
    return record && record->TestFlag(REFANIM_TOGGLED);
  }
};

struct TrackCase {
  const MCHAR* keys;
  bool toggled;
};

class RefAnimBipTrackTest : public RefAnimBipRootTest, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(RefAnimBipTrackTest, ToggledWhileARootTrackHasNoKey) {
  ReferenceBiped();
  Run(WStr(L"bipedSetRotZ $Bip01 10\n") + GetParam().keys);
  EXPECT_EQ(Toggled(), GetParam().toggled);
}

INSTANTIATE_TEST_SUITE_P(Keys, RefAnimBipTrackTest,
                         ::testing::Values(TrackCase{L"", true},
                                           TrackCase{L"bipedAddKey $Bip01 #vertical\nbipedAddKey $Bip01 #turning",
                                                     true},
                                           TrackCase{L"bipedAddKey $Bip01", false},
                                           TrackCase{L"bipedAddKey $Bip01 #vertical\nbipedAddKey $Bip01 #horizontal\n"
                                                     L"bipedAddKey $Bip01 #turning",
                                                     false}),
                         testsupport::CaseNamesBy([](const TrackCase& c) { return testsupport::CaseName(c.keys); }));

TEST_F(RefAnimBipRootTest, KeylessRootPoseComesBackAfterReloadAndSaveOpen) {
  ReferenceBiped();
  Run(L"bipedSetRotZ $Bip01 25\nbipedSetPos $Bip01 [1,2,3]\n");
  ASSERT_TRUE(Toggled());
  ChangeMaster();
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_NEAR(Run(L"bipedGetRotZ $Bip01").f, 25.0f, 1e-3);
  EXPECT_EQ(Run(L"(bipedGetPos $Bip01) == [1,2,3]").i, TRUE);
  EXPECT_TRUE(Toggled());

  // Through a save and open of the user's scene, then a reload.
  const WStr scene = FilePath("user.max");
  Run(WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\n");
  ASSERT_EQ(GetAllHelpers().Count(), 1);
  EXPECT_EQ(GetAllHelpers()[0]->Reload(), 1);
  EXPECT_NEAR(Run(L"bipedGetRotZ $Bip01").f, 25.0f, 1e-3);
  EXPECT_EQ(Run(L"(bipedGetPos $Bip01) == [1,2,3]").i, TRUE);
}

TEST_F(RefAnimBipRootTest, OnlyTheUnkeyedPartOfTheRootPoseIsPutBack) {
  ReferenceBiped();
  // Turning keyed: the rotation is the biped's animation, the position the
  // user's pose.
  Run(L"bipedSetPos $Bip01 [4,5,6]\nbipedAddKey $Bip01 #turning\nbipedSetRotZ $Bip01 35\n");
  ASSERT_TRUE(Toggled());
  ChangeMaster();
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"(bipedGetPos $Bip01) == [4,5,6]").i, TRUE);
  EXPECT_EQ(Run(L"bipedNumKeys $Bip01 #turning").i, 1);
}

// The master's root has a key on its vertical track only: its position is
// not the master's animation (that takes keys on both position tracks), so
// the user's pose of the root, made without a key, is put back by the
// reload.
TEST_F(RefAnimBipRootTest, APoseOverAVerticalKeyOnlyIsTheUsers) {
  Run(WStr(L"b = bipedCreate \"Bip01\"\nbipedAddKey b #vertical\nsaveMaxFile \"") + master_ +
      L"\"\nresetMaxFile #noPrompt\n");
  Run(WStr(L"ref = Vantorel.AddVantorel \"") + master_ + L"\"\n");
  ASSERT_EQ(Run(L"bipedNumKeys $Bip01 #vertical").i, 1);
  ASSERT_EQ(Run(L"bipedNumKeys $Bip01 #horizontal").i, 0);
  Run(L"bipedSetPos $Bip01 [1,2,3]\n");
  ASSERT_EQ(Run(L"bipedNumKeys $Bip01").i, 1);
  ASSERT_TRUE(Toggled());
  for (int reload = 0; reload < 2; ++reload) {
    EXPECT_EQ(Run(L"ref.Reload()").i, 1);
    EXPECT_EQ(Run(L"(bipedGetPos $Bip01) == [1,2,3]").i, TRUE)
        << Run(L"(bipedGetPos $Bip01) as string").GetText().ToUTF8() << reload;
    EXPECT_EQ(Run(L"bipedNumKeys $Bip01 #vertical").i, 1) << reload;
  }
}

TEST_F(RefAnimBipRootTest, RootKeyedInTheNewMasterClearsToggledAndKeepsItsAnimation) {
  ReferenceBiped();
  Run(L"bipedSetRotZ $Bip01 25\n");
  ASSERT_TRUE(Toggled());
  ChangeMasterWithKeyedRoot();
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FALSE(Toggled());
  EXPECT_NEAR(Run(L"bipedGetRotZ $Bip01").f, 5.0f, 1e-3);
}

TEST_F(RefAnimBipRootTest, PosesPutBackWithAnimateModeOnMakeNoKeys) {
  ReferenceBiped();
  Run(L"bipedSetRotZ $Bip01 25\nbipedSetPos $Bip01 [1,2,3]\nbipedSetRotZ $Bip01Head 30\n");
  ChangeMaster();
  Run(L"animButtonState = true\n");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"bipedNumKeys $Bip01").i, 0);
  EXPECT_EQ(Run(L"bipedNumKeys $Bip01Head").i, 0);
  EXPECT_NEAR(Run(L"bipedGetRotZ $Bip01").f, 25.0f, 1e-3);
  EXPECT_NEAR(Run(L"bipedGetRotZ $Bip01Head").f, 30.0f, 1e-3);
  EXPECT_EQ(Run(L"(bipedGetPos $Bip01) == [1,2,3]").i, TRUE);
  EXPECT_EQ(Run(L"animButtonState").i, TRUE);
}

TEST_F(RefAnimBipRootTest, APartPutBackOnATwistedNodeLandsWhereTheUserLeftIt) {
  ReferenceTwistedBiped();
  // The user turns the head until the node shows 30 degrees.
  Run(L"bipedSetRotZ $Bip01Head 10\n");
  ASSERT_NEAR(Run(L"bipedGetRotZ $Bip01Head").f, 30.0f, 1e-3);
  for (int reload = 0; reload < 2; ++reload) {
    EXPECT_EQ(Run(L"ref.Reload()").i, 1);
    EXPECT_NEAR(Run(L"bipedGetRotZ $Bip01Head").f, 30.0f, 1e-3) << "reload " << reload;
  }
}

}  // namespace
