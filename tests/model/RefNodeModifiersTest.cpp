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
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DerivedObject.h"
#include "Hold.h"
#include "ModelTestScene.h"
#include "ModifierStack.h"
#include "ChunkStream.h"
#include "SceneFile.h"
#include "core/OperationState.h"
#include "core/VantorelNotifyCodes.h"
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
  // A reference that is not persisted saves only the user's entries in
  // full; a file entry comes back from the modifier its slot still names.
  EXPECT_EQ(EntryText(Record(box1_)), c.entries);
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
    {"DeleteShared", [](INode* n) { host::DeleteNodeModifier(*n, FindMod(n, "Low")); },
     "W[W1:0] O[A:0,B:0,***:3,M:0,***:3]", "D:Low@0", "W[W1] O[A,B] O[M] O[]"},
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

namespace {

// A selection the user made inside a modifier: local data of one
// application, which a reload must bring back with the modifier.
class TestLocalData : public LocalModData {
 public:
  explicit TestLocalData(int v) : value(v) {}
  LocalModData* Clone() override { return new TestLocalData(value); }
  int value;
};

TEST_F(RefNodeModifiersTest, AnAddedModifierKeepsItsLocalDataThroughAReload) {
  ModContext mc(new Matrix3(), new Box3(), new TestLocalData(7));
  mc.tm->SetTrans(Point3(1, 2, 3));
  Modifier* user = NewBend(L"UserSel");
  host::InsertNodeModifier(*box1_, *LevelOf(box1_, "A"), *user, 0, &mc);
  RefNode* r1 = Record(box1_);
  r1->Collect();
  // The entry now holds a wrapper that carries the application's context.
  RefModifier* e = r1->GetOSRefMods()[0];
  ASSERT_NE(AsDerivedObject(e->Modifier), nullptr);
  EXPECT_EQ(TrackedModifierOf(e->Modifier), user);
  EXPECT_EQ(e->ContextCopy, nullptr);

  Reload();
  EXPECT_EQ(StackText(box1_), "W[W1] O[UserSel,A,B] O[M] O[Low]");
  int index = -1;
  IDerivedObject* level = host::FindNodeModifier(*box1_, FindMod(box1_, "UserSel"), &index);
  ASSERT_NE(level, nullptr);
  auto* data = dynamic_cast<TestLocalData*>(level->GetModContext(index)->localData);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->value, 7);
  EXPECT_EQ(level->GetModContext(index)->tm->GetTrans(), Point3(1, 2, 3));
  // The entry points at the modifier again.
  EXPECT_EQ(Record(box1_)->GetOSRefMods()[0]->Modifier, FindMod(box1_, "UserSel"));
}

TEST_F(RefNodeModifiersTest, AnAddedModifierWithoutLocalDataKeepsACopyOfItsContext) {
  ModContext mc(new Matrix3(), new Box3(), nullptr);
  mc.tm->SetTrans(Point3(4, 5, 6));
  *mc.box += Point3(1, 1, 1);
  host::InsertNodeModifier(*box1_, *LevelOf(box1_, "A"), *NewBend(L"UserPlain"), 0, &mc);
  RefNode* r1 = Record(box1_);
  r1->Collect();
  RefModifier* e = r1->GetOSRefMods()[0];
  ASSERT_NE(e->ContextCopy, nullptr);
  EXPECT_EQ(e->ContextCopy->tm->GetTrans(), Point3(4, 5, 6));
  EXPECT_EQ(e->ContextCopy->box->pmin, Point3(1, 1, 1));
  Reload();
  int index = -1;
  IDerivedObject* level = host::FindNodeModifier(*box1_, FindMod(box1_, "UserPlain"), &index);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetModContext(index)->tm->GetTrans(), Point3(4, 5, 6));
}

TEST_F(RefNodeModifiersTest, TwoModifiersAddedAtOnceKeepTheWholePipeline) {
  UserStep([&] {
    host::StackEditScope together;
    LevelOf(box1_, "A")->AddModifier(NewBend(L"U1"), nullptr, 0);
    LevelOf(box1_, "M")->AddModifier(NewBend(L"U2"), nullptr, 0);
    box1_->NotifyDependents(FOREVER, PART_ALL, REFMSG_OBREF_CHANGE);
  });
  RefNode* r1 = Record(box1_);
  EXPECT_TRUE(r1->IsOverridden(REFNODE_FULL_OS));
  EXPECT_EQ(EntryText(r1), "W[W1:0] O[fullOS:4]");
  EXPECT_EQ(r1->GetOSModCount(), 6);
  const std::string stack = StackText(box1_);
  ASSERT_EQ(stack, "W[W1] O[U1,A,B] O[U2,M] O[Low]");
  Reload();
  EXPECT_EQ(StackText(box1_), stack);
  EXPECT_EQ(StackText(box2_), kFileStack2);
}

