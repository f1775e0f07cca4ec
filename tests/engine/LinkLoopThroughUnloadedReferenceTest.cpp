// A user's link that the scene allows while a reference is unloaded can
// close a loop through the records: the node the user links below names,
// in its record, a parent of the unloaded reference, and that parent's
// record names the node just linked. Before, the records referred to
// themselves, every save failed ("reference cycle") and the next reload
// undid the user's newest link. The node waiting at the root for the
// unloaded parent now stays where it stands; the link's undo gives the
// records back as they were.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace linkloopthroughunloaded {

struct LoopCase {
  const char* name;
  const MCHAR* after;  // what the user does after the closing link
  const MCHAR* links;  // the links once the unloaded reference is back
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

const LoopCase kCases[] = {
    {"LinkKept", L"", L"Crate<Shelf> Shelf<root> Post<Crate>"},
    {"LinkUndone", L"actionMan.executeAction 0 \"40015\"", L"Crate<Base> Shelf<Post> Post<Crate>"},
    {"LinkUndoneAndRedone", L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"",
     L"Crate<Shelf> Shelf<root> Post<Crate>"},
};

class LinkLoopThroughUnloadedReferenceTest : public enginetest::SceneScriptFixture,
                                             public ::testing::WithParamInterface<LoopCase> {
 protected:
  static std::wstring Links() {
    return Run(L"fn pn n = (if n == undefined then \"gone\" else if n.parent == undefined then \"root\" else "
               L"n.parent.name)\n"
               L"\"Crate<\" + (pn $Crate) + \"> Shelf<\" + (pn $Shelf) + \"> Post<\" + (pn $Post) + \">\"")
        .GetText()
        .str();
  }
};

TEST_P(LinkLoopThroughUnloadedReferenceTest, TheScenesLinksSaveAndSurviveReloads) {
  const WStr first = SaveScene(
      "first.max", L"b = box name:\"Base\"\nbox name:\"Crate\" pos:[10,0,0] parent:b\nbox name:\"Shelf\" pos:[0,20,0]");
  const WStr second = SaveScene("second.max", L"box name:\"Post\" pos:[0,0,30]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nrefA = Vantorel.AddVantorel " + Quoted(first) +
      L"\nrefB = Vantorel.AddVantorel " + Quoted(second));
  Run(L"undo \"link\" on ($Shelf.parent = $Post)\nundo \"link\" on ($Post.parent = $Crate)\nrefB.Unload()\n"
      L"undo \"link\" on ($Crate.parent = $Shelf)");
  Run(GetParam().after);
  EXPECT_TRUE(Run(L"saveMaxFile scene").i);
  Run(L"refB.Reload()\nrefA.Reload()");
  const std::wstring shown = Links();
  EXPECT_EQ(shown, std::wstring(GetParam().links));
  Run(L"refA.Reload()\nrefB.Reload()");
  EXPECT_EQ(Links(), shown);
  EXPECT_TRUE(Run(L"saveMaxFile scene").i);
  Run(L"resetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Links(), shown);
  Run(L"for h in Vantorel.GetAllVantorel() do h.Reload()");
  EXPECT_EQ(Links(), shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkLoopThroughUnloadedReferenceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

}  // namespace linkloopthroughunloaded
