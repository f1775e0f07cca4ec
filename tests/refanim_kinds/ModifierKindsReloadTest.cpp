// The user's work on the modifiers and editable objects of a referenced
// node, as a user makes it from scripts: reference a master, edit a
// modifier's parameter, its per-object data, an edit modifier's edits or
// the editable object's vertices, let the master change, reload (and save
// and open in between): the user's work is back, the master's other
// changes show. A save keeps a copy of the user's modifier for the file
// only when the reference's content is not written with the scene.
#include <gtest/gtest.h>

#include "Hold.h"
#include "DerivedObject.h"
#include "MaxScript.h"
#include "SceneFileFormat.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "model/RefNode.h"
#include "refanim_kinds/RefAnimMod.h"
#include "tests/model/ModelTestScene.h"

namespace {

class ModifierKindsReloadTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
    master_ = FilePath("master.max");
  }
  // The master: a box "Crate" of the given height carrying the modifier
  // that make builds (bound to m), saved alone as the master file; prep
  // runs on it before the save.
  void WriteMaster(float height, const WStr& make, const WStr& prep, bool first) {
    WStr h;
    h.printf(L"%g", height);
    WStr text = L"crate = box name:\"Crate\" height:" + h + L"\n";
    if (!make.isNull() && make.Length() > 0) text += L"m = " + make + L"\naddModifier crate m\n";
    text += prep + L"\n";
    if (first)
      text += L"saveMaxFile \"" + master_ + L"\"\nresetMaxFile #noPrompt\n";
    else
      text += L"saveNodes #(crate) \"" + master_ + L"\"\ndelete crate\n";
    Run(text);
  }
  void Reference() { Run(L"ref = Vantorel.AddVantorel \"" + master_ + L"\"\n"); }
  static float Float(const WStr& expr) { return static_cast<float>(Run(expr).f); }
  WStr master_;
};

struct ModifierCase {
  const char* name;
  const wchar_t* make;        // the master's modifier
  const wchar_t* masterPrep;  // the master's own value (each version)
  const wchar_t* userEdit;    // the user's edit of the referenced node
  const wchar_t* read;        // a float the edit changed
  float userValue;
  float fileValue;
};

void PrintTo(const ModifierCase& c, std::ostream* os) { *os << c.name; }

class UserModifierWork : public ModifierKindsReloadTest, public ::testing::WithParamInterface<ModifierCase> {};

const ModifierCase kCases[] = {
    {"BendAngle", L"bend angle:10", L"", L"$Crate.modifiers[1].angle = 45", L"$Crate.modifiers[1].angle", 45, 10},
    {"PolySelectLocalData", L"polySelect()", L"setModVertex crate m 2 [1,0,0]",
     L"setModVertex $Crate $Crate.modifiers[1] 2 [7,0,0]", L"(getModVertex $Crate $Crate.modifiers[1] 2).x", 7, 1},
    {"EditPolyEdits", L"editPoly()", L"setModVertex crate m 3 [0,2,0]",
     L"setModVertex $Crate $Crate.modifiers[1] 3 [0,9,0]", L"(getModVertex $Crate $Crate.modifiers[1] 3).y", 9, 2},
    // Renamed and edited: both come back (the user's name reads as 1000
    // more than the angle).
    {"BendRenamedAndEdited", L"bend angle:10", L"",
     L"$Crate.modifiers[1].name = \"MyBend\"\n$Crate.modifiers[1].angle = 45",
     L"m1 = $Crate.modifiers[1]\nm1.angle + (if m1.name == \"MyBend\" then 1000 else 0)", 1045, 10},
};

// Reload straight away, or save the scene, open it and then reload.
TEST_P(UserModifierWork, SurvivesReloadWithTheMastersChange) {
  const ModifierCase& c = GetParam();
  for (bool throughSave : {false, true}) {
    SCOPED_TRACE(throughSave ? "save, open, reload" : "reload");
    WriteMaster(10, c.make, c.masterPrep, true);
    Reference();
    ASSERT_FLOAT_EQ(Float(c.read), c.fileValue);
    Run(c.userEdit);
    ASSERT_FLOAT_EQ(Float(c.read), c.userValue);
    // The master's author makes the crate taller.
    WriteMaster(30, c.make, c.masterPrep, false);
    if (throughSave) {
      const WStr scene = FilePath("scene.max");
      Run(L"saveMaxFile \"" + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\n");
      Run(L"ref = $master");
    }
    EXPECT_EQ(Run(L"ref.Reload()").i, 1);
    EXPECT_FLOAT_EQ(Float(c.read), c.userValue);
    EXPECT_FLOAT_EQ(Float(L"$Crate.height"), 30.0f);
    Run(L"resetMaxFile #noPrompt");
  }
}

INSTANTIATE_TEST_SUITE_P(Modifiers, UserModifierWork, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ModifierCase>& info) { return info.param.name; });