TEST_F(RefNodeModifiersTest, TwoWorldSpaceModifiersAddedAtOnceBecomeTheUsersAndTheFileOnesDeleted) {
  UserStep([&] {
    host::StackEditScope together;
    box1_->GetWSMDerivedObject()->AddModifier(NewBend(L"U1", true), nullptr, 0);
    box1_->GetWSMDerivedObject()->AddModifier(NewBend(L"U2", true), nullptr, 2);
    box1_->NotifyDependents(FOREVER, PART_ALL, REFMSG_OBREF_CHANGE);
  });
  RefNode* r1 = Record(box1_);
  EXPECT_EQ(EntryText(r1), "W[U1:1,W1:1,U2:1] O[A:0,B:0,***:3,M:0,***:3,Low:0]");
  EXPECT_EQ(EditText(r1), "D:W1@4");
  Reload();
  EXPECT_EQ(StackText(box1_), "W[U1,W1,U2] O[A,B] O[M] O[Low]");
}

// The override flag and the record's monitoring come back however the
// rebuild ends.
class FailingRenameModifier : public Modifier {
 public:
  Class_ID ClassID() override { return Class_ID(0x7e5a0002, 0x1); }
  void GetClassName(WStr& s, bool) const override { s = L"Fails"; }
  void SetName(const WStr&) override { throw MAXException(L"renaming is refused", 0); }
};

TEST_F(RefNodeModifiersTest, AFailedRebuildLeavesNoFlagBehind) {
  auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
  INode* node = GetCOREInterface()->CreateObjectNode(box, L"Box03");
  GetCOREInterface()->AddModifier(*node, *new FailingRenameModifier);
  RefNode* record = helper_->CreateRefNode(node);
  ASSERT_NE(record, nullptr);
  auto* rename = new ModChangedName;
  rename->Name = L"Fails";
  rename->NewName = L"Other";
  record->RenamedMods.Append(rename);
  EXPECT_THROW(record->OverrideModifiers(), MAXException);
  EXPECT_EQ(ModifierOverrideRunning, 0);
  EXPECT_TRUE(record->IsModMonitoringEnabled());
}

// Empty entries (a scene file's) are copied as empty entries by the undo
// record, at their places.
TEST_F(RefNodeModifiersTest, EmptyEntriesSurviveUndoAndRedo) {
  RefNode* r1 = Record(box1_);
  r1->WSRefMods.Append(nullptr);
  r1->DeletedMods.Append(nullptr);
  r1->RenamedMods.Append(nullptr);
  r1->ToggledMods.Append(nullptr);
  UserStep([&] { FindMod(box1_, "B")->SetName(L"B2"); });
  EXPECT_EQ(EditText(r1), "R:B@2>B2");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(EntryText(r1), "W[W1:0,null] O[A:0,B:0,***:3,M:0,***:3,Low:0]");
  EXPECT_EQ(r1->GetRenamedMods().Count(), 1);
  EXPECT_EQ(r1->GetDeletedMods().Count(), 1);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(EditText(r1), "R:B@2>B2");
  EXPECT_EQ(r1->GetRenamedMods().Count(), 2);
  EXPECT_NE(r1->DescribeModifierLists().ToUTF8().find("Null RefMod"), std::string::npos);
}

