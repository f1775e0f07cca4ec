// A referenced node's modifier stack as the user meets it. The source file
// holds two nodes: Box01 with a world-space bend, two bends on top, one in
// a nested level below and one in the lowest level, which Box02 shares
// under a bend of its own. Both are merged and get their records; the user
// adds, deletes, renames or switches off a modifier at one of the levels;
// then each node is replaced by a fresh copy merged from the file, the
// records re-apply themselves, and the stacks must look as the user left
// them. Undo, redo, save and open keep the records in step.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <regex>
#include <string>

#include "DerivedObject.h"
#include "Hold.h"
#include "ModelTestScene.h"
#include "ModifierStack.h"
#include "SceneFile.h"
#include "core/OperationState.h"
#include "engine/VantorelNotifyCodes.h"
#include "model/RefModifier.h"
#include "model/RefModsRestore.h"

namespace {

Modifier* NewBend(const MCHAR* name, bool worldSpace = false) {
  auto* mod = static_cast<Modifier*>(
      CreateInstance(worldSpace ? WSM_CLASS_ID : OSM_CLASS_ID, worldSpace ? BENDWSM_CLASS_ID : BENDOSM_CLASS_ID));
  mod->SetName(name);
  return mod;
}

IDerivedObject* Stack(std::initializer_list<const MCHAR*> names, Object* below) {
  IDerivedObject* d = CreateDerivedObject(below);
  int place = 0;
  for (const MCHAR* n : names) d->AddModifier(NewBend(n), nullptr, place++);
  return d;
}

// The node's stack from the top, one level per bracket: "W[W1] O[A,B]
// O[M] O[Low]"; a modifier switched off carries "-", off in the viewports
// "~".
std::string StackText(INode* node) {
  std::string text;
  for (IDerivedObject* d : host::NodeStackLevels(*node)) {
    text += text.empty() ? "" : " ";
    text += d->IsWorldSpaceObject() ? "W[" : "O[";
    for (int i = 0; i < d->NumModifiers(); ++i) {
      Modifier* mod = d->GetModifier(i);
      text += (i ? "," : "") + (mod ? mod->GetName(false).ToUTF8() : std::string("null"));
      if (mod && !mod->IsEnabled()) text += "-";
      if (mod && !mod->IsEnabledInViews()) text += "~";
    }
    text += "]";
  }
  return text;
}

Modifier* FindMod(INode* node, const char* name) {
  for (IDerivedObject* d : host::NodeStackLevels(*node))
    for (int i = 0; i < d->NumModifiers(); ++i)
      if (Modifier* mod = d->GetModifier(i); mod && mod->GetName(false).ToUTF8() == name) return mod;
  return nullptr;
}

IDerivedObject* LevelOf(INode* node, const char* name) {
  return host::FindNodeModifier(*node, FindMod(node, name), nullptr);
}

// The edit records of a node as one text: "D:Low@0 R:B@3>B2 T:B@3=5".
std::string EditText(RefNode* record) {
  std::string text;
  auto add = [&text](const std::string& s) { text += (text.empty() ? "" : " ") + s; };
  for (ModDeleted* r : record->GetDeletedMods())
    if (r) add("D:" + r->Name.ToUTF8() + "@" + std::to_string(r->Index));
  for (ModChangedName* r : record->GetRenamedMods())
    if (r) add("R:" + r->Name.ToUTF8() + "@" + std::to_string(r->Index) + ">" + r->NewName.ToUTF8());
  for (ModChangedToggles* r : record->GetToggledMods())
    if (r) add("T:" + r->Name.ToUTF8() + "@" + std::to_string(r->Index) + "=" + std::to_string(r->Toggles));
  return text;
}

// The tracked entries: "W[W1:0] O[A:0,+UserA:1,B:0,***]" (name:state).
std::string EntryText(RefNode* record) {
  auto list = [](const Tab<RefModifier*>& tab) {
    std::string s;
    for (int i = 0; i < tab.Count(); ++i) {
      s += i ? "," : "";
      s += tab[i] ? tab[i]->Name.ToUTF8() + ":" + std::to_string(tab[i]->State) : std::string("null");
    }
    return s;
  };
  return "W[" + list(record->GetWSRefMods()) + "] O[" + list(record->GetOSRefMods()) + "]";
}

// The entries as a scene file of a reference that is not persisted keeps
// them: every file entry ("name:0") empty.
std::string Unpersisted(const std::string& entries) {
  return std::regex_replace(entries, std::regex("[^,\\[\\]]+:0"), "null");
}

class RefNodeModifiersTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    source_ = FilePath("source.max");
    WriteSource();
    helper_ = MakeHelper(L"Ref");
    Merge(box1_, box2_);
    helper_->CreateRefNode(box1_);
    helper_->CreateRefNode(box2_);
  }

  void WriteSource() {
    auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
    IDerivedObject* low = Stack({L"Low"}, box);
    IDerivedObject* mid = Stack({L"M"}, low);
    IDerivedObject* top = Stack({L"A", L"B"}, mid);
    INode* one = GetCOREInterface()->CreateObjectNode(top, L"Box01");
    one->CreateWSMDerivedObject()->AddModifier(NewBend(L"W1", true), nullptr, 0);
    INode* two = GetCOREInterface()->CreateObjectNode(Stack({L"Own2"}, low), L"Box02");
    INodeTab nodes;
    nodes.Append(one);
    nodes.Append(two);
    host::SaveNodes(nodes, source_);
    GetCOREInterface()->DeleteNode(one);
    GetCOREInterface()->DeleteNode(two);
  }

  void Merge(INode*& one, INode*& two) {
    INodeTab merged;
    host::MergeScene(source_, host::MergeOptions(), &merged);
    ASSERT_EQ(merged.Count(), 2);
    one = merged[0];
    two = merged[1];
  }

  RefNode* Record(INode* node) { return GetRefNodeFromAnim(node); }

  // Fresh copies from the file take both nodes' places.
  void Reload() {
    RefNode* r1 = Record(box1_);
    RefNode* r2 = Record(box2_);
    ASSERT_NE(r1, nullptr);
    ASSERT_NE(r2, nullptr);
    INode* fresh1 = nullptr;
    INode* fresh2 = nullptr;
    Merge(fresh1, fresh2);
    {
      OperationPhaseScope load(VT_PHASE_LOAD);
      r2->Update(fresh2);
      r1->Update(fresh1);
    }
    BroadcastNotification(NOTIFY_VT_OPERATION_END);
    box1_ = fresh1;
    box2_ = fresh2;
  }

  void UserStep(const std::function<void()>& edit) {
    theHold.Begin();
    edit();
    theHold.Accept(L"Modify");
  }

  WStr source_;
  VantorelHelper* helper_ = nullptr;
  INode* box1_ = nullptr;
  INode* box2_ = nullptr;
};

