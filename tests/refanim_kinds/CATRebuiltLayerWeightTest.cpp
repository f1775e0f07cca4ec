// The weight of a layer of a referenced rig whose layers the user changed:
// the reload rebuilds every layer from the rig's record, and each comes
// back with the weight it had in the scene (a layer the user added, and a
// layer of the master whose weight its author set). A scene written before
// the record kept weights still opens with the layers it holds, and a rig
// whose layers need no weight writes the same bytes as before.
#include <cstdint>
#include <vector>

#include "tests/host/files/SceneFileBytes.h"
#include "tests/refanim_kinds/CATRigTestScene.h"

namespace {

// The scene file's own layout (host/files): a header, then chunks (16-bit
// id, 32-bit length counting the header bytes; a bit set for a chunk of
// chunks).
constexpr size_t kWeightTestSceneHeader = host::kSceneHeaderSize;
constexpr size_t kWeightTestChunkHeader = host::kChunkHeaderSize;
constexpr std::uint32_t kWeightTestContainerBit = host::kChunkContainerBit;
// The rig record's layer chunk, its name chunk and the weight chunk in it.
constexpr std::uint16_t kRigLayerChunk = 43;
constexpr std::uint16_t kRigLayerNameChunk = 47;
constexpr std::uint16_t kRigLayerWeightChunk = 55;

std::uint16_t LoadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void PutWeightTestChunkHeader(std::vector<std::uint8_t>& out, std::uint16_t id, std::uint32_t length) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
}

// The chunks of [p, p + n) written again without the weight chunks of the
// rig record's layers (a layer chunk is one whose first chunk is a name).
std::vector<std::uint8_t> WithoutLayerWeights(const std::uint8_t* p, size_t n, bool inLayer) {
  std::vector<std::uint8_t> out;
  for (size_t at = 0; at + kWeightTestChunkHeader <= n;) {
    const std::uint16_t id = LoadU16(p + at);
    const std::uint32_t word = LoadU32(p + at + 2);
    const size_t length = word & ~kWeightTestContainerBit;
    const std::uint8_t* body = p + at + kWeightTestChunkHeader;
    const size_t bodyBytes = length - kWeightTestChunkHeader;
    if (!(inLayer && id == kRigLayerWeightChunk)) {
      if (word & kWeightTestContainerBit) {
        const bool layer = id == kRigLayerChunk && bodyBytes >= kWeightTestChunkHeader && LoadU16(body) == kRigLayerNameChunk;
        std::vector<std::uint8_t> inner = WithoutLayerWeights(body, bodyBytes, layer);
        PutWeightTestChunkHeader(out, id, static_cast<std::uint32_t>(inner.size() + kWeightTestChunkHeader) | kWeightTestContainerBit);
        out.insert(out.end(), inner.begin(), inner.end());
      } else {
        out.insert(out.end(), p + at, p + at + length);
      }
    }
    at += length;
  }
  return out;
}

// Takes the layers' weight chunks out of a saved scene, as the file was
// written before the record kept them; answers whether there were any.
bool StripLayerWeights(const WStr& path) {
  std::vector<std::uint8_t> bytes = filetest::ReadBytes(path.ToUTF8());
  if (bytes.size() < kWeightTestSceneHeader) return false;
  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + kWeightTestSceneHeader);
  std::vector<std::uint8_t> chunks =
      WithoutLayerWeights(bytes.data() + kWeightTestSceneHeader, bytes.size() - kWeightTestSceneHeader, false);
  out.insert(out.end(), chunks.begin(), chunks.end());
  if (out == bytes) return false;
  filetest::WriteBytes(path.ToUTF8(), out);
  return true;
}

struct RebuiltWeightCase {
  const char* name;
  const wchar_t* master;  // run on the master's rig `rig` before it is saved
  const wchar_t* user;    // run on the referenced rig $Bob
  int layers;             // the layers $Bob has then
  int layer;              // the layer whose weight is read
  float weight;
};
void PrintTo(const RebuiltWeightCase& c, std::ostream* os) { *os << c.name; }

