// The script texts the plug-in runs through ExecuteMAXScriptScript, each
// run exactly as the plug-in builds it, with what the plug-in expects back.
// The INI texts are the ones a user's script writes for the plug-in's
// settings (the plug-in itself reads them through the host's INI service).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Hold.h"
#include "IniFile.h"
#include "ScriptTestSupport.h"

namespace {

using scripttest::Exec;
using scripttest::FakeDialog;
using scripttest::ListenerHas;

// Each test works on the plug-in's section of the host's INI file from both sides: through the
// script texts and directly through the host's INI service. Each side then checks what the other
// wrote.
class PluginScriptTexts : public HostFixture {
 protected:
  static WStr Ini() { return WStr::FromUTF8(host::IniFilePath()); }
  static WStr IniValue(const wchar_t* key) { return host::GetINISetting(Ini(), L"Vantorel", key); }
  // Builds the read script for one key. It always reads from the plug-in's section of the file
  // that getMAXIniFile names.
  static WStr ReadText(const wchar_t* key) {
    return WStr(L"GetINISetting (getMAXIniFile()) \"Vantorel\" \"") + key + L"\";";
  }

  // Stores the read text in the script global VTMFNR. An empty text, which a missing key gives,
  // becomes -1, and any other text is converted with 'as integer'. For a word such as yes, that
  // conversion gives undefined rather than a script error.
  static constexpr const wchar_t* kReadMerge =
      L"VTMFNR=(GetINISetting (getMAXIniFile()) \"Vantorel\" \"MergeForNetworkRender\");"
      L"if VTMFNR==\"\" then -1 else VTMFNR as integer";
};

TEST_F(PluginScriptTexts, IniReadGivesTheStoredTextOrEmptyForAMissingKey) {
  ASSERT_TRUE(host::SetINISetting(Ini(), L"Vantorel", L"PrintTimes", L"12abc"));
  auto found = Exec(ReadText(L"PrintTimes"));
  ASSERT_TRUE(found.ok) << found.error.ToUTF8();
  EXPECT_EQ(found.result.type, TYPE_STRING);
  EXPECT_EQ(found.result.GetText(), WStr(L"12abc"));

  // A key that was never written reads back as an empty string, not undefined. kReadMerge relies
  // on this to choose -1.
  auto missing = Exec(ReadText(L"NoSuchKey"));
  ASSERT_TRUE(missing.ok);
  EXPECT_EQ(missing.result.type, TYPE_STRING);
  EXPECT_EQ(missing.result.GetText(), WStr(L""));
}

TEST_F(PluginScriptTexts, IniWritesStoreIntegersAndVerbatimFolders) {
  auto intWrite = Exec(L"SetINISetting (getMAXIniFile()) \"Vantorel\" \"HideDuplicatedNamesWarning\" \"1\";");
  ASSERT_TRUE(intWrite.ok) << intWrite.error.ToUTF8();
  EXPECT_EQ(IniValue(L"HideDuplicatedNamesWarning"), WStr(L"1"));

  // The @ literal keeps each backslash as it is written, so the stored folder has single
  // backslashes, exactly as on the C++ side.
  auto folder = Exec(L"SetINISetting (getMAXIniFile()) \"Vantorel\" \"LastFileDir\" @\"C:\\Scenes\\Props\";");
  ASSERT_TRUE(folder.ok) << folder.error.ToUTF8();
  EXPECT_EQ(IniValue(L"LastFileDir"), WStr(L"C:\\Scenes\\Props"));

  // The write round-trips through the read script.
  auto back = Exec(ReadText(L"LastFileDir"));
  EXPECT_EQ(back.result.GetText(), WStr(L"C:\\Scenes\\Props"));
}

TEST_F(PluginScriptTexts, MergeForNetworkRenderReadsIntegersMinusOneForMissingAndUndefinedForWords) {
  struct Case {
    const wchar_t* stored;  // null: key missing
    int type;
    int value;
  };
  const Case cases[] = {
      {nullptr, TYPE_INT, -1}, {L"3", TYPE_INT, 3},     {L"-5", TYPE_INT, -5},
      {L"0", TYPE_INT, 0},     {L"yes", TYPE_VALUE, 0}, {L"12abc", TYPE_VALUE, 0},
  };
  // The key is never removed between cases. The missing case must therefore come first, and each
  // later case overwrites the one before. After the last case VTMFNR still holds 12abc, the last
  // text stored.
  for (const Case& c : cases) {
    // A null stored text means nothing is written, so the key is still absent.
    if (c.stored) {
      ASSERT_TRUE(host::SetINISetting(Ini(), L"Vantorel", L"MergeForNetworkRender", c.stored));
    }
    auto o = Exec(kReadMerge);
    ASSERT_TRUE(o.ok) << o.error.ToUTF8();
    EXPECT_EQ(o.result.type, c.type) << (c.stored ? WStr(c.stored).ToUTF8() : "missing");
    // Only integer results carry a value to compare. For undefined, the type check is the whole
    // check.
    if (c.type == TYPE_INT) {
      EXPECT_EQ(o.result.i, c.value);
    }
  }
  // VTMFNR is a global of the script language and stays set.
  EXPECT_EQ(host::GetScriptGlobal(L"vtmfnr").Text(), WStr(L"12abc"));
}

TEST_F(PluginScriptTexts, MergeForNetworkRenderWriteStoresOneOrZero) {
  ASSERT_TRUE(Exec(L"SetINISetting (getMAXIniFile()) \"Vantorel\" \"MergeForNetworkRender\" \"1\"").ok);
  EXPECT_EQ(IniValue(L"MergeForNetworkRender"), WStr(L"1"));
  ASSERT_TRUE(Exec(L"SetINISetting (getMAXIniFile()) \"Vantorel\" \"MergeForNetworkRender\" \"0\"").ok);
  EXPECT_EQ(IniValue(L"MergeForNetworkRender"), WStr(L"0"));
}

TEST_F(PluginScriptTexts, ManagerScriptsFailWhileNoManagerScriptIsLoaded) {
  // OpenManager and CloseManager run with errors shown; IsManagerOpen quietly.
  EXPECT_FALSE(ExecuteMAXScriptScript(L"OpenVantorelManager()", 2, FALSE, nullptr, TRUE));
  // The third argument is FALSE, so the error is not quiet. The listener shows the call of the
  // undefined name with its line and column.
  EXPECT_TRUE(ListenerHas(L"-- Type error: Call needs function or class, got: undefined (line 1, column 1)"));
  EXPECT_FALSE(ExecuteMAXScriptScript(L"DestroyDialog Vantorel_Manager", 2, FALSE, nullptr, TRUE));

  // Reading .open on the undefined manager fails. The result left behind is void, and its integer
  // field is what the comment below calls not open.
  auto open = Exec(L"Vantorel_Manager.open");
  EXPECT_FALSE(open.ok);
  EXPECT_TRUE(open.result.IsVoid());
  EXPECT_EQ(open.result.i, FALSE);  // what the plug-in reads as "not open"
  EXPECT_NE(open.error.str().find(L"Unknown property: \"open\" in undefined"), std::wstring::npos);

  // The refresh request is guarded and succeeds without a manager.
  EXPECT_TRUE(
      ExecuteMAXScriptScript(L"if (Vantorel_Manager_global!=undefined) then Vantorel_Manager_global.RefreshManager()",
                             2, FALSE, nullptr, TRUE));
}

// Both globals are bound to one FakeDialog. The refresh through the _global name and the destroy
// through the other name are therefore counted on the same object.
TEST_F(PluginScriptTexts, ManagerScriptsReachTheManagerOnceItIsDefined) {
  auto dialog = std::make_shared<FakeDialog>(true);
  host::SetScriptGlobal(L"Vantorel_Manager", host::ScriptValue::Object(dialog));
  host::SetScriptGlobal(L"Vantorel_Manager_global", host::ScriptValue::Object(dialog));
  // The open function is defined by the script itself and only prints. The listener text shows
  // whether the plug-in's call reached it.
  ASSERT_TRUE(Exec(L"fn OpenVantorelManager = (format \"manager opened\\n\")").ok);

  EXPECT_TRUE(ExecuteMAXScriptScript(L"OpenVantorelManager()", 2, FALSE, nullptr, TRUE));
  EXPECT_TRUE(ListenerHas(L"manager opened\n"));

  auto open = Exec(L"Vantorel_Manager.open");
  ASSERT_TRUE(open.ok);
  EXPECT_EQ(open.result.type, TYPE_BOOL);
  EXPECT_EQ(open.result.i, TRUE);

  EXPECT_TRUE(
      ExecuteMAXScriptScript(L"if (Vantorel_Manager_global!=undefined) then Vantorel_Manager_global.RefreshManager()",
                             2, FALSE, nullptr, TRUE));
  EXPECT_EQ(dialog->refreshes, 1);

  EXPECT_TRUE(ExecuteMAXScriptScript(L"DestroyDialog Vantorel_Manager", 2, FALSE, nullptr, TRUE));
  EXPECT_EQ(dialog->destroyed, 1);
  // After the destroy, the same dialog answers open as FALSE again.
  EXPECT_EQ(Exec(L"Vantorel_Manager.open").result.i, FALSE);
}

// A record that counts its restores, to see which undo entry an action took back.
class CountingRestore : public RestoreObj {
 public:
  // Holds the vector by reference, so the vector must outlive every record put in the hold.
  // Restore appends this record's id and Redo does nothing, so the vector lists only undos, in the
  // order they ran.
  explicit CountingRestore(std::vector<int>& undone, int id) : undone_(undone), id_(id) {}
  void Restore(int) override { undone_.push_back(id_); }
  void Redo() override {}

