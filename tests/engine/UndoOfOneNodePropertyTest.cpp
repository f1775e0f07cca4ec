// The user changes one property of a referenced node under undo; another
// property of the same node is changed outside the undo history (by a
// post-save callback, or by a script with undo off); the user then undoes
// their change. The undo takes back only the user's property: the other
// keeps its new value, and the scene after the undo is what a reload, and
// a save, an open and a reload, give.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "NotifyCodes.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

enum class ChangeOutsideUndo { kPostSaveCallback, kUndoOffScript };

struct UndonePropertyPair {
  const char* label;
  const wchar_t* master;  // makes the master's node "B"
  const wchar_t* mine;    // the user's change, made under undo
  const wchar_t* other;   // the change made outside the undo history
  ChangeOutsideUndo how;
  const wchar_t* read;    // reads both properties as shown
  const wchar_t* undone;  // what read answers after the undo
};

void PrintTo(const UndonePropertyPair& c, std::ostream* out) { *out << c.label; }

constexpr const wchar_t* kReadHiddenAndWire = L"($B.isHidden as string) + \" \" + ($B.wirecolor as string)";
constexpr const wchar_t* kReadFrozenAndWire = L"($B.isFrozen as string) + \" \" + ($B.wirecolor as string)";
constexpr const wchar_t* kReadHiddenAndRenderable = L"($B.isHidden as string) + \" \" + ($B.renderable as string)";
constexpr const wchar_t* kMasterColoredBox = L"box name:\"B\" wirecolor:(color 10 20 30)";

const UndonePropertyPair kUndonePropertyPairs[] = {
    {"HideThenWireColorBySaveCallback", kMasterColoredBox, L"$B.isHidden = true", L"$B.wirecolor = (color 70 80 90)",
     ChangeOutsideUndo::kPostSaveCallback, kReadHiddenAndWire, L"false (color 70 80 90)"},
    {"HideThenRenderableBySaveCallback", kMasterColoredBox, L"$B.isHidden = true", L"$B.renderable = false",
     ChangeOutsideUndo::kPostSaveCallback, kReadHiddenAndRenderable, L"false false"},
    {"FreezeThenWireColorBySaveCallback", kMasterColoredBox, L"$B.isFrozen = true", L"$B.wirecolor = (color 70 80 90)",
     ChangeOutsideUndo::kPostSaveCallback, kReadFrozenAndWire, L"false (color 70 80 90)"},
    {"HideThenWireColorWithUndoOff", kMasterColoredBox, L"$B.isHidden = true", L"$B.wirecolor = (color 70 80 90)",
     ChangeOutsideUndo::kUndoOffScript, kReadHiddenAndWire, L"false (color 70 80 90)"},
};

class UndoOfOneNodePropertyTest : public enginetest::SceneScriptFixture,
                                  public ::testing::WithParamInterface<UndonePropertyPair> {
 protected:
  void SetUp() override {
    SceneScriptFixture::SetUp();
    const WStr master = SaveScene("master.max", WStr(GetParam().master));
    Run(L"ref = Vantorel.GetVantorel (Vantorel.AddVantorel " + Quoted(master) + L"; 1)");
  }
  static std::string Value() { return Run(WStr(GetParam().read)).GetText().ToUTF8(); }
  // The user's undoable change, the other change outside undo, and a save.
  void ChangeBoth() {
    const UndonePropertyPair& c = GetParam();
    const WStr mine = L"undo \"edit\" on (" + WStr(c.mine) + L")\n";
    const WStr save = L"saveMaxFile " + Quoted(FilePath("saved.max"));
    if (c.how == ChangeOutsideUndo::kUndoOffScript) {
      Run(mine + L"undo off (" + c.other + L")\n" + save);
      return;
    }
    const enginetest::UserCallback callback(NOTIFY_FILE_POST_SAVE, WStr(c.other));
    Run(mine + save);
    ASSERT_TRUE(callback.Ran());
  }
  // The scene shown now is what a reload, and a save, an open and a
  // reload, give.
  void ExpectKept(const std::string& shown) {
    Run(L"ref.Reload()");
    EXPECT_EQ(Value(), shown) << "after a reload";
    const WStr scene = FilePath("scene.max");
    Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
        L"\n(Vantorel.GetVantorel 1).Reload()");
    EXPECT_EQ(Value(), shown) << "after an open";
  }
};

TEST_P(UndoOfOneNodePropertyTest, UndoKeepsTheOtherPropertyAndAReloadAgrees) {
  ASSERT_NO_FATAL_FAILURE(ChangeBoth());
  Run(L"actionMan.executeAction 0 \"40015\"");
  ASSERT_EQ(Value(), WStr(GetParam().undone).ToUTF8());
  ExpectKept(WStr(GetParam().undone).ToUTF8());
}

TEST_P(UndoOfOneNodePropertyTest, RedoAfterTheUndoKeepsBothAndAReloadAgrees) {
  ASSERT_NO_FATAL_FAILURE(ChangeBoth());
  const std::string both = Value();
  Run(L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"");
  ASSERT_EQ(Value(), both);
  ExpectKept(both);
}

INSTANTIATE_TEST_SUITE_P(Pairs, UndoOfOneNodePropertyTest, ::testing::ValuesIn(kUndonePropertyPairs),
                         [](const ::testing::TestParamInfo<UndonePropertyPair>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
