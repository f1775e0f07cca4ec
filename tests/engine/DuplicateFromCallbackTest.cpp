// A user's callback that duplicates a reference while a scene is opened or
// merged, before the plug-in has loaded that scene's references: at the end
// of the open or merge the copy and the original both hold their content,
// with the user's edits, and a save and an open keep them.
#include <gtest/gtest.h>

#include <string>

#include "NotifyCodes.h"
#include "SceneFile.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

using enginetest::UserCallback;

struct DuplicateCase {
  const char* name;
  bool kept;  // the saved reference is kept in the scene file (PersistRef)
  int notification;
  const MCHAR* sceneChange;  // opens or merges "scene"
};

void PrintTo(const DuplicateCase& c, std::ostream* os) { *os << c.name; }

class DuplicateFromCallbackTest : public enginetest::SceneScriptFixture,
                                  public ::testing::WithParamInterface<DuplicateCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    Run(L"box name:\"Crate\"\nbox name:\"Lid\"\nsaveMaxFile " + Quoted(FilePath("m1.max")) +
        L"\nresetMaxFile #noPrompt\n"
        L"m1 = " + Quoted(FilePath("m1.max")) + L"\nscene = " + Quoted(FilePath("scene.max")) + L"\nafter = " +
        Quoted(FilePath("after.max")) + L"\n");
  }
  static void ExpectTwoLoadedCopies(const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 2);
    EXPECT_EQ(Count(L"MyCrate"), 2);
    EXPECT_EQ(Count(L"Crate"), 0);
    EXPECT_EQ(Count(L"Lid"), 2);
    for (VantorelHelper* helper : GetAllHelpers()) EXPECT_TRUE(helper->IsLoaded());
    for (VantorelHelper* helper : GetAllHelpers()) {
      int held = 0;
      ForEachRecord(helper->RefNodes(), [&](RefNode* record) { held += record->GetNode() ? 1 : 0; });
      EXPECT_EQ(held, 2) << "each reference holds its own two nodes";
    }
  }
};

TEST_P(DuplicateFromCallbackTest, CopyHasItsContentAtTheEnd) {
  const DuplicateCase& c = GetParam();
  Run(WStr(L"r = Vantorel.AddVantorel m1\n") + (c.kept ? L"r.PersistRef = true\n" : L"") +
      L"$Crate.name = \"MyCrate\"\nsaveMaxFile scene\nresetMaxFile #noPrompt");
  host::ClearListener();
  {
    UserCallback callback(c.notification, L"Vantorel.DuplicateVantorel #(1)");
    Run(WStr(c.sceneChange));
    EXPECT_TRUE(callback.Ran());
  }
  EXPECT_EQ(host::ListenerText().str().find(L"Callback script error"), std::wstring::npos)
      << host::ListenerText().ToUTF8();
  ExpectTwoLoadedCopies("at the end of the scene change");

  Run(L"saveMaxFile after\nresetMaxFile #noPrompt\nloadMaxFile after");
  ExpectTwoLoadedCopies("after a save and an open");
  Run(L"Vantorel.ReloadVantorel #(1, 2)");
  ExpectTwoLoadedCopies("after a reload of both");
}

const DuplicateCase kDuplicateCases[] = {
    {"PostOpen", false, NOTIFY_FILE_POST_OPEN, L"loadMaxFile scene"},
    {"PostOpenOfAKeptReference", true, NOTIFY_FILE_POST_OPEN, L"loadMaxFile scene"},
    {"NodeAddedOfAMerge", false, NOTIFY_SCENE_ADDED_NODE, L"mergeMaxFile scene"},
    {"PostMergeOfAMerge", false, NOTIFY_FILE_POST_MERGE, L"mergeMaxFile scene"},
    {"MergeDoneOfAMerge", false, NOTIFY_MERGE_DONE, L"mergeMaxFile scene"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DuplicateFromCallbackTest, ::testing::ValuesIn(kDuplicateCases),
                         [](const ::testing::TestParamInfo<DuplicateCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