 private:
  std::vector<int>& undone_;
  int id_;
};

// Two entries are accepted, id 1 and then id 2. The first script undoes and then reselects under
// undo on. Only entry 2 is taken back, one entry is left on each side, and the reselect adds no
// entry and does not clear the redo. A second undo then takes back entry 1, giving {2, 1}.
TEST_F(PluginScriptTexts, UndoActionTakesBackTheTopEntryOnlyAndReselectMakesNoEntry) {
  std::vector<int> undone;
  for (int id : {1, 2}) {
    theHold.Begin();
    theHold.Put(new CountingRestore(undone, id));
    theHold.Accept(L"edit");
  }
  ASSERT_TRUE(
      ExecuteMAXScriptScript(L"actionMan.executeAction 0 \"40015\";undo on select selection", 2, FALSE, nullptr, TRUE));
  EXPECT_EQ(undone, std::vector<int>{2});
  EXPECT_EQ(theHold.NumUndoEntries(), 1);
  EXPECT_EQ(theHold.NumRedoEntries(), 1);
  EXPECT_EQ(theHold.IsSuspended(), FALSE);

  ASSERT_TRUE(ExecuteMAXScriptScript(L"actionMan.executeAction 0 \"40015\"", 2, FALSE, nullptr, TRUE));
  EXPECT_EQ(undone, (std::vector<int>{2, 1}));
}

TEST_F(PluginScriptTexts, UndoOffSuspendsUndoOnlyWhileItsExpressionRuns) {
  std::vector<int> undone;
  // The builtin checks the hold from inside the call. Begin already finds undo suspended while the
  // undo off expression runs.
  host::RegisterScriptFunction(L"vtTestEdit", [&](host::ScriptCall&) {
    theHold.Begin();
    EXPECT_EQ(theHold.IsSuspended(), TRUE);
    theHold.Put(new CountingRestore(undone, 7));  // dropped: undo is off
    theHold.Accept(L"edit");
    return host::ScriptValue::Ok();
  });
  EXPECT_TRUE(ExecuteMAXScriptScript(L"undo off select selection", 2, FALSE, nullptr, TRUE));
  EXPECT_TRUE(ExecuteMAXScriptScript(L"undo off vtTestEdit()", 2, FALSE, nullptr, TRUE));
  // The builtin captures undone by reference, so it is removed while undone is still in scope.
  host::UnregisterScriptBuiltin(L"vtTestEdit");
  EXPECT_EQ(theHold.IsSuspended(), FALSE);
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
}

// The option starts on. The first text saves it in the script global VTLRD and turns it off
// without persisting it. The second text sets it back from VTLRD, which holds true.
TEST_F(PluginScriptTexts, LayerManagerOptionIsSavedClearedAndRestoredAroundAMerge) {
  ASSERT_TRUE(host::GetDuplicateLayerWithoutSameHierarchyOnMerge());
  auto save = Exec(
      L"VTLRD=LayerManager.GetDuplicateLayerWithoutSameHierarchyOnMerge();"
      L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge false persist:false");
  ASSERT_TRUE(save.ok) << save.error.ToUTF8();
  EXPECT_FALSE(host::GetDuplicateLayerWithoutSameHierarchyOnMerge());
  EXPECT_TRUE(host::GetScriptGlobal(L"VTLRD").AsBool());

  auto restore = Exec(L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge VTLRD persist:false");
  ASSERT_TRUE(restore.ok) << restore.error.ToUTF8();
  EXPECT_TRUE(host::GetDuplicateLayerWithoutSameHierarchyOnMerge());
}

// Each call counts once, so two calls in one text give a count of 2.
TEST_F(PluginScriptTexts, ParticleViewResetRunsOnceForEachCall) {
  ASSERT_TRUE(Exec(L"particleFlow.resetParticleView();particleFlow.resetParticleView();").ok);
  EXPECT_EQ(host::ParticleViewResetCount(), 2);
}

// The first text runs with quiet errors on and logging off, and it succeeds with no error stored.
// The second is given the Dynamic source, which the log holds as 3, and it calls an undefined
// function, so it fails with an error stored.
TEST_F(PluginScriptTexts, EveryTextIsRecordedWithItsFlagsAndOutcome) {
  host::ClearScriptLog();
  FPValue result;
  ExecuteMAXScriptScript(L"1", 2, TRUE, &result, FALSE);
  ExecuteMAXScriptScript(L"nope()", MAXScript::ScriptSource::Dynamic, FALSE, nullptr, TRUE);
  const auto& log = host::ExecutedScripts();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].text, WStr(L"1"));
  EXPECT_EQ(log[0].source, 2);
  EXPECT_TRUE(log[0].quietErrors);
  EXPECT_FALSE(log[0].logQuietErrors);
  EXPECT_TRUE(log[0].succeeded);
  EXPECT_TRUE(log[0].error.isNull());
  EXPECT_EQ(log[1].source, 3);
  EXPECT_FALSE(log[1].succeeded);
  EXPECT_FALSE(log[1].error.isNull());
}

// A value escaped the way a string literal must be (\ and ") goes into the
// INI file verbatim, whatever it holds, and runs nothing.
TEST_F(PluginScriptTexts, EscapedFolderNameIsStoredVerbatimAndRunsNoScript) {
  // The folder holds quotes, a semicolon, script text and backslashes. The loop puts a backslash
  // before each backslash and quote, then wraps the whole in quotes, so the folder becomes a
  // single string literal. For example, the characters a" become a\".
  const WStr folder = L"/home/u/a\"; print \"pwned\"; \"\\x\\";
  std::wstring literal = L"\"";
  for (wchar_t c : folder.str()) {
    if (c == L'\\' || c == L'"') literal += L'\\';
    literal += c;
  }
  literal += L'"';
  auto o = Exec(WStr(L"SetINISetting (getMAXIniFile()) \"Vantorel\" \"LastFileDir\" ") + WStr(literal) + L";");
  ASSERT_TRUE(o.ok) << o.error.ToUTF8();
  // Read straight from the INI file, the stored value equals the raw folder. The listener never
  // shows the word the embedded print would have written.
  EXPECT_EQ(IniValue(L"LastFileDir"), folder);
  EXPECT_FALSE(ListenerHas(L"pwned"));
}

}  // namespace
