// A FileName or Active set from a user's callback while a reference
// operation runs is refused and changes nothing: the value reads back as
// before, the running load keeps to the old master (with the user's edits),
// and a save writes the old value.
#include <gtest/gtest.h>

#include <string>

#include "NotifyCodes.h"
#include "SceneFile.h"
#include "core/VantorelNotifyCodes.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

using enginetest::UserCallback;

struct SettingCase {
  const char* name;
  // Run on an empty scene; "r" is then the reference of m1 when the
  // operation does not make it.
  const MCHAR* setup;
  int notification;
  const MCHAR* callback;
  const MCHAR* operation;
  const MCHAR* refused;  // the start of the refusal's text
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

class RefusedSettingTest : public enginetest::SceneScriptFixture,
                           public ::testing::WithParamInterface<SettingCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    Run(L"box name:\"Crate\"\nbox name:\"Lid\"\nsaveMaxFile " + Quoted(FilePath("m1.max")) +
        L"\nresetMaxFile #noPrompt\nbox name:\"Barrel\"\nsaveMaxFile " + Quoted(FilePath("m2.max")) +
        L"\nresetMaxFile #noPrompt\n"
        L"m1 = " + Quoted(FilePath("m1.max")) + L"\nm2 = " + Quoted(FilePath("m2.max")) + L"\nscene = " +
        Quoted(FilePath("scene.max")) + L"\n");
  }
  void ExpectOldSettingAndContent(const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
    EXPECT_EQ(WStr(Run(L"(Vantorel.GetVantorel 1).FileName").s), FilePath("m1.max"));
    EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Active").i, TRUE);
    EXPECT_EQ(Count(L"Crate"), 1);
    EXPECT_EQ(Count(L"Barrel"), 0);
  }
};

TEST_P(RefusedSettingTest, RefusedSetChangesNothing) {
  const SettingCase& c = GetParam();
  Run(WStr(c.setup));
  host::ClearListener();
  {
    UserCallback callback(c.notification, c.callback);
    Run(WStr(c.operation));
    EXPECT_TRUE(callback.Ran());
  }
  EXPECT_NE(host::ListenerText().str().find(WStr(c.refused).str() + L" (the value is put back) was refused"),
            std::wstring::npos)
      << host::ListenerText().ToUTF8();
  ExpectOldSettingAndContent("after the operation");
  // The user's edit of the old master's content is kept where there was one.
  const bool edited = std::wstring(c.setup).find(L"MyLid") != std::wstring::npos;
  EXPECT_EQ(Count(L"MyLid"), edited ? 1 : 0);
  EXPECT_EQ(Count(L"Lid") + Count(L"MyLid"), 1);

  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  ExpectOldSettingAndContent("after a save and an open");
  EXPECT_EQ(Count(L"MyLid"), edited ? 1 : 0);
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  ExpectOldSettingAndContent("after a reload");
  EXPECT_EQ(Count(L"MyLid"), edited ? 1 : 0);
}

constexpr const MCHAR* kEditedReference = L"r = Vantorel.AddVantorel m1\n$Lid.name = \"MyLid\"";
constexpr const MCHAR* kFileNameRefused = L"Reloading the reference for its new FileName";
constexpr const MCHAR* kActiveRefused = L"Loading or unloading the reference for its new Active state";

const SettingCase kSettingCases[] = {
    // Before the unload: the load that follows reads the file name.
    {"FileNameAtUnloadBeginOfReload", kEditedReference, NOTIFY_VT_UNLOAD_BEGIN, L"r.FileName = m2", L"r.Reload()",
     kFileNameRefused},
    {"FileNameAtLoadBeginOfReload", kEditedReference, NOTIFY_VT_LOAD_BEGIN, L"r.FileName = m2", L"r.Reload()",
     kFileNameRefused},
    {"FileNameAtMergeDoneOfReload", kEditedReference, NOTIFY_MERGE_DONE, L"r.FileName = m2", L"r.Reload()",
     kFileNameRefused},
    // The reload a FileName set starts keeps to the name that started it.
    {"FileNameAtLoadBeginOfAFileNameReload", kEditedReference, NOTIFY_VT_LOAD_BEGIN, L"r.FileName = m2",
     L"r.FileName = m1", kFileNameRefused},
    {"ActiveAtLoadBeginOfReload", kEditedReference, NOTIFY_VT_LOAD_BEGIN, L"r.Active = false", L"r.Reload()",
     kActiveRefused},
    {"ActiveAtMergeDoneOfReload", kEditedReference, NOTIFY_MERGE_DONE, L"r.Active = false", L"r.Reload()",
     kActiveRefused},
    {"ActiveAtMergeDoneOfTheAdd", L"", NOTIFY_MERGE_DONE, L"(Vantorel.GetVantorel 1).Active = false",
     L"r = Vantorel.AddVantorel m1", kActiveRefused},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSettingTest, ::testing::ValuesIn(kSettingCases),
                         [](const ::testing::TestParamInfo<SettingCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
