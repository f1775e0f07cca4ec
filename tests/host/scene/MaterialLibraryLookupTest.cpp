// Looking up entries of a material library (by material and by name)
// through every way the table changes: add, remove, writes in place,
// count changes, renames and undo of a rename.
#include "HostFixture.h"
#include "Hold.h"
#include "Interface.h"
#include "StdObjects.h"

namespace {

class MaterialLibraryLookup : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    lib = GetCOREInterface()->GetSceneMtls();
    for (int i = 0; i < 4; ++i) m[i] = NewDefaultStdMat(WStr(L"M") + std::to_wstring(i));
  }
  MtlBaseLib* lib = nullptr;
  StdMat* m[4] = {};
};

TEST_F(MaterialLibraryLookup, AddAnswersTheFirstEntryAndFindFollowsRemovals) {
  EXPECT_EQ(lib->Add(m[0]), 0);
  EXPECT_EQ(lib->Add(m[1]), 1);
  EXPECT_EQ(lib->Add(m[2]), 2);
  EXPECT_EQ(lib->Add(m[1]), 1);  // already listed
  EXPECT_EQ(lib->Add(nullptr), -1);
  lib->Remove(m[0]);  // deletes it: nothing else holds it
  EXPECT_EQ(lib->FindMtl(m[1]), 0);
  EXPECT_EQ(lib->FindMtl(m[2]), 1);
  EXPECT_EQ(lib->FindMtlByName(L"M2"), 1);
  EXPECT_EQ(lib->FindMtlByName(L"M0"), -1);
  EXPECT_EQ(lib->Add(m[3]), 2);  // the table order is kept: appended last
  EXPECT_EQ(lib->FindMtl(m[3]), 2);
}

TEST_F(MaterialLibraryLookup, WritesInPlaceAndCountChangesKeepTheFirstEntry) {
  lib->SetCount(4);
  (*lib)[3] = m[1];
  (*lib)[1] = m[1];  // listed twice: the first entry answers
  EXPECT_EQ(lib->FindMtl(m[1]), 1);
  EXPECT_EQ(lib->FindMtl(nullptr), 0);  // an empty entry
  (*lib)[1] = m[2];
  EXPECT_EQ(lib->FindMtl(m[1]), 3);
  EXPECT_EQ(lib->FindMtl(m[2]), 1);
  EXPECT_EQ(lib->FindMtlByName(L"M1"), 3);
  lib->SetCount(2);  // drops (and deletes) m[1]
  EXPECT_EQ(lib->FindMtlByName(L"M1"), -1);
  EXPECT_EQ(lib->Add(m[3]), 2);
  lib->DeleteAll();
  EXPECT_EQ(lib->FindMtl(m[2]), -1);
  EXPECT_EQ(lib->FindMtlByName(L"M2"), -1);
}

TEST_F(MaterialLibraryLookup, NamesFollowRenamesAndTheirUndo) {
  lib->Add(m[0]);
  lib->Add(m[1]);
  theHold.Begin();
  m[0]->SetName(L"Renamed");
  theHold.Accept(L"Rename");
  EXPECT_EQ(lib->FindMtlByName(L"M0"), -1);
  EXPECT_EQ(lib->FindMtlByName(L"Renamed"), 0);
  m[1]->SetName(L"Renamed");  // two of one name: the first entry answers
  EXPECT_EQ(lib->FindMtlByName(L"Renamed"), 0);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(lib->FindMtlByName(L"M0"), 0);
  EXPECT_EQ(lib->FindMtlByName(L"Renamed"), 1);
}

}  // namespace