TEST(RefModifierRecordTest, SubRecordKeepsStateNameAndContext) {
  struct Case {
    bool context;
    bool transform;
  };
  for (Case c : {Case{false, false}, Case{true, true}, Case{true, false}}) {
    RefModifier source;
    source.State = REFMOD_STATE_USER;
    source.Name = L"Bend \"%s\" 01";
    source.Index = 5;
    source.Toggles = 3;
    if (c.context) {
      Matrix3 tm;
      tm.SetTrans(Point3(7, 8, 9));
      Box3 box;
      box += Point3(-1, -2, -3);
      ModContext mc(c.transform ? new Matrix3(tm) : nullptr, new Box3(box), nullptr);
      source.SetModContext(&mc);
    }
    host::ChunkWriter writer;
    ASSERT_EQ(source.Save(&writer), IO_OK);
    std::vector<std::uint8_t> bytes = writer.Bytes();
    host::ChunkReader reader(bytes.data(), 0, bytes.size());
    RefModifier loaded;
    ASSERT_EQ(loaded.Load(&reader), IO_OK);
    EXPECT_EQ(loaded.State, REFMOD_STATE_USER);
    EXPECT_EQ(loaded.Name, source.Name);
    EXPECT_EQ(loaded.Index, 0);
    EXPECT_EQ(loaded.Toggles, 0u);
    ASSERT_EQ(loaded.ContextCopy != nullptr, c.context);
    if (!c.context) continue;
    EXPECT_EQ(loaded.ContextCopy->tm->GetTrans(), c.transform ? Point3(7, 8, 9) : Point3(0, 0, 0));
    EXPECT_EQ(loaded.ContextCopy->box->pmin, Point3(-1, -2, -3));
    EXPECT_EQ(loaded.ContextCopy->box->pmax, Point3(-1, -2, -3));
    // Copies never share a context.
    std::unique_ptr<RefModifier> copy(loaded.Copy());
    EXPECT_NE(copy->ContextCopy, loaded.ContextCopy);
    EXPECT_EQ(copy->ContextCopy->tm->GetTrans(), loaded.ContextCopy->tm->GetTrans());
  }
}

TEST(RefModifierRecordTest, ATruncatedSubRecordIsAnError) {
  host::ChunkWriter writer;
  writer.BeginChunk(2);
  float half[6] = {};
  ULONG written = 0;
  writer.Write(half, sizeof half, &written);
  writer.EndChunk();
  std::vector<std::uint8_t> bytes = writer.Bytes();
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  RefModifier loaded;
  EXPECT_NE(loaded.Load(&reader), IO_OK);
}

}  // namespace

namespace {

// Box02 has edits of its own: Box01 leaves the shared level to it and
// mirrors its records of that level.
TEST_F(RefNodeModifiersTest, ASharedLevelIsLeftToTheSharingNodesRecord) {
  host::InsertNodeModifier(*box2_, *LevelOf(box2_, "Own2"), *NewBend(L"Own3"), 0);
  FindMod(box1_, "Low")->SetName(L"Low2");
  ASSERT_TRUE(Record(box2_)->IsOverridden(REFNODE_OVR_MODIFIERS));
  EXPECT_EQ(EditText(Record(box2_)), "R:Low@0>Low2");
  Reload();
  EXPECT_EQ(StackText(box1_), "W[W1] O[A,B] O[M] O[Low2]");
  EXPECT_EQ(StackText(box2_), "O[Own3,Own2] O[Low2]");
  RefNode* r1 = Record(box1_);
  ASSERT_EQ(r1->GetRenamedMods().Count(), 1);
  EXPECT_EQ(r1->GetRenamedMods()[0]->FromSharedNode, 1);
  EXPECT_EQ(r1->AdoptSharedModifierEdits(), 2);
  // Box01 has edits too, so Box02 finds it above its own level.
  EXPECT_EQ(Record(box2_)->AdoptSharedModifierEdits(), 1);
}

}  // namespace

namespace {

TEST_F(RefNodeModifiersTest, StateOfAModifierLockAndReset) {
  RefNode* r1 = Record(box1_);
  Modifier* userW = NewBend(L"UserW", true);
  host::InsertNodeModifier(*box1_, *box1_->GetWSMDerivedObject(), *userW, 0);
  EXPECT_EQ(r1->GetRefModState(userW), REFMOD_STATE_USER);
  EXPECT_EQ(r1->GetRefModState(FindMod(box1_, "W1")), REFMOD_STATE_FILE);
  EXPECT_EQ(r1->GetRefModState(NewBend(L"Elsewhere", true)), 0);
  EXPECT_EQ(RefNode::CountStackModifiers(box1_->GetObjOrWSMRef()), 6);
  EXPECT_EQ(RefNode::CountStackModifiers(box1_->GetObjectRef()), 4);

  FindMod(box1_, "A")->SetName(L"A2");
  r1->ResetModifierRecords();
  EXPECT_EQ(EntryText(r1), "W[UserW:0,W1:0] O[A:0,B:0,***:3,M:0,***:3,Low:0]");
  EXPECT_EQ(EditText(r1), "");

  UserStep([&] { r1->LockModifiers(); });
  EXPECT_TRUE(r1->IsModifiersLocked());
  EXPECT_TRUE(r1->IsObjectShared());
  EXPECT_EQ(EntryText(r1), "W[UserW:0,W1:0] O[]");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_FALSE(r1->IsModifiersLocked());
  EXPECT_EQ(EntryText(r1), "W[UserW:0,W1:0] O[A:0,B:0,***:3,M:0,***:3,Low:0]");
  // The entries hear their modifiers again.
  FindMod(box1_, "B")->SetName(L"B2");
  EXPECT_EQ(EditText(r1), "R:B@2>B2");
}

}  // namespace