TEST_F(ModifierKindsReloadTest, UntouchedModifierFollowsTheMaster) {
  WriteMaster(10, L"polySelect()", L"setModVertex crate m 1 [1,0,0]", true);
  Reference();
  WriteMaster(30, L"polySelect()", L"setModVertex crate m 1 [4,0,0]", false);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(Float(L"(getModVertex $Crate $Crate.modifiers[1] 1).x"), 4.0f);
  // And after that reload the user's next edit is still kept.
  Run(L"setModVertex $Crate $Crate.modifiers[1] 1 [6,0,0]");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(Float(L"(getModVertex $Crate $Crate.modifiers[1] 1).x"), 6.0f);
}

TEST_F(ModifierKindsReloadTest, UndoneEditIsNotKept) {
  WriteMaster(10, L"editPoly()", L"setModVertex crate m 1 [1,0,0]", true);
  Reference();
  theHold.Begin();
  Run(L"setModVertex $Crate $Crate.modifiers[1] 1 [8,0,0]");
  theHold.Accept(L"Edit");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(Float(L"(getModVertex $Crate $Crate.modifiers[1] 1).x"), 1.0f);
}

TEST_F(ModifierKindsReloadTest, RedoneEditIsKept) {
  WriteMaster(10, L"editPoly()", L"setModVertex crate m 1 [1,0,0]", true);
  Reference();
  theHold.Begin();
  Run(L"setModVertex $Crate $Crate.modifiers[1] 1 [8,0,0]");
  theHold.Accept(L"Edit");
  ASSERT_TRUE(theHold.Undo());
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(Float(L"(getModVertex $Crate $Crate.modifiers[1] 1).x"), 8.0f);
}

TEST_F(ModifierKindsReloadTest, EditedPolyVerticesSurviveReloadAndSave) {
  Run(L"p = editablePoly name:\"Hull\"\nsaveMaxFile \"" + master_ + L"\"\nresetMaxFile #noPrompt\n");
  Reference();
  Run(L"setPolyVert $Hull 2 [5,6,7]");
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile \"" + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\n");
  Run(L"ref = $master");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(Float(L"(getPolyVert $Hull 2).z"), 7.0f);
  EXPECT_FLOAT_EQ(Float(L"(getPolyVert $Hull 1).z"), 0.0f);
}

TEST_F(ModifierKindsReloadTest, ModifierTheUserAddedIsKept) {
  WriteMaster(10, L"", L"", true);
  Reference();
  Run(L"addModifier $Crate (polySelect name:\"Mine\")\nsetModVertex $Crate $Crate.modifiers[1] 1 [3,0,0]");
  WriteMaster(30, L"", L"", false);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"$Crate.modifiers[1].name").GetText(), WStr(L"Mine"));
  EXPECT_FLOAT_EQ(Float(L"$Crate.height"), 30.0f);
}

}  // namespace

namespace {

struct NestedCase {
  const char* name;
  const wchar_t* edit;   // on the modifier of the shared, nested stack (m)
  const wchar_t* check;  // true when the edit is back
};

void PrintTo(const NestedCase& c, std::ostream* os) { *os << c.name; }

class NestedStackEditTest : public ModifierKindsReloadTest, public ::testing::WithParamInterface<NestedCase> {};

// A referenced copy puts a stack of its own on top of the crate's shared
// stack; the user renames or switches a modifier of the shared stack.
TEST_P(NestedStackEditTest, EditOfTheSharedStackSurvivesReload) {
  const NestedCase& c = GetParam();
  const WStr text =
      L"crate = box name:\"Crate\" height:%d\naddModifier crate (bend name:\"Low\")\n"
      L"copy = reference crate\ncopy.name = \"Copy\"\naddModifier copy (polySelect name:\"Top\")\n"
      L"nodes = #(crate, copy)\n";
  WStr first, second;
  first.printf(text.data(), 10);
  second.printf(text.data(), 30);
  Run(first + L"saveMaxFile \"" + master_ + L"\"\nresetMaxFile #noPrompt\n");
  Reference();
  Run(WStr(L"m = $Crate.modifiers[1]\n") + c.edit);
  Run(second + L"saveNodes nodes \"" + master_ + L"\"\ndelete nodes\n");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_TRUE(Run(WStr(L"m = $Crate.modifiers[1]\n") + c.check).i);
  EXPECT_FLOAT_EQ(Float(L"$Crate.height"), 30.0f);
}

INSTANTIATE_TEST_SUITE_P(Nested, NestedStackEditTest,
                         ::testing::Values(NestedCase{"Rename", L"m.name = \"Mine\"", L"m.name == \"Mine\""},
                                           NestedCase{"Toggle", L"m.enabledInViews = false", L"not m.enabledInViews"}),
                         [](const ::testing::TestParamInfo<NestedCase>& info) { return info.param.name; });

}  // namespace

