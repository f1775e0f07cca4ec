// A referenced node the user moved or turned, whose file later puts it
// below a node the user had deleted: each load links it below that node as
// the file has it, puts the user's transform back there and deletes the
// node again. The node keeps the user's values and stays put, load after
// load: the deletion does not turn the user's transform into world terms
// round the deleted parent, which moved the node once more with every load.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct UsersTransformEdit {
  const char* name;
  const MCHAR* edit;
  const MCHAR* check;  // a text of the value the edit set
  const char* expected;
};

void PrintTo(const UsersTransformEdit& c, std::ostream* os) { *os << c.name; }

const UsersTransformEdit kUsersTransformEdits[] = {
    {"Moved", L"$Vase.pos = [10,0,30]", L"$Vase.pos as string", "[10,0,30]"},
    {"Turned", L"$Vase.controller.rotation = euler_xyz()\n$Vase.controller.rotation.x_rotation.value = 0.5",
     L"$Vase.controller.rotation.x_rotation.value as string", "0.5"},
};

struct LoadAfterFileChange {
  const char* name;
  const MCHAR* script;
};

void PrintTo(const LoadAfterFileChange& c, std::ostream* os) { *os << c.name; }

const LoadAfterFileChange kLoadsAfterFileChange[] = {
    {"Reloaded", L"(Vantorel.GetAllVantorel())[1].Reload()"},
    {"SavedAndReopened", L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene"},
};

class UsersTransformBelowDeletedFileParentTest
    : public enginetest::SceneScriptFixture,
      public ::testing::WithParamInterface<std::tuple<UsersTransformEdit, LoadAfterFileChange>> {};

TEST_P(UsersTransformBelowDeletedFileParentTest, TheNodeStaysWhereTheUserPutIt) {
  const UsersTransformEdit& edit = std::get<0>(GetParam());
  const WStr shelf =
      L"shelf = box name:\"Shelf\" pos:[0,-20,0]\nshelf.controller.rotation = euler_xyz()\n"
      L"shelf.controller.rotation.x_rotation.value = 0.2\n";
  const WStr file = SaveScene("set.max", shelf + L"box name:\"Vase\" pos:[10,0,0]");
  const WStr later = SaveScene("later.max", shelf + L"box name:\"Vase\" pos:[10,0,0] parent:shelf");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(file) + L"\ndelete $Shelf\n" +
      edit.edit + L"\ndeleteFile " + Quoted(file) + L"\nrenameFile " + Quoted(later) + L" " + Quoted(file));
  ASSERT_EQ(Run(edit.check).GetText().ToUTF8(), edit.expected);
  std::string placed;
  for (int round = 0; round < 3; ++round) {
    Run(std::get<1>(GetParam()).script);
    ASSERT_EQ(Count(L"Vase"), 1);
    EXPECT_EQ(Count(L"Shelf"), 0);
    EXPECT_EQ(Run(edit.check).GetText().ToUTF8(), edit.expected) << "round " << round;
    if (round == 0) {
      placed = Placement(L"Vase");
      EXPECT_EQ(placed.substr(0, 4), "root");
    } else {
      EXPECT_EQ(Placement(L"Vase"), placed) << "round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Loads, UsersTransformBelowDeletedFileParentTest,
                         ::testing::Combine(::testing::ValuesIn(kUsersTransformEdits),
                                            ::testing::ValuesIn(kLoadsAfterFileChange)),
                         [](const ::testing::TestParamInfo<std::tuple<UsersTransformEdit, LoadAfterFileChange>>& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// The user's edits that leave the node's transform as the file has it: the
// load's deletion of the parent the user deleted leaves the node where its
// file shows it, load after load.
constexpr float kTolerance = 1e-3f;

struct EditBesideTheTransform {
  const char* name;
  const MCHAR* edit;
};

void PrintTo(const EditBesideTheTransform& c, std::ostream* os) { *os << c.name; }

const EditBesideTheTransform kEditsBesideTheTransform[] = {
    {"Untouched", L""},
    {"ObjectChanged", L"$Vase.height = 50"},
};

class FileTransformBelowDeletedFileParentTest : public enginetest::SceneScriptFixture,
                                                public ::testing::WithParamInterface<EditBesideTheTransform> {};

TEST_P(FileTransformBelowDeletedFileParentTest, TheNodeStandsWhereItsFileShowsIt) {
  const WStr shelf =
      L"shelf = box name:\"Shelf\" pos:[0,-20,0]\nshelf.controller.rotation = euler_xyz()\n"
      L"shelf.controller.rotation.x_rotation.value = 0.2\n";
  const WStr file = SaveScene("set.max", shelf + L"box name:\"Vase\" pos:[10,0,0]");
  const WStr later = SaveScene("later.max", shelf + L"box name:\"Vase\" pos:[10,0,0] parent:shelf");
  Run(L"Vantorel.AddVantorel " + Quoted(file) + L"\ndelete $Shelf\n" + GetParam().edit + L"\ndeleteFile " +
      Quoted(file) + L"\nrenameFile " + Quoted(later) + L" " + Quoted(file));
  for (int round = 0; round < 2; ++round) {
    Run(L"(Vantorel.GetAllVantorel())[1].Reload()");
    EXPECT_EQ(Placement(L"Vase").substr(0, 4), "root") << "round " << round;
    EXPECT_NEAR(Run(L"$Vase.pos.x").f, 10.0f, kTolerance) << "round " << round;
    EXPECT_NEAR(Run(L"$Vase.pos.y").f, 0.0f, kTolerance) << "round " << round;
    EXPECT_NEAR(Run(L"$Vase.pos.z").f, 0.0f, kTolerance) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Edits, FileTransformBelowDeletedFileParentTest, ::testing::ValuesIn(kEditsBesideTheTransform),
                         [](const ::testing::TestParamInfo<EditBesideTheTransform>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