constexpr const char* kFileStack1 = "W[W1] O[A,B] O[M] O[Low]";
constexpr const char* kFileStack2 = "O[Own2] O[Low]";

TEST_F(RefNodeModifiersTest, MergedNodesGetOneRecordPerModifierWithPlaceholdersBetweenLevels) {
  ASSERT_EQ(StackText(box1_), kFileStack1);
  ASSERT_EQ(StackText(box2_), kFileStack2);
  RefNode* r1 = Record(box1_);
  EXPECT_EQ(EntryText(r1), "W[W1:0] O[A:0,B:0,***:3,M:0,***:3,Low:0]");
  EXPECT_EQ(r1->GetWSModCount(), 1);
  EXPECT_EQ(r1->GetOSModCount(), 4);
  // Stack positions from the bottom: Low 0, M 1, B 2, A 3, W1 4.
  EXPECT_EQ(r1->GetWSRefMods()[0]->Index, 4);
  EXPECT_EQ(r1->GetOSRefMods()[0]->Index, 3);
  EXPECT_EQ(r1->GetOSRefMods()[5]->Index, 0);
  EXPECT_EQ(EntryText(Record(box2_)), "W[] O[Own2:0,***:3,Low:0]");
  EXPECT_FALSE(r1->IsOverridden(REFNODE_OVR_MODIFIERS));
  EXPECT_EQ(EditText(r1), "");
}

struct StackCase {
  const char* name;
  std::function<void(INode*)> edit;
  const char* entries;  // Box01's tracked entries after the edit
  const char* edits;    // Box01's edit records after the edit
  const char* stack;    // Box01's stack after the edit (and after the reload)
};

void PrintTo(const StackCase& c, std::ostream* os) { *os << c.name; }

class RefNodeModifierCaseTest : public RefNodeModifiersTest, public ::testing::WithParamInterface<StackCase> {};

TEST_P(RefNodeModifierCaseTest, EditSetsItsRecordAndSurvivesAReload) {
  const StackCase& c = GetParam();
  c.edit(box1_);
  RefNode* r1 = Record(box1_);
  EXPECT_EQ(StackText(box1_), c.stack);
  EXPECT_EQ(EntryText(r1), c.entries);
  EXPECT_EQ(EditText(r1), c.edits);
  EXPECT_TRUE(r1->IsOverridden(REFNODE_OVR_MODIFIERS));
  const std::string stack2 = StackText(box2_);

  Reload();
  EXPECT_EQ(StackText(box1_), c.stack);
  EXPECT_EQ(StackText(box2_), stack2);
  EXPECT_EQ(EntryText(Record(box1_)), c.entries);
  EXPECT_TRUE(Record(box1_)->IsOverridden(REFNODE_OVR_MODIFIERS));

  // A second reload finds the same.
  Reload();
  EXPECT_EQ(StackText(box1_), c.stack);
  EXPECT_EQ(StackText(box2_), stack2);
}