class CATRebuiltLayerWeightTest : public cattest::CATRigScene, public ::testing::WithParamInterface<RebuiltWeightCase> {
 protected:
  void SetUp() override {
    cattest::CATRigScene::SetUp();
    Run(WStr(L"rig = catRig name:\"Bob\"\ncatAddLayer rig \"Base\" #Absolute\n") + GetParam().master +
        L"\nsaveMaxFile \"" + master_ + L"\"\nresetMaxFile #noPrompt\n");
    Reference();
    Run(GetParam().user);
  }
  void ExpectLayers() {
    EXPECT_EQ(Run(L"catLayerCount $Bob").i, GetParam().layers);
    EXPECT_EQ(Run(L"catGetLayer $Bob 1 #name").GetText(), WStr(L"Base"));
  }
  void ExpectWeight() {
    ExpectLayers();
    EXPECT_FLOAT_EQ(Run(WStr(L"catGetLayer $Bob ") + WStr(std::to_wstring(GetParam().layer).c_str()) + L" #weight").f,
                    GetParam().weight);
  }
  void SaveAndOpen(const WStr& scene) {
    Run(WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\n");
  }
};

TEST_P(CATRebuiltLayerWeightTest, WeightComesBackWithTheRebuiltLayer) {
  for (const MCHAR* step : {L"ref.Reload()", L"ref.Reload()", L"ref.Unload()\nref.Reload()"}) {
    SCOPED_TRACE(WStr(step).ToUTF8());
    ASSERT_EQ(Run(step).i, 1);
    ExpectWeight();
  }
  SaveAndOpen(FilePath("scene.max"));
  ExpectWeight();
  ASSERT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  ExpectWeight();
  // And once more through a file written by the reopened scene.
  SaveAndOpen(FilePath("again.max"));
  ASSERT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  ExpectWeight();
}

// A file without the weights (written before the record kept them) opens
// with the layers it holds, and they are rebuilt at its reload.
TEST_P(CATRebuiltLayerWeightTest, SceneWithoutTheWeightsStillOpens) {
  const WStr scene = FilePath("scene.max");
  Run(WStr(L"saveMaxFile \"") + scene + L"\"\n");
  ASSERT_TRUE(StripLayerWeights(scene));
  Run(WStr(L"resetMaxFile #noPrompt\nloadMaxFile \"") + scene + L"\"\n");
  ExpectLayers();
  ASSERT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  ExpectLayers();
}

INSTANTIATE_TEST_SUITE_P(
    Layers, CATRebuiltLayerWeightTest,
    ::testing::Values(
        RebuiltWeightCase{"UsersAddedLayer", L"", L"catAddLayer $Bob \"Mine\" #Absolute\ncatSetLayer $Bob 2 #weight 0.25",
                   2, 2, 0.25f},
        // The weight sits beside the walk cycle's own chunks.
        RebuiltWeightCase{"UsersAddedWalkCycle", L"",
                   L"catAddLayer $Bob \"Walk\" #CATMotion\ncatSetLayer $Bob 2 #weight 0.25\ncatAddSubLayer $Bob 2",
                   2, 2, 0.25f},
        // The weight is set once a reload rebuilt the layers, then set again.
        RebuiltWeightCase{"WeightChangedAfterTheLayersBecameTheUsers", L"",
                   L"catAddLayer $Bob \"Mine\" #Absolute\nref.Reload()\ncatSetLayer $Bob 2 #weight 0.5\n"
                   L"catSetLayer $Bob 2 #weight 0.75",
                   2, 2, 0.75f},
        // The author's weight on the master's layer: the user left it.
        RebuiltWeightCase{"MastersLayerBesideTheUsersLayer", L"catSetLayer rig 1 #weight 0.7",
                   L"catAddLayer $Bob \"Mine\" #Absolute\ncatSetLayer $Bob 2 #weight 0.25", 2, 1, 0.7f}),
    [](const ::testing::TestParamInfo<RebuiltWeightCase>& info) { return std::string(info.param.name); });

// Rigs whose layers need no weight in the file write none: a scene saved
// after these edits is the one written before the record kept weights.
struct NoRebuiltWeightCase {
  const char* name;
  const wchar_t* master;
  const wchar_t* user;
};
void PrintTo(const NoRebuiltWeightCase& c, std::ostream* os) { *os << c.name; }

class CATLayerWeightNotWrittenTest : public cattest::CATRigScene, public ::testing::WithParamInterface<NoRebuiltWeightCase> {
};

TEST_P(CATLayerWeightNotWrittenTest, SceneHoldsNoWeight) {
  Run(WStr(L"rig = catRig name:\"Bob\"\ncatAddLayer rig \"Base\" #Absolute\n") + GetParam().master +
      L"\nsaveMaxFile \"" + master_ + L"\"\nresetMaxFile #noPrompt\n");
  Reference();
  Run(GetParam().user);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  const WStr scene = FilePath("scene.max");
  Run(WStr(L"saveMaxFile \"") + scene + L"\"\n");
  EXPECT_FALSE(StripLayerWeights(scene));
}

INSTANTIATE_TEST_SUITE_P(
    Rigs, CATLayerWeightNotWrittenTest,
    ::testing::Values(
        // The layers are the master's: its weights (the author's, and the
        // user's kept by the layer block's own record) are not the rig
        // record's to rebuild.
        NoRebuiltWeightCase{"LayersLeftAlone", L"catSetLayer rig 1 #weight 0.7", L"catSetLayer $Bob 1 #weight 0.5"},
        // The layers are the user's, every weight the one a new layer has.
        NoRebuiltWeightCase{"AddedLayerAtTheNewLayersWeight", L"", L"catAddLayer $Bob \"Mine\" #Absolute"}),
    [](const ::testing::TestParamInfo<NoRebuiltWeightCase>& info) { return std::string(info.param.name); });

}  // namespace
