// The projector helper from scripts: its parameters of every kind (a map
// the helper keeps in a slot of its own, a string, two- and four-component
// points, a matrix, a table of channels) read, set, saved and opened; a
// table's items set one by one; replaceInstances swapping the map through
// the helper's slot without a word from the block.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "Interface.h"
#include "MessageListener.h"
#include "Object.h"
#include "ParamBlock2.h"
#include "ProjectorHelper.h"
#include "ScriptFixture.h"

namespace {

using scripttest::Exec;

class ProjectorScript : public ScriptFixture {
 protected:
  static ProjectorHelper* Projector(const MCHAR* name) {
    INode* node = GetCOREInterface()->GetINodeByName(name);
    return node ? dynamic_cast<ProjectorHelper*>(node->GetObjectRef()) : nullptr;
  }
  static WStr FilePath(const char* name) { return WStr::FromUTF8(host::TestTempFolder() + "/" + name); }
};

struct ProjectorValueCase {
  const wchar_t* assign;  // run on a new projector $P
  const wchar_t* read;
  const wchar_t* shown;
};

class ProjectorValues : public ProjectorScript, public ::testing::WithParamInterface<ProjectorValueCase> {};

TEST_P(ProjectorValues, ParameterReadsWhatWasSet) {
  Run(L"projector name:\"P\"");
  Run(GetParam().assign);
  EXPECT_EQ(Show(GetParam().read), WStr(GetParam().shown)) << WStr(GetParam().assign).ToUTF8();
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, ProjectorValues,
    ::testing::Values(
        // The defaults.
        ProjectorValueCase{L"", L"$P.label", L""}, ProjectorValueCase{L"", L"$P.tiling", L"[1,1]"},
        ProjectorValueCase{L"", L"$P.clipPlane", L"[0,0,1,0]"},
        ProjectorValueCase{L"", L"$P.projection", L"(matrix3 [1,0,0] [0,1,0] [0,0,1] [0,0,0])"},
        ProjectorValueCase{L"", L"$P.channels", L"#(1)"}, ProjectorValueCase{L"", L"$P.map", L"undefined"},
        // Set from scripts.
        ProjectorValueCase{L"$P.label = \"Logo\"", L"$P.label", L"Logo"},
        ProjectorValueCase{L"$P.tiling = [2,0.5]", L"$P.tiling", L"[2,0.5]"},
        ProjectorValueCase{L"$P.tiling = point2 3 4", L"$P.tiling.y", L"4.0"},
        ProjectorValueCase{L"$P.clipPlane = [0,1,0,-2]", L"$P.clipPlane", L"[0,1,0,-2]"},
        ProjectorValueCase{L"$P.clipPlane = point4 1 2 3 4", L"$P.clipPlane.w", L"4.0"},
        ProjectorValueCase{L"$P.projection = matrix3 [0,1,0] [-1,0,0] [0,0,1] [1,2,3]", L"$P.projection",
                           L"(matrix3 [0,1,0] [-1,0,0] [0,0,1] [1,2,3])"},
        ProjectorValueCase{L"$P.projection = matrix3 0", L"$P.projection.row1", L"[0,0,0]"},
        ProjectorValueCase{L"$P.channels = #(2, 3, 5)", L"$P.channels", L"#(2, 3, 5)"},
        ProjectorValueCase{L"$P.channels = #()", L"$P.channels.count", L"0"},
        ProjectorValueCase{L"$P.channels = #(2, 3)\n$P.channels[2] = 7", L"$P.channels", L"#(2, 7)"},
        ProjectorValueCase{L"$P.channels[1] += 4", L"$P.channels", L"#(5)"},
        ProjectorValueCase{L"$P.baseObject.channels[1] = 3", L"$P.channels", L"#(3)"},
        ProjectorValueCase{L"$P.map = checker name:\"Tiles\"", L"$P.map.name", L"Tiles"},
        ProjectorValueCase{L"$P.map = checker()\n$P.map = undefined", L"$P.map", L"undefined"},
        // Given at construction.
        ProjectorValueCase{L"projector name:\"Q\" label:\"Q\" tiling:[5,6] channels:#(4,4)",
                           L"#($Q.label, $Q.tiling, $Q.channels)", L"#(\"Q\", [5,6], #(4, 4))"}),
    testsupport::CaseNamesBy([](const ProjectorValueCase& c) { return testsupport::CaseName(c.assign, c.read); }));

struct ProjectorErrorCase {
  const wchar_t* text;  // run on a new projector $P
  const wchar_t* message;
};

class ProjectorErrors : public ProjectorScript, public ::testing::WithParamInterface<ProjectorErrorCase> {};

// A value of the wrong kind or an item outside the table is a script error
// that changes nothing.
TEST_P(ProjectorErrors, AreScriptErrorsThatChangeNothing) {
  Run(L"projector name:\"P\"\nm = checker name:\"Kept\"\n$P.map = m");
  const WStr before = Show(L"#($P.label, $P.tiling, $P.clipPlane, $P.projection, $P.channels, $P.map.name)");
  auto o = Exec(GetParam().text);
  EXPECT_FALSE(o.ok) << WStr(GetParam().text).ToUTF8();
  EXPECT_NE(o.error.str().find(GetParam().message), std::wstring::npos) << o.error.ToUTF8();
  EXPECT_EQ(Show(L"#($P.label, $P.tiling, $P.clipPlane, $P.projection, $P.channels, $P.map.name)"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ProjectorErrors,
    ::testing::Values(ProjectorErrorCase{L"$P.tiling = [1,2,3]", L"to type: Point2"},
                      ProjectorErrorCase{L"$P.clipPlane = [1,2]", L"to type: Point4"},
                      ProjectorErrorCase{L"$P.projection = [1,2,3]", L"to type: Matrix3"},
                      ProjectorErrorCase{L"$P.label = 5", L"to type: String"},
                      ProjectorErrorCase{L"$P.channels[2] = 1", L"Array index out of bounds: 2"},
                      ProjectorErrorCase{L"$P.channels[0] = 1", L"Array index out of bounds: 0"},
                      ProjectorErrorCase{L"$P.channels[\"a\"] = 1", L"to type: Integer"},
                      ProjectorErrorCase{L"$P.channels[1] = 1.5", L"to type: Integer"},
                      ProjectorErrorCase{L"$P.tiling[1] = 1", L"array elements cannot be assigned"},
                      ProjectorErrorCase{L"$P.map = box()", L"to type: TextureMap"},
                      ProjectorErrorCase{L"replaceInstances m (standardMaterial())", L"of one superclass"},
                      ProjectorErrorCase{L"replaceInstances $P (dummy())", L"does not replace nodes"},
                      ProjectorErrorCase{L"replaceInstances m 1", L"to type: MAXObject"},
                      ProjectorErrorCase{L"matrix3 2", L"to type: Matrix3"},
                      ProjectorErrorCase{L"matrix3 [1,0,0] [0,1,0] [0,0,1]", L"Argument count error"}),
    testsupport::CaseNamesBy([](const ProjectorErrorCase& c) { return testsupport::CaseName(c.text); }));

// Set through the block, the map lands in the helper's own slot and the
// block tells its dependents; swapped through the helper's slot
// (replaceInstances), the block reads the new map but tells nothing.
TEST_F(ProjectorScript, TheMapLivesInTheHelpersSlot) {
  Run(L"projector name:\"P\"\nm1 = checker name:\"One\"\nm2 = checker name:\"Two\"");
  ProjectorHelper* helper = Projector(L"P");
  ASSERT_NE(helper, nullptr);
  IParamBlock2* block = helper->GetParamBlock(0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->GetParamDef(projector_map).flags & P_OWNERS_REF, P_OWNERS_REF);
  EXPECT_EQ(block->GetOwner(), helper);
  objtest::MessageListener listener;
  listener.Watch(block);

  Run(L"$P.map = m1");
  ReferenceTarget* one = helper->GetReference(PROJECTOR_MAP_REF);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(block->GetReferenceTarget(projector_map), one);
  // The block owns no slot for it.
  for (int i = 0; i < block->NumRefs(); ++i) EXPECT_NE(block->GetReference(i), one);
  EXPECT_GE(listener.Count(REFMSG_CHANGE), 1);

  listener.Clear();
  Run(L"replaceInstances m1 m2");
  ReferenceTarget* two = helper->GetReference(PROJECTOR_MAP_REF);
  ASSERT_NE(two, nullptr);
  EXPECT_NE(two, one);
  EXPECT_EQ(block->GetReferenceTarget(projector_map), two);
  EXPECT_EQ(Show(L"$P.map.name"), WStr(L"Two"));
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 0);

  // Undone, the helper holds the first map again.
  Run(L"undo on (replaceInstances m2 (checker name:\"Three\"))");
  EXPECT_EQ(Show(L"$P.map.name"), WStr(L"Three"));
  Run(L"actionMan.executeAction 0 \"40015\"");
  EXPECT_EQ(Show(L"$P.map.name"), WStr(L"Two"));
}

// A copy of the helper has its own copy of the map, in its own slot, and
// the block of the copy reads it.
TEST_F(ProjectorScript, CopyKeepsTheMap) {
  Run(L"projector name:\"P\" label:\"Logo\" map:(checker name:\"Tiles\")\nc = copy $P\nc.name = \"Q\"");
  EXPECT_EQ(Show(L"$Q.map.name"), WStr(L"Tiles"));
  EXPECT_EQ(Show(L"$Q.label").ToUTF8(), "Logo");
  ProjectorHelper* original = Projector(L"P");
  ProjectorHelper* copy = Projector(L"Q");
  ASSERT_NE(original, nullptr);
  ASSERT_NE(copy, nullptr);
  ReferenceTarget* map = copy->GetReference(PROJECTOR_MAP_REF);
  ASSERT_NE(map, nullptr);
  EXPECT_NE(map, original->GetReference(PROJECTOR_MAP_REF));
  EXPECT_EQ(copy->GetParamBlock(0)->GetReferenceTarget(projector_map), map);
  // The original's map changed later leaves the copy's.
  Run(L"$P.map.name = \"Other\"");
  EXPECT_EQ(Show(L"$Q.map.name"), WStr(L"Tiles"));
}

// Every parameter, the table's items and the map come back from the file.
TEST_F(ProjectorScript, SaveAndOpenKeepEveryParameter) {
  const WStr file = FilePath("projector.max");
  const WStr all = L"#($P.label, $P.tiling, $P.clipPlane, $P.projection, $P.channels, $P.map.name)";
  Run(L"projector name:\"P\" label:\"Logo\" tiling:[2,3] clipPlane:[0,1,0,4] "
      L"projection:(matrix3 [0,1,0] [-1,0,0] [0,0,1] [7,8,9]) channels:#(1, 2, 3) map:(checker name:\"Tiles\")\n"
      L"$P.channels[3] = 6");
  const WStr saved = Show(all);
  EXPECT_EQ(saved, WStr(L"#(\"Logo\", [2,3], [0,1,0,4], (matrix3 [0,1,0] [-1,0,0] [0,0,1] [7,8,9]), #(1, 2, 6), "
                        L"\"Tiles\")"));
  Run(L"saveMaxFile @\"" + file + L"\"\nresetMaxFile #noPrompt\nloadMaxFile @\"" + file + L"\"");
  EXPECT_EQ(Show(all), saved);
  ProjectorHelper* helper = Projector(L"P");
  ASSERT_NE(helper, nullptr);
  // The loaded block knows its owner again: the map is the helper's.
  EXPECT_EQ(helper->GetParamBlock(0)->GetReferenceTarget(projector_map), helper->GetReference(PROJECTOR_MAP_REF));
}

}  // namespace
