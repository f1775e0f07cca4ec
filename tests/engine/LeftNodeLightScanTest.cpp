// A referenced light excludes two referenced boxes, and the master then
// drops one of them. A save made before the reload leaves that box in the
// scene with a record that holds nothing loaded; every later unload and
// save scans the light's list again and notes the light for the box's
// record. The notes name the light by pointer and the reload frees that
// light: a record that commits nothing must not keep them for the next
// pass, which would read the freed light.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/SceneScriptFixture.h"

namespace {

class LeftNodeLightScanTest : public enginetest::SceneScriptFixture {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr boxes = L"box name:\"A\" pos:[10,0,0]\nl = omniLight name:\"L1\"\n";
    full_ = SaveScene("full.max", boxes + L"box name:\"D\" pos:[0,-20,0]");
    less_ = SaveScene("less.max", boxes);
    master_ = FilePath("master.max");
    Use(full_);
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master_));
  }
  void Use(const WStr& file) const {
    std::filesystem::copy_file(file.ToUTF8(), master_.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  }
  WStr full_, less_, master_;
};

TEST_F(LeftNodeLightScanTest, ReloadsAndSavesAfterTheMasterDroppedAnExcludedNode) {
  Run(L"undo on ($L1.excludeList = #($A, $D))");
  Use(less_);
  Run(L"saveMaxFile scene\nref.Reload()\nref.Reload()");
  Use(full_);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene\n(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Run(L"$L1.excludeList.count").i, 2);
}

}  // namespace
