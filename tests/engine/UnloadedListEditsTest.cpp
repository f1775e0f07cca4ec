// A light of the user's scene excludes two referenced boxes; the reference
// is unloaded, which leaves both boxes in the list as shells. What the user
// does to the lists while the content is out is what the lists hold after
// the reference is loaded again (by a reload, or by opening the scene saved
// in between): a box taken out of a list stays out, a box put into another
// list is there as the fresh box.
#include <gtest/gtest.h>

#include <string>

#include "ExclList.h"
#include "LightObject.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct UnloadedEditCase {
  const char* name;
  const wchar_t* edit;  // run while the reference is unloaded
  bool saveAndOpen;     // the scene is saved and opened before the reload
  const char* lit;      // $Lit's exclusion list afterwards (see Listed)
  const char* other;    // $Other's include list afterwards
};

void PrintTo(const UnloadedEditCase& c, std::ostream* os) { *os << c.name; }

class UnloadedListEditsTest : public enginetest::SceneScriptFixture,
                              public ::testing::WithParamInterface<UnloadedEditCase> {
 protected:
  void ReferenceAndUnload() {
    const WStr master = FilePath("boxes.max");
    Run(L"box name:\"A\" pos:[0,0,0]\nbox name:\"B\" pos:[20,0,0]\nsaveMaxFile " + Quoted(master) +
        L"\nresetMaxFile #noPrompt\n");
    Run(WStr(L"h = (Vantorel.AddVantorel ") + Quoted(master) + L").baseObject.VantorelHelper");
    Run(L"lit = omniLight name:\"Lit\"\nlit.excludeList = #($A, $B)\nother = omniLight name:\"Other\"");
    Run(L"h.Unload()");
    // Nothing but the light needs the boxes: they are out but for the shells.
    ASSERT_FALSE(HelperOf(L"boxes")->IsLoaded());
    ASSERT_EQ(Listed(L"Lit", false), "A,B");
  }
  // The light's list as "name,name" in list order (the list's mode must be
  // the one given), each entry checked to be the scene's node of its name
  // (a shell left behind would not be); "<...>" names what is wrong.
  static std::string Listed(const MCHAR* lightName, bool include) {
    INode* node = Node(lightName);
    auto* light = node ? dynamic_cast<LightObject*>(node->GetObjectRef()->FindBaseObject()) : nullptr;
    ExclList* list = light ? light->GetExclList() : nullptr;
    if (!list) return "<no list>";
    if (list->Count() > 0 && (list->TestFlag(NT_INCLUDE) != FALSE) != include) return "<other mode>";
    std::string text;
    for (int i = 0; i < list->Count(); ++i) {
      INode* listed = (*list)[i];
      if (!listed) return "<empty entry>";
      if (Node(listed->GetName()) != listed) return "<not the scene's " + WStr(listed->GetName()).ToUTF8() + ">";
      text += (text.empty() ? "" : ",") + WStr(listed->GetName()).ToUTF8();
    }
    return text;
  }
};

TEST_P(UnloadedListEditsTest, TheListsHoldWhatTheUserLeftInThem) {
  const UnloadedEditCase& c = GetParam();
  ReferenceAndUnload();
  Run(c.edit);
  if (c.saveAndOpen) {
    const WStr scene = FilePath("scene.max");
    Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
        L"\nh = $boxes.baseObject.VantorelHelper\n");
  }
  Run(L"h.Reload()");
  ASSERT_EQ(Count(L"A"), 1);
  ASSERT_EQ(Count(L"B"), 1);
  EXPECT_EQ(Listed(L"Lit", false), c.lit);
  EXPECT_EQ(Listed(L"Other", true), c.other);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, UnloadedListEditsTest,
    ::testing::Values(UnloadedEditCase{"Untouched", L"", false, "A,B", ""},
                      UnloadedEditCase{"OneTakenOut", L"$Lit.excludeList = #($B)", false, "B", ""},
                      UnloadedEditCase{"ListEmptied", L"$Lit.excludeList = #()", false, "", ""},
                      UnloadedEditCase{"PutIntoAnotherList", L"$Other.includeList = #($A)", false, "A,B", "A"},
                      UnloadedEditCase{"MovedToAnotherList", L"$Lit.excludeList = #($B)\n$Other.includeList = #($A)",
                                       false, "B", "A"},
                      UnloadedEditCase{"TakenOutThenSavedAndOpened", L"$Lit.excludeList = #($B)", true, "B", ""}),
    [](const ::testing::TestParamInfo<UnloadedEditCase>& info) { return std::string(info.param.name); });

}  // namespace
