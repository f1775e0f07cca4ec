// A node property the user sets on referenced content, takes back with
// undo and sets again: the reload shows what the user left, never an
// undone value, and the same edit made again is the user's again.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct PropertyCase {
  const char* label;
  const wchar_t* property;  // a node property of the script
  const wchar_t* file;      // its value in the master
  const wchar_t* mine;      // the user's value
};

void PrintTo(const PropertyCase& c, std::ostream* out) { *out << c.label; }

class UndoneNodePropertyReloadTest : public enginetest::SceneScriptFixture,
                                     public ::testing::WithParamInterface<PropertyCase> {
 protected:
  void SetUp() override {
    SceneScriptFixture::SetUp();
    const WStr master = SaveScene("master.max", L"box name:\"Crate\"\n");
    Run(L"ref = Vantorel.GetVantorel (Vantorel.AddVantorel " + Quoted(master) + L"; 1)");
  }
  static WStr Set(const wchar_t* value) {
    return WStr(L"undo \"edit\" on ($Crate.") + GetParam().property + L" = " + value + L")\n";
  }
  static WStr Undo() { return WStr(L"actionMan.executeAction 0 \"40015\"\n"); }
  static std::string Value() {
    return Run(WStr(L"($Crate.") + GetParam().property + L") as string").GetText().ToUTF8();
  }
  // The value after a reload, and after a save, an open and a reload.
  void ExpectKept(const wchar_t* value) {
    const std::string expected = Run(WStr(L"(") + value + L") as string").GetText().ToUTF8();
    ASSERT_EQ(Value(), expected);
    Run(L"ref.Reload()");
    EXPECT_EQ(Value(), expected) << "after a reload";
    const WStr scene = FilePath("scene.max");
    Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
        L"\n(Vantorel.GetVantorel 1).Reload()");
    EXPECT_EQ(Value(), expected) << "after an open";
  }
};

TEST_P(UndoneNodePropertyReloadTest, EditMadeAgainAfterItsUndoIsKept) {
  const PropertyCase& c = GetParam();
  Run(Set(c.mine) + Undo() + Set(c.mine));
  ExpectKept(c.mine);
}

TEST_P(UndoneNodePropertyReloadTest, UndoneLaterEditDoesNotComeBack) {
  const PropertyCase& c = GetParam();
  Run(Set(c.mine) + Set(c.file) + Undo());
  ExpectKept(c.mine);
}

INSTANTIATE_TEST_SUITE_P(Properties, UndoneNodePropertyReloadTest,
                         ::testing::Values(PropertyCase{"Hidden", L"isHidden", L"false", L"true"},
                                           PropertyCase{"Frozen", L"isFrozen", L"false", L"true"},
                                           PropertyCase{"RenderSwitch", L"castShadows", L"true", L"false"},
                                           PropertyCase{"RenderInt", L"gbufferChannel", L"0", L"3"},
                                           PropertyCase{"RenderFloat", L"visibility", L"1.0", L"0.5"}),
                         [](const ::testing::TestParamInfo<PropertyCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
