// The user changes a property of referenced content, a post-save callback
// changes the same property again outside the undo history, and the user
// then undoes their change. Whatever the host's undo leaves in the scene
// (the callback's value where the host puts a reference slot back only
// while it still holds what the change left there, the file's value where
// it puts the whole state back) is what a reload, and a save, an open and a
// reload, give. So does what a redo after that undo leaves (the user's
// value where the host puts back the whole state the change left; where it
// puts a slot forward only while the slot still holds what was there before
// the change, the callback's unless it put that back). Without the callback
// the undo leaves the file's value.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "NotifyCodes.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

struct ChangeCase {
  const char* label;
  const wchar_t* master;    // makes the master's node "B"
  const wchar_t* property;  // the property, as an assignment's target
  const wchar_t* mine;      // the user's value
  const wchar_t* callback;  // the post-save callback's value
  const wchar_t* read;      // reads the property's value as shown
  const wchar_t* file;      // what read answers in the master
  const wchar_t* undone;    // what read answers after the undo with the callback
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.label; }

constexpr const wchar_t* kMaterialName = L"if $B.material == undefined then \"none\" else $B.material.name";
constexpr const wchar_t* kSubMaterialName = L"$B.material.materialList[1].name";

const ChangeCase kCases[] = {
    {"NodeMaterial", L"box name:\"B\" material:(standardMaterial name:\"M1\")", L"$B.material",
     L"(standardMaterial name:\"M2\")", L"(standardMaterial name:\"M3\")", kMaterialName, L"M1", L"M3"},
    {"NodeMaterialToNone", L"box name:\"B\" material:(standardMaterial name:\"M1\")", L"$B.material",
     L"(standardMaterial name:\"M2\")", L"undefined", kMaterialName, L"M1", L"none"},
    {"NodeMaterialBackToFiles", L"box name:\"B\" material:(standardMaterial name:\"M1\")", L"$B.material",
     L"(standardMaterial name:\"M2\")", L"filesMaterial", kMaterialName, L"M1", L"M1"},
    {"NodeMaterialFromNone", L"box name:\"B\"", L"$B.material", L"(standardMaterial name:\"M2\")",
     L"(standardMaterial name:\"M3\")", kMaterialName, L"none", L"M3"},
    {"SubMaterial", L"box name:\"B\" material:(multiMaterial numsubs:2)", L"$B.material.materialList[1]",
     L"(standardMaterial name:\"M2\")", L"(standardMaterial name:\"M3\")", kSubMaterialName, L"Material #1", L"M3"},
    {"TextItalic", L"text name:\"B\" text:\"Sign\"", L"$B.italic", L"true", L"false", L"($B.italic as string)",
     L"false", L"false"},
    {"TextAlignment", L"text name:\"B\" text:\"Sign\"", L"$B.alignment", L"2", L"3", L"($B.alignment as string)", L"1",
     L"1"},
    {"WireColor", L"box name:\"B\" wirecolor:(color 10 20 30)", L"$B.wirecolor", L"(color 40 50 60)",
     L"(color 70 80 90)", L"($B.wirecolor as string)", L"(color 10 20 30)", L"(color 10 20 30)"},
    {"Hidden", L"box name:\"B\"", L"$B.isHidden", L"true", L"false", L"($B.isHidden as string)", L"false", L"false"},
    {"RenderInt", L"box name:\"B\"", L"$B.gbufferChannel", L"3", L"5", L"($B.gbufferChannel as string)", L"0", L"0"},
};

class PostSaveChangeUnderUndoneEditTest : public enginetest::SceneScriptFixture,
                                          public ::testing::WithParamInterface<ChangeCase> {
 protected:
  void SetUp() override {
    SceneScriptFixture::SetUp();
    const WStr master = SaveScene("master.max", WStr(GetParam().master));
    Run(L"ref = Vantorel.GetVantorel (Vantorel.AddVantorel " + Quoted(master) + L"; 1)");
    // The material the file gives, for a callback that puts it back.
    Run(L"filesMaterial = $B.material");
  }
  static WStr Set(const wchar_t* value) { return WStr(GetParam().property) + L" = " + value; }
  static std::string Value() { return Run(WStr(GetParam().read)).GetText().ToUTF8(); }
  static std::string Text(const wchar_t* text) { return WStr(text).ToUTF8(); }
  // The user's undoable change, then a save.
  void ChangeAndSave() {
    Run(L"undo \"edit\" on (" + Set(GetParam().mine) + L")\nsaveMaxFile " + Quoted(FilePath("saved.max")));
  }
  static void Undo() { Run(L"actionMan.executeAction 0 \"40015\""); }
  // The value shown now is the one a reload, and a save, an open and a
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

TEST_P(PostSaveChangeUnderUndoneEditTest, ReloadKeepsWhatTheUndoLeaves) {
  const ChangeCase& c = GetParam();
  {
    const enginetest::UserCallback callback(NOTIFY_FILE_POST_SAVE, Set(c.callback));
    ChangeAndSave();
    ASSERT_TRUE(callback.Ran());
  }
  Undo();
  ASSERT_EQ(Value(), Text(c.undone));
  ExpectKept(Text(c.undone));
}

TEST_P(PostSaveChangeUnderUndoneEditTest, RedoAfterTheUndoIsWhatAReloadGives) {
  const ChangeCase& c = GetParam();
  {
    const enginetest::UserCallback callback(NOTIFY_FILE_POST_SAVE, Set(c.callback));
    ChangeAndSave();
    ASSERT_TRUE(callback.Ran());
  }
  Undo();
  Run(L"actionMan.executeAction 0 \"40016\"");
  ExpectKept(Value());
}

TEST_P(PostSaveChangeUnderUndoneEditTest, WithoutCallbackUndoLeavesTheFilesValue) {
  ChangeAndSave();
  Undo();
  ASSERT_EQ(Value(), Text(GetParam().file));
  ExpectKept(Text(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Properties, PostSaveChangeUnderUndoneEditTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
