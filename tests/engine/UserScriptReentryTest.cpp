// A user's own script functions never run inside a load, an unload or a
// save: the plug-in reads its settings without running script text, so a
// user's GetINISetting (or getMAXIniFile, SetINISetting) that removes,
// reloads or resets references is not called in the middle of one.
#include <gtest/gtest.h>

#include <string>

#include "NotifyCodes.h"
#include "UIRecorder.h"
#include "core/Settings.h"
#include "core/VantorelNotifyCodes.h"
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

// The second line: code the operation calls out to (another plug-in's
// handler of a notification sent in the middle of it) deletes every helper
// node (a removal through the plug-in is refused while an operation runs,
// a deletion is the host's). The operation stops without touching the
// deleted helper, reports it, closes its bracket, and nothing of the
// reference stays.
struct RemovalCase {
  const char* name;
  int notification;
  const MCHAR* operation;  // run on a scene that holds the reference "ref"
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class HelperRemovedDuringOperationTest : public enginetest::SceneScriptFixture,
                                         public ::testing::WithParamInterface<RemovalCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = FilePath("master.max");
    Run(L"box name:\"Crate\"\nbox name:\"Lid\"\nsaveMaxFile " + Quoted(master) +
        L"\nresetMaxFile #noPrompt\nmasterFile = " + Quoted(master) + L"\nref = Vantorel.AddVantorel masterFile\n");
  }
  // Deletes every helper node once, as a handler of another plug-in might.
  static void RemoveAllOnce(void* param, NotifyInfo*) {
    UnRegisterNotification(&RemoveAllOnce, param, *static_cast<int*>(param));
    ExecuteMAXScriptScript(L"delete (Vantorel.GetAllVantorel())", MAXScript::ScriptSource::NonEmbedded, FALSE, nullptr,
                           FALSE);
  }
  static const host::UIEvent* LastReport() {
    const auto& events = host::RecordedUIEvents();
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->kind == host::UIEventKind::Dialog && it->id == kReferenceErrorDialog) return &*it;
    return nullptr;
  }
  static constexpr int kReferenceErrorDialog = 132;
};

TEST_P(HelperRemovedDuringOperationTest, OperationStopsAndReportsTheRemoval) {
  int code = GetParam().notification;
  host::ClearUIRecorder();
  RegisterNotification(&HelperRemovedDuringOperationTest::RemoveAllOnce, &code, code);

  Run(WStr(GetParam().operation));

  UnRegisterNotification(&HelperRemovedDuringOperationTest::RemoveAllOnce, &code, code);
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
  EXPECT_EQ(Count(L"Crate"), 0);
  EXPECT_EQ(Count(L"Lid"), 0);
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  const host::UIEvent* report = LastReport();
  ASSERT_NE(report, nullptr);
  EXPECT_NE(report->text.str().find(L"The reference was removed while the operation ran"), std::wstring::npos)
      << report->text.ToUTF8();
}

const RemovalCase kRemovalCases[] = {
    {"LoadBegins", NOTIFY_VT_LOAD_BEGIN, L"Vantorel.AddVantorel masterFile"},
    {"LoadMergesTheMaster", NOTIFY_FILE_POST_MERGE, L"Vantorel.AddVantorel masterFile"},
    {"LoadAddsANode", NOTIFY_SCENE_ADDED_NODE, L"Vantorel.AddVantorel masterFile"},
    {"ReloadOpensItsBracket", NOTIFY_VT_OPERATION_BEGIN, L"ref.Reload()"},
    {"UnloadBegins", NOTIFY_VT_UNLOAD_BEGIN, L"ref.Reload()"},
    {"UnloadDeletesANode", NOTIFY_SCENE_PRE_DELETED_NODE, L"ref.Reload()"},
    {"ReloadMergesTheMaster", NOTIFY_FILE_POST_MERGE, L"Vantorel.ReloadVantorel #(1)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, HelperRemovedDuringOperationTest, ::testing::ValuesIn(kRemovalCases),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

}  // namespace