namespace {

// Saving a scene: a modified modifier record of a reference that is not
// kept in the file wraps its modifier for the file (the content is not
// written, the record carries what the user did to it); one of a persisted
// reference keeps nothing, since its modifier is written with its node.
struct KeepCase {
  const char* name;
  const wchar_t* make;
  const wchar_t* userEdit;
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class PreSaveKeepingTest : public ModifierKindsReloadTest, public ::testing::WithParamInterface<KeepCase> {
 protected:
  static int DerivedObjectsIn(const WStr& path) {
    host::ParsedSceneFile file = host::ParseSceneFile(path);
    int n = 0;
    for (const host::FileObject& object : file.objects) {
      const host::FileClass& c = file.classes[static_cast<size_t>(object.classIndex)];
      n += c.superClassID == GEN_DERIVOB_CLASS_ID && c.classID == DERIVOB_CLASS_ID ? 1 : 0;
    }
    return n;
  }
  // The record of the crate's modifier.
  static RefAnim* ModifierRecord() {
    RefNode* node = GetRefNodeFromAnim(GetCOREInterface()->GetINodeByName(L"Crate"));
    auto* mod = dynamic_cast<Animatable*>(Run(L"$Crate.modifiers[1]").r);
    if (!node || !mod) return nullptr;
    for (RefAnim* record : node->GetRefAnims())
      if (record && record->GetAnim() == mod) return record;
    return nullptr;
  }
  static bool KeepsSomething(RefAnim* record) {
    for (int i = 0; i < record->NumRefs(); ++i)
      if (dynamic_cast<IDerivedObject*>(record->GetReference(i))) return true;
    if (auto* mod = dynamic_cast<RefAnimMod*>(record)) return mod->GetContextCopy() != nullptr;
    return false;
  }
};

TEST_P(PreSaveKeepingTest, PersistedReferenceKeepsNoCopyTheOtherOneDoes) {
  const KeepCase& c = GetParam();
  for (bool persist : {false, true}) {
    SCOPED_TRACE(persist ? "persisted" : "not persisted");
    WriteMaster(10, c.make, L"", true);
    Reference();
    Run(c.userEdit);
    if (persist) Run(L"ref.PersistRef = true");
    RefAnim* record = ModifierRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->TestFlag(REFANIM_MODIFIED));
    const WStr scene = FilePath("scene.max");
    Run(L"saveMaxFile \"" + scene + L"\"");
    // The persisted file holds the crate's own stack and nothing else; the
    // other one holds no crate, only the record's wrapper.
    EXPECT_EQ(DerivedObjectsIn(scene), 1);
    Run(L"resetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\n");
    if (persist) {
      // Opened without a reload (the master has not changed): the record
      // comes back from the file holding no copy.
      record = ModifierRecord();
      ASSERT_NE(record, nullptr);
      EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
      EXPECT_FALSE(KeepsSomething(record));
      EXPECT_FLOAT_EQ(Float(L"(getModVertex $Crate $Crate.modifiers[1] 2).x"), 7.0f);
    }
    Run(L"resetMaxFile #noPrompt");
  }
}

INSTANTIATE_TEST_SUITE_P(Modifiers, PreSaveKeepingTest,
                         ::testing::Values(KeepCase{"PolySelectLocalData", L"polySelect()",
                                                    L"setModVertex $Crate $Crate.modifiers[1] 2 [7,0,0]"},
                                           KeepCase{"EditPolyEdits", L"editPoly()",
                                                    L"setModVertex $Crate $Crate.modifiers[1] 2 [7,0,0]"}),
                         [](const ::testing::TestParamInfo<KeepCase>& info) { return info.param.name; });

}  // namespace