TEST_P(RefNodeModifierCaseTest, UndoAndRedoKeepTheRecordsInStep) {
  const StackCase& c = GetParam();
  RefNode* r1 = Record(box1_);
  const std::string entries = EntryText(r1);
  UserStep([&] { c.edit(box1_); });
  EXPECT_EQ(EntryText(r1), c.entries);
  EXPECT_EQ(EditText(r1), c.edits);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(StackText(box1_), kFileStack1);
  EXPECT_EQ(EntryText(r1), entries);
  EXPECT_EQ(EditText(r1), "");
  EXPECT_FALSE(r1->TestAFlag(MODS_HELD));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(StackText(box1_), c.stack);
  EXPECT_EQ(EntryText(r1), c.entries);
  EXPECT_EQ(EditText(r1), c.edits);
  // After undo the next reload brings back the file's stack.
  ASSERT_TRUE(theHold.Undo());
  Reload();
  EXPECT_EQ(StackText(box1_), kFileStack1);
}

TEST_P(RefNodeModifierCaseTest, SaveAndOpenKeepTheRecords) {
  const StackCase& c = GetParam();
  c.edit(box1_);
  WStr path = FilePath("scene.max");
  host::SaveScene(path);
  host::OpenScene(path);
  box1_ = GetCOREInterface()->GetINodeByName(L"Box01");
  box2_ = GetCOREInterface()->GetINodeByName(L"Box02");
  ASSERT_NE(box1_, nullptr);
  ASSERT_NE(Record(box1_), nullptr);
  EXPECT_EQ(StackText(box1_), c.stack);
  // A reference that is not persisted keeps only the user's entries; the
  // file's come back empty and are bound again by the next reload.
  EXPECT_EQ(EntryText(Record(box1_)), Unpersisted(c.entries));
  EXPECT_EQ(EditText(Record(box1_)), c.edits);
  Reload();
  EXPECT_EQ(StackText(box1_), c.stack);
  EXPECT_EQ(EntryText(Record(box1_)), c.entries);
}

const StackCase kCases[] = {
    // World space.
    {"AddWorldSpace", [](INode* n) { host::InsertNodeModifier(*n, *n->GetWSMDerivedObject(), *NewBend(L"UserW", true), 1); },
     "W[W1:0,UserW:1] O[A:0,B:0,***:3,M:0,***:3,Low:0]", "", "W[W1,UserW] O[A,B] O[M] O[Low]"},
    {"DeleteWorldSpace", [](INode* n) { host::DeleteNodeModifier(*n, FindMod(n, "W1")); },
     "W[] O[A:0,B:0,***:3,M:0,***:3,Low:0]", "D:W1@4", "W[] O[A,B] O[M] O[Low]"},
    {"RenameWorldSpace", [](INode* n) { FindMod(n, "W1")->SetName(L"W1x"); },
     "W[W1:0] O[A:0,B:0,***:3,M:0,***:3,Low:0]", "R:W1@4>W1x", "W[W1x] O[A,B] O[M] O[Low]"},
    {"ToggleWorldSpace", [](INode* n) { FindMod(n, "W1")->DisableMod(); },
     "W[W1:0] O[A:0,B:0,***:3,M:0,***:3,Low:0]", "T:W1@4=6", "W[W1-] O[A,B] O[M] O[Low]"},
    // Object space, top level.
    {"AddObjectSpace", [](INode* n) { host::InsertNodeModifier(*n, *LevelOf(n, "A"), *NewBend(L"UserA"), 1); },
     "W[W1:0] O[A:0,UserA:1,B:0,***:3,M:0,***:3,Low:0]", "", "W[W1] O[A,UserA,B] O[M] O[Low]"},
    {"DeleteObjectSpace", [](INode* n) { host::DeleteNodeModifier(*n, FindMod(n, "A")); },
     "W[W1:0] O[B:0,***:3,M:0,***:3,Low:0]", "D:A@3", "W[W1] O[B] O[M] O[Low]"},
    {"RenameObjectSpace", [](INode* n) { FindMod(n, "B")->SetName(L"B2"); },
     "W[W1:0] O[A:0,B:0,***:3,M:0,***:3,Low:0]", "R:B@2>B2", "W[W1] O[A,B2] O[M] O[Low]"},
    {"ToggleObjectSpace", [](INode* n) { FindMod(n, "B")->DisableModInViews(); },
     "W[W1:0] O[A:0,B:0,***:3,M:0,***:3,Low:0]", "T:B@2=5", "W[W1] O[A,B~] O[M] O[Low]"},
    // A nested level of the node's own.
    {"AddNested", [](INode* n) { host::InsertNodeModifier(*n, *LevelOf(n, "M"), *NewBend(L"UserM"), 1); },
     "W[W1:0] O[A:0,B:0,***:3,M:0,UserM:1,***:3,Low:0]", "", "W[W1] O[A,B] O[M,UserM] O[Low]"},
    {"DeleteNested", [](INode* n) { host::DeleteNodeModifier(*n, FindMod(n, "M")); },
     "W[W1:0] O[A:0,B:0,***:3,***:3,Low:0]", "D:M@1", "W[W1] O[A,B] O[] O[Low]"},
    {"RenameNested", [](INode* n) { FindMod(n, "M")->SetName(L"M2"); },
     "W[W1:0] O[A:0,B:0,***:3,M:0,***:3,Low:0]", "R:M@1>M2", "W[W1] O[A,B] O[M2] O[Low]"},
    {"ToggleNested", [](INode* n) { FindMod(n, "M")->DisableMod(); },
     "W[W1:0] O[A:0,B:0,***:3,M:0,***:3,Low:0]", "T:M@1=6", "W[W1] O[A,B] O[M-] O[Low]"},
    // The level shared with Box02.
    {"AddShared", [](INode* n) { host::InsertNodeModifier(*n, *LevelOf(n, "Low"), *NewBend(L"UserL"), 0); },
     "W[W1:0] O[A:0,B:0,***:3,M:0,***:3,UserL:1,Low:0]", "", "W[W1] O[A,B] O[M] O[UserL,Low]"},
    {"RenameShared", [](INode* n) { FindMod(n, "Low")->SetName(L"Low2"); },
     "W[W1:0] O[A:0,B:0,***:3,M:0,***:3,Low:0]", "R:Low@0>Low2", "W[W1] O[A,B] O[M] O[Low2]"},
    {"ToggleShared", [](INode* n) { FindMod(n, "Low")->DisableMod(); },
     "W[W1:0] O[A:0,B:0,***:3,M:0,***:3,Low:0]", "T:Low@0=6", "W[W1] O[A,B] O[M] O[Low-]"},
};