// A stack edit and the node's deletion in one step: undo brings the node
// and its record back, and the record's next stack edit is undoable too.
TEST_F(RefNodeModifiersTest, AnEditAfterUndoingTheNodesDeletionIsUndoneWithItsRecords) {
  const std::string entries = EntryText(Record(box1_));
  UserStep([&] {
    host::DeleteNodeModifier(*box1_, FindMod(box1_, "A"));
    GetCOREInterface()->DeleteNode(box1_);
  });
  ASSERT_TRUE(theHold.Undo());
  RefNode* r1 = Record(box1_);
  ASSERT_NE(r1, nullptr);
  EXPECT_FALSE(r1->TestAFlag(MODS_HELD));
  EXPECT_EQ(EntryText(r1), entries);
  UserStep([&] { host::DeleteNodeModifier(*box1_, FindMod(box1_, "B")); });
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(StackText(box1_), kFileStack1);
  EXPECT_EQ(EntryText(r1), entries);
}

namespace {

// A record whose lower levels hold empty entries, as a scene file can leave
// them (the file's modifiers they stand for are bound again at the next
// reload): the user adds a modifier under undo, a script adds another with
// undo off, the user undoes (or undoes and redoes) the addition. The
// script's modifier stays in the record at the place the host's stack
// gives it, the empty entries keep theirs, and a reload shows the stack
// the undo left.
class EmptyEntriesOutsideUndoTest : public RefNodeModifiersTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EmptyEntriesOutsideUndoTest, TheAdditionOutsideUndoKeepsItsPlaceAmongEmptyEntries) {
  const bool redo = GetParam();
  RefNode* r1 = Record(box1_);
  // Unlinking clears the entries' modifiers; the links go back from them.
  std::vector<ReferenceTarget*> linked;
  for (RefModifier* e : r1->OSRefMods.View()) linked.push_back(e ? e->Modifier : nullptr);
  r1->UnlinkModifierSlots();
  for (int i : {3, 5}) {
    delete r1->OSRefMods[i];
    r1->OSRefMods[i] = nullptr;
  }
  for (int i = 0; i < r1->OSRefMods.Count(); ++i)
    if (r1->OSRefMods[i]) r1->OSRefMods[i]->Modifier = linked[static_cast<size_t>(i)];
  r1->LinkModifierSlots();
  ASSERT_EQ(EntryText(r1), "W[W1:0] O[A:0,B:0,***:3,null,***:3,null]");
  UserStep([&] { GetCOREInterface()->AddModifier(*box1_, *NewBend(L"Mine")); });
  ASSERT_EQ(EntryText(r1), "W[W1:0] O[Mine:1,A:0,B:0,***:3,null,***:3,null]");
  {
    const host::HoldSuspendScope undoOff;
    GetCOREInterface()->AddModifier(*box1_, *NewBend(L"Out"));
  }
  ASSERT_TRUE(theHold.Undo());
  if (redo) {
    ASSERT_TRUE(theHold.Redo());
  }
  const char* stack = redo ? "W[W1] O[Mine,Out,A,B] O[M] O[Low]" : "W[W1] O[Out,A,B] O[M] O[Low]";
  ASSERT_EQ(StackText(box1_), stack);
  EXPECT_EQ(EntryText(r1), redo ? "W[W1:0] O[Mine:1,Out:1,A:0,B:0,***:3,null,***:3,null]"
                                : "W[W1:0] O[Out:1,A:0,B:0,***:3,null,***:3,null]");
  EXPECT_EQ(r1->GetOSModCount(), redo ? 6 : 5);
  Reload();
  EXPECT_EQ(StackText(box1_), stack);
}

INSTANTIATE_TEST_SUITE_P(UndoRedo, EmptyEntriesOutsideUndoTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Redone" : "Undone");
                         });

}  // namespace
