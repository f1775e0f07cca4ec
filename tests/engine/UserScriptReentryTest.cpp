// A user's own script functions never run inside a load, an unload or a
// save: the plug-in reads its settings without running script text, so a
// user's GetINISetting (or getMAXIniFile, SetINISetting) that removes,
// reloads or resets references is not called in the middle of one.
#include <gtest/gtest.h>

#include <string>

#include "core/Settings.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct ReentryCase {
  const char* name;
  // The operation, run after the user's functions are defined: "masterFile"
  // is the master's path, "ref" the reference's helper node when the case
  // starts with one.
  const MCHAR* operation;
  bool startsWithReference;
  // What the user's functions do besides counting their calls.
  const MCHAR* body;
};

void PrintTo(const ReentryCase& c, std::ostream* os) { *os << c.name; }

class UserScriptReentryTest : public enginetest::SceneScriptFixture,
                              public ::testing::WithParamInterface<ReentryCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    master_ = FilePath("master.max");
    Run(L"box name:\"Crate\"\nbox name:\"Lid\"\nsaveMaxFile " + Quoted(master_) + L"\nresetMaxFile #noPrompt\n"
        L"masterFile = " + Quoted(master_) + L"\n");
  }
  void TearDown() override {
    ForgetCachedPrintTimes();
    enginetest::SceneScriptFixture::TearDown();
  }
  WStr master_;
};

TEST_P(UserScriptReentryTest, UsersSettingFunctionsDoNotRunInsideTheOperation) {
  const ReentryCase& c = GetParam();
  if (c.startsWithReference) Run(L"ref = Vantorel.AddVantorel masterFile");
  // The settings are read afresh, as in a new session.
  ForgetCachedPrintTimes();
  const WStr body(c.body);
  Run(L"userCalls = 0\n"
      L"fn GetINISetting f s k = (userCalls += 1; " + body + L"; \"1\")\n"
      L"fn getMAXIniFile = (userCalls += 1; " + body + L"; \"user.ini\")\n"
      L"fn SetINISetting f s k v = (userCalls += 1; " + body + L"; true)\n");

  Run(WStr(c.operation));

  EXPECT_EQ(Run(L"userCalls").i, 0);
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);
  VantorelHelper* helper = HelperOf(L"master");
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(helper->IsLoaded());
}

const ReentryCase kReentryCases[] = {
    {"LoadRemovingAll", L"ref = Vantorel.AddVantorel masterFile", false, L"Vantorel.RemoveAllVantorel()"},
    {"LoadReloading", L"ref = Vantorel.AddVantorel masterFile", false,
     L"if Vantorel.NumVantorel() > 0 do Vantorel.ReloadVantorel #(1)"},
    {"LoadResettingTheScene", L"ref = Vantorel.AddVantorel masterFile", false, L"resetMaxFile #noPrompt"},
    {"ReloadRemovingAll", L"Vantorel.ReloadVantorel #(1)", true, L"Vantorel.RemoveAllVantorel()"},
    {"ReloadReloading", L"ref.Reload()", true, L"Vantorel.ReloadVantorel #(1)"},
    {"SaveToTheTemporaryFolderRemovingAll", L"saveMaxFile (getDir #temp + \"/vt_reentry_save.max\")", true,
     L"Vantorel.RemoveAllVantorel()"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UserScriptReentryTest, ::testing::ValuesIn(kReentryCases),
                         [](const ::testing::TestParamInfo<ReentryCase>& info) { return std::string(info.param.name); });

}  // namespace