INSTANTIATE_TEST_SUITE_P(Stack, RefNodeModifierCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StackCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Undoing the deletion of a file modifier puts the entries back in their
// slots: the record hears the surviving and the restored modifiers again,
// and a later reload deletes nothing.
TEST_F(RefNodeModifiersTest, UndoOfADeletionKeepsEveryEntryListening) {
  RefNode* r1 = Record(box1_);
  Modifier* a = FindMod(box1_, "A");
  UserStep([&] { host::DeleteNodeModifier(*box1_, a); });
  ASSERT_EQ(EditText(r1), "D:A@3");
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(StackText(box1_), kFileStack1);
  for (int i = 0; i < r1->GetOSRefMods().Count(); ++i) {
    RefModifier* e = r1->GetOSRefMods()[i];
    EXPECT_EQ(r1->GetReference(r1->OSModRefIndex(i)), e ? e->Modifier : nullptr) << i;
  }
  UserStep([&] { FindMod(box1_, "B")->SetName(L"B2"); });
  UserStep([&] { FindMod(box1_, "A")->SetName(L"A2"); });
  UserStep([&] { FindMod(box1_, "M")->DisableMod(); });
  EXPECT_EQ(EditText(r1), "R:B@2>B2 R:A@3>A2 T:M@1=6");
  Reload();
  EXPECT_EQ(StackText(box1_), "W[W1] O[A2,B2] O[M-] O[Low]");

  // Redo of the deletion after other edits were undone as well.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(theHold.Undo());
}

TEST_F(RefNodeModifiersTest, RedoOfADeletionKeepsEveryEntryListening) {
  RefNode* r1 = Record(box1_);
  UserStep([&] { host::DeleteNodeModifier(*box1_, FindMod(box1_, "A")); });
  ASSERT_TRUE(theHold.Undo());
  ASSERT_TRUE(theHold.Redo());
  ASSERT_EQ(StackText(box1_), "W[W1] O[B] O[M] O[Low]");
  for (int i = 0; i < r1->GetOSRefMods().Count(); ++i) {
    RefModifier* e = r1->GetOSRefMods()[i];
    EXPECT_EQ(r1->GetReference(r1->OSModRefIndex(i)), e ? e->Modifier : nullptr) << i;
  }
  UserStep([&] { FindMod(box1_, "B")->SetName(L"B2"); });
  EXPECT_EQ(EditText(r1), "D:A@3 R:B@2>B2");
  Reload();
  EXPECT_EQ(StackText(box1_), "W[W1] O[B2] O[M] O[Low]");
}

}  // namespace
