// A referenced node and a node outside its reference share one base object.
// When the object is the file's (the user instanced the referenced box),
// the outside node follows the file: a change of the master reaches it.
// When the object is the user's own (the user gave it to the referenced
// node), it is no file's to follow: a reload or a reopen must leave the
// user's node its object and values.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/SceneScriptFixture.h"

namespace {

class SharedBaseObjectReloadTest : public enginetest::SceneScriptFixture {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    master_ = SaveScene("master.max", L"box name:\"Crate\" height:25");
    taller_ = SaveScene("taller.max", L"box name:\"Crate\" height:40");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master_));
  }
  static float HeightOf(const MCHAR* name) { return Run(WStr(L"$") + name + L".height").f; }
  WStr master_;
  WStr taller_;
};

TEST_F(SharedBaseObjectReloadTest, TheUsersOwnObjectStaysTheUsers) {
  Run(L"mine = box name:\"Mine\" pos:[-30,0,0] height:55\nreplaceInstances $Crate.baseObject mine.baseObject");
  ASSERT_FLOAT_EQ(HeightOf(L"Crate"), 55.0f);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(HeightOf(L"Mine"), 55.0f);
  Run(L"$Mine.height = 60\nsaveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_FLOAT_EQ(HeightOf(L"Mine"), 60.0f);
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_FLOAT_EQ(HeightOf(L"Mine"), 60.0f);
}

TEST_F(SharedBaseObjectReloadTest, AnInstanceOfTheFilesObjectFollowsTheFile) {
  Run(L"mine = instance $Crate\nmine.name = \"Mine\"");
  std::filesystem::copy_file(taller_.ToUTF8(), master_.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(HeightOf(L"Mine"), 40.0f);
  EXPECT_FLOAT_EQ(HeightOf(L"Crate"), 40.0f);
}

}  // namespace
