// Parameter blocks, version 2: descriptions in the list form, automatic
// blocks and their owner, reference numbering with tables, the order of
// storing, announcing and the accessor, controllers, undo and scene files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../objects/MessageListener.h"
#include "ConfigurableClass.h"
#include "Control.h"
#include "CreateInstance.h"
#include "HostFixture.h"
#include "HostReset.h"
#include "INode.h"
#include "Interface.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "SceneFile.h"
#include "StdClassDesc.h"
#include "StdObjects.h"

using objtest::MessageListener;
using objtest::Undoable;

namespace {

constexpr Class_ID kOwnerClass(0x7e57b10c, 2);

enum OwnerParams : ParamID {
  p_size = 10,     // float, animatable
  p_count = 11,    // int, no slot
  p_nodes = 12,    // table of nodes, 2 to start
  p_weights = 13,  // table of animatable floats, 3 to start
  p_other = 14,    // reference held in the owner's slot 1
  p_label = 15,    // string
  p_active = 16,   // BOOL, transient, with the accessor
};

// An object with one automatic block (slot 0) and one further slot that a
// parameter keeps in the owner.
class BlockOwner : public ReferenceTarget {
 public:
  explicit BlockOwner(BOOL loading);
  Class_ID ClassID() override { return kOwnerClass; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override { return i >= 0 && i < 2 ? refs_[i] : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i >= 0 && i < 2) refs_[i] = t;
  }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? Block() : nullptr; }
  IParamBlock2* Block() { return static_cast<IParamBlock2*>(refs_[0]); }
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* o = new BlockOwner(TRUE);
    host::CloneRealReferences(this, o, remap);
    BaseClone(this, o, remap);
    return o;
  }

 private:
  ReferenceTarget* refs_[2] = {};
};

// Records what it is told and what the block answers at that moment.
struct RecordingAccessor : PBAccessor {
  void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue) override {
    auto* o = dynamic_cast<BlockOwner*>(owner);
    std::string e = "set " + std::to_string(id) + "[" + std::to_string(tabIndex) + "] v=" + std::to_string(v.i);
    if (o) e += " stored=" + std::to_string(o->Block()->GetInt(id, 0, tabIndex));
    log->push_back(e);
  }
  std::vector<std::string>* log = nullptr;
};

struct OwnerClass {
  OwnerClass()
      : desc(REF_TARGET_CLASS_ID, kOwnerClass, L"BlockOwner", L"",
             [](BOOL loading) -> void* { return new BlockOwner(loading); }),
        // clang-format off
        params(0, L"OwnerParams", 0, &desc, P_AUTO_CONSTRUCT, 0,
               p_size, L"size", TYPE_FLOAT, P_ANIMATABLE, 0, p_default, 5.0, p_end,
               p_count, L"count", TYPE_INT, 0, 0, p_default, 3, p_range, 0, 10, p_end,
               p_nodes, L"nodes", TYPE_INODE_TAB, 2, P_VARIABLE_SIZE, 0, p_end,
               p_weights, L"", TYPE_FLOAT_TAB, 3, P_ANIMATABLE | P_VARIABLE_SIZE, 0, p_default, 1.0, p_end,
               p_other, L"other", TYPE_REFTARG, P_OWNERS_REF, 0, p_refno, 1, p_end,
               p_label, L"label", TYPE_STRING, 0, 0, p_default, L"none", p_end,
               p_active, L"active", TYPE_BOOL, P_TRANSIENT | P_RESET_DEFAULT, 0, p_default, TRUE,
                   p_accessor, &accessor, p_end,
               p_end) {
    // clang-format on
    host::RegisterHostClass(&desc);
  }
  host::StdClassDesc desc;
  RecordingAccessor accessor;
  ParamBlockDesc2 params;
};

OwnerClass& Owners() {
  static OwnerClass owners;
  return owners;
}

BlockOwner::BlockOwner(BOOL loading) {
  if (!loading) Owners().desc.MakeAutoParamBlocks(this);
}

class ParamBlock2Test : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    Owners().accessor.log = &accessorLog;
  }
  void TearDown() override { Owners().accessor.log = nullptr; }
  BlockOwner* NewOwner() { return loose(new BlockOwner(FALSE)); }

  std::vector<std::string> accessorLog;
  objtest::Loose loose;
};

TEST_F(ParamBlock2Test, TheListFormDescribesEveryParameter) {
  ParamBlockDesc2& d = Owners().params;
  EXPECT_TRUE(d.loadError.isNull()) << d.loadError.ToUTF8();
  ASSERT_EQ(d.Count(), 7);
  EXPECT_EQ(d.IndextoID(2), p_nodes);
  EXPECT_EQ(d.IDtoIndex(p_weights), 3);
  EXPECT_EQ(d.GetParamDef(p_nodes).type, TYPE_INODE_TAB);
  EXPECT_EQ(d.GetParamDef(p_nodes).tab_size, 2);
  EXPECT_STREQ(d.GetParamDef(p_size).int_name, L"size");
  EXPECT_STREQ(d.GetParamDef(p_weights).int_name, L"");
  EXPECT_EQ(d.GetParamDef(p_other).flags, P_OWNERS_REF);
  EXPECT_EQ(d.GetParamDef(p_other).refno, 1);
  EXPECT_EQ(d.GetParamDef(p_active).accessor, &Owners().accessor);
  EXPECT_EQ(d.GetParamDef(999).ID, -1);
  EXPECT_EQ(Owners().desc.GetParamBlockDescByID(0), &d);
}

TEST_F(ParamBlock2Test, AListProblemStopsReadingAndIsKept) {
  // clang-format off
  ParamBlockDesc2 bad(1, L"Bad", 0, nullptr, 0,
                      1, L"a", TYPE_FLOAT, 0, 0, p_end,
                      1, L"again", TYPE_FLOAT, 0, 0, p_end,
                      p_end);
  // clang-format on
  EXPECT_EQ(bad.Count(), 1);
  EXPECT_FALSE(bad.loadError.isNull());
}

TEST_F(ParamBlock2Test, MakeAutoParamBlocksPutsTheBlockInTheOwnersSlot) {
  BlockOwner* owner = NewOwner();
  IParamBlock2* pb = owner->Block();
  ASSERT_NE(pb, nullptr);
  EXPECT_EQ(pb->SuperClassID(), PARAMETER_BLOCK2_CLASS_ID);
  EXPECT_EQ(pb->GetOwner(), owner);
  EXPECT_EQ(pb->GetDesc(), &Owners().params);
  EXPECT_EQ(pb->GetFloat(p_size), 5.0f);
  EXPECT_EQ(pb->GetInt(p_count), 3);
  EXPECT_STREQ(pb->GetStr(p_label), L"none");
  EXPECT_EQ(pb->Count(p_weights), 3);
  EXPECT_EQ(pb->GetFloat(p_weights, 0, 2), 1.0f);
}

TEST_F(ParamBlock2Test, ABlockWithoutOwnerAnswersNone) {
  IParamBlock2* pb = loose(CreateParameterBlock2(&Owners().params, nullptr));
  MessageListener holder;
  holder.Watch(pb);
  EXPECT_EQ(pb->GetOwner(), nullptr);
  EXPECT_FALSE(pb->SetValue(p_other, 0, static_cast<ReferenceTarget*>(pb)));
}

// Slots: p_size 1, p_nodes one per element, p_weights one per element;
// p_count (no slot), p_other (the owner's) and the rest own none.
TEST_F(ParamBlock2Test, ReferenceNumbersFollowParametersThenElements) {
  IParamBlock2* pb = NewOwner()->Block();
  struct Case {
    int index, tab, ref;
  };
  const Case before[] = {{0, 0, 0}, {1, 0, -1}, {2, 0, 1}, {2, 1, 2}, {2, 2, -1}, {3, 0, 3}, {3, 2, 5}, {4, 0, -1}};
  for (const Case& c : before) EXPECT_EQ(pb->GetRefNum(c.index, c.tab), c.ref) << c.index << "/" << c.tab;
  EXPECT_EQ(pb->NumRefs(), 6);

  pb->SetCount(p_nodes, 3);
  const Case after[] = {{2, 2, 3}, {3, 0, 4}, {3, 2, 6}};
  for (const Case& c : after) EXPECT_EQ(pb->GetRefNum(c.index, c.tab), c.ref) << c.index << "/" << c.tab;
  EXPECT_EQ(pb->NumRefs(), 7);

  // Sub-anims: the animatable elements only.
  EXPECT_EQ(pb->NumSubs(), 4);
  int tab = -1;
  EXPECT_EQ(pb->AnimNumToParamNum(2, tab), 3);
  EXPECT_EQ(tab, 1);
  EXPECT_EQ(pb->SubNumToRefNum(2), 5);
  EXPECT_EQ(pb->GetAnimNum(3, 1), 2);
}

TEST_F(ParamBlock2Test, ValueIsStoredAndAnnouncedBeforeTheAccessorHearsIt) {
  BlockOwner* owner = NewOwner();
  IParamBlock2* pb = owner->Block();
  std::vector<std::string> order;
  MessageListener listener;
  listener.Watch(pb);
  listener.onHeard = [&](const MessageListener::Heard& h) {
    int tab = 0;
    ParamID id = pb->LastNotifyParamID(tab);
    order.push_back("msg " + std::to_string(h.msg) + " id " + std::to_string(id) + " value " +
                    std::to_string(pb->GetInt(p_active)));
  };
  Owners().accessor.log = &order;
  pb->SetValue(p_active, 0, FALSE);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], "msg 80 id 16 value 0");
  EXPECT_EQ(order[1], "set 16[0] v=0 stored=0");
  EXPECT_EQ(pb->LastNotifyParamID(), -1);  // only while a message is on its way
}

TEST_F(ParamBlock2Test, LastNotifiedElementNamesTheTableEntryAndTheWholeTable) {
  IParamBlock2* pb = NewOwner()->Block();
  std::vector<std::pair<int, int>> seen;
  MessageListener listener;
  listener.Watch(pb);
  listener.onHeard = [&](const MessageListener::Heard&) {
    int tab = 0;
    int id = pb->LastNotifyParamID(tab);
    seen.emplace_back(id, tab);
  };
  pb->SetValue(p_weights, 0, 4.0f, 2);
  pb->SetCount(p_weights, 5);
  ASSERT_EQ(seen.size(), 3u);  // the value, then structure and change of the table
  EXPECT_EQ(seen[0], std::make_pair(int{p_weights}, 2));
  EXPECT_EQ(seen[1], std::make_pair(int{p_weights}, -1));
  EXPECT_EQ(seen[2], std::make_pair(int{p_weights}, -1));
  EXPECT_EQ(listener.Messages(),
            (std::vector<RefMessage>{REFMSG_CHANGE, REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
}

TEST_F(ParamBlock2Test, WrongKindsAndPlacesAreRefused) {
  IParamBlock2* pb = NewOwner()->Block();
  EXPECT_FALSE(pb->SetValue(p_label, 0, 1.0f));
  EXPECT_FALSE(pb->SetValue(p_size, 0, 1.0f, 1));  // an element of a parameter that is not a table
  EXPECT_FALSE(pb->SetValue(999, 0, 1));
  EXPECT_EQ(pb->SetCount(p_size, 4), -1);
  EXPECT_EQ(pb->GetInt(999), 0);
  EXPECT_TRUE(pb->SetValue(p_count, 0, 7.9f));  // a float into an int parameter
  EXPECT_EQ(pb->GetInt(p_count), 7);
}

// An element outside a table, just below its first entry or at its count,
// is the host's out-of-range error for a read and for a write, and a
// refused write changes nothing and tells nobody; the last entry is there.
TEST_F(ParamBlock2Test, ElementOutsideATableIsTheOutOfRangeError) {
  IParamBlock2* pb = NewOwner()->Block();
  ASSERT_EQ(pb->Count(p_weights), 3);
  ASSERT_TRUE(pb->SetValue(p_weights, 0, 4.0f, 2));
  EXPECT_FLOAT_EQ(pb->GetFloat(p_weights, 0, 2), 4.0f);
  MessageListener listener;
  listener.Watch(pb);
  for (int tab : {-1, 3}) {
    SCOPED_TRACE(tab);
    EXPECT_THROW(pb->GetFloat(p_weights, 0, tab), MAXException);
    Interval valid = FOREVER;
    float f = 0;
    EXPECT_THROW(pb->GetValue(p_weights, 0, f, valid, tab), MAXException);
    EXPECT_THROW(pb->SetValue(p_weights, 0, 1.0f, tab), MAXException);
    EXPECT_THROW(pb->GetINode(p_nodes, 0, tab == 3 ? 2 : tab), MAXException);
    EXPECT_THROW(pb->SetValue(p_nodes, 0, static_cast<INode*>(nullptr), tab == 3 ? 2 : tab), MAXException);
  }
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_EQ(pb->Count(p_weights), 3);
  EXPECT_FLOAT_EQ(pb->GetFloat(p_weights, 0, 2), 4.0f);
  // An empty table has no element 0.
  ASSERT_EQ(pb->SetCount(p_weights, 0), 0);
  EXPECT_THROW(pb->GetFloat(p_weights, 0, 0), MAXException);
  EXPECT_THROW(pb->SetValue(p_weights, 0, 1.0f, 0), MAXException);
}

TEST_F(ParamBlock2Test, ControllerDrivesTheValueAndItsChangesComeThroughTheBlock) {
  IParamBlock2* pb = NewOwner()->Block();
  pb->SetValue(p_size, 0, 8.0f);
  auto* c = static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
  ASSERT_TRUE(pb->SetController(p_size, 0, c, TRUE));
  EXPECT_EQ(pb->GetController(p_size), c);
  EXPECT_EQ(pb->GetReference(0), c);
  EXPECT_EQ(pb->SubAnim(0), c);
  Interval valid = FOREVER;
  float v = 0;
  c->GetValue(0, &v, valid);
  EXPECT_EQ(v, 8.0f);  // took the value over

  std::vector<int> ids;
  MessageListener listener;
  listener.Watch(pb);
  listener.onHeard = [&](const MessageListener::Heard& h) {
    if (h.msg == REFMSG_CHANGE) ids.push_back(pb->LastNotifyParamID());
  };
  float nine = 9;
  c->SetValue(0, &nine);
  EXPECT_EQ(pb->GetFloat(p_size), 9.0f);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0], p_size);
  EXPECT_EQ(listener.heard.back().from, pb);

  // A new controller without carrying the value over starts from its own.
  auto* fresh = static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
  ASSERT_TRUE(pb->SetController(p_size, 0, fresh, FALSE));
  EXPECT_EQ(pb->GetFloat(p_size), 0.0f);
  // Removing it leaves its value in the parameter.
  float three = 3;
  fresh->SetValue(0, &three);
  ASSERT_TRUE(pb->SetController(p_size, 0, nullptr));
  EXPECT_EQ(pb->GetController(p_size), nullptr);
  EXPECT_EQ(pb->GetFloat(p_size), 3.0f);
  // A controller of another kind is refused.
  auto* point = loose(static_cast<Control*>(CreateInstance(CTRL_POINT3_CLASS_ID, POINT3_CONTROL_CLASS_ID)));
  EXPECT_FALSE(pb->SetController(p_size, 0, point));
}

TEST_F(ParamBlock2Test, OwnersReferenceLivesInTheOwnersSlot) {
  BlockOwner* owner = NewOwner();
  IParamBlock2* pb = owner->Block();
  BlockOwner* other = NewOwner();
  ASSERT_TRUE(pb->SetValue(p_other, 0, static_cast<ReferenceTarget*>(other)));
  EXPECT_EQ(owner->GetReference(1), other);
  EXPECT_EQ(pb->GetReferenceTarget(p_other), other);
  EXPECT_EQ(pb->NumRefs(), 6);  // not one of the block's slots
}

TEST_F(ParamBlock2Test, UndoRestoresValuesCountsAndReferencesAndAnnouncesThem) {
  BlockOwner* owner = NewOwner();
  IParamBlock2* pb = owner->Block();
  INode* node = GetCOREInterface()->CreateObjectNode(
      loose(static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID))));
  pb->SetValue(p_nodes, 0, node, 1);
  Undoable([&] {
    pb->SetValue(p_label, 0, L"changed");
    pb->SetValue(p_active, 0, FALSE);
    pb->Delete(p_nodes, 0, 2);
  });
  EXPECT_EQ(pb->Count(p_nodes), 0);
  EXPECT_EQ(pb->NumRefs(), 4);

  MessageListener listener;
  listener.Watch(pb);
  accessorLog.clear();
  ASSERT_TRUE(theHold.Undo());
  EXPECT_STREQ(pb->GetStr(p_label), L"none");
  EXPECT_EQ(pb->GetInt(p_active), TRUE);
  ASSERT_EQ(pb->Count(p_nodes), 2);
  EXPECT_EQ(pb->GetINode(p_nodes, 0, 1), node);
  EXPECT_EQ(pb->GetReference(2), node);
  EXPECT_TRUE(accessorLog.empty());  // undo does not run the accessor
  EXPECT_GE(listener.Count(REFMSG_CHANGE), 3);

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(pb->Count(p_nodes), 0);
  EXPECT_STREQ(pb->GetStr(p_label), L"changed");
}

// A user's callback that the undo runs shortens the table (with nothing
// held) before the undo puts the count it took back: the elements' place is
// gone and the table keeps what the callback left, whole and in bounds.
TEST_F(ParamBlock2Test, UndoOfACountAfterTheTableWasShortenedStaysInTheTable) {
  struct Case {
    int undone;  // the count the undone edit set, from 3
    int then;    // the count set afterwards with nothing held
    int shown;   // the count after the undo
    int redone;  // the count after the redo
  };
  for (const Case c : {Case{1, 0, 0, 0}, Case{5, 2, 2, 2}, Case{5, 4, 3, 5}}) {
    SCOPED_TRACE(c.undone);
    IParamBlock2* pb = NewOwner()->Block();
    Undoable([&] { pb->SetCount(p_weights, c.undone); });
    ASSERT_FALSE(theHold.Holding());
    pb->SetCount(p_weights, c.then);
    ASSERT_TRUE(theHold.Undo());
    ASSERT_EQ(pb->Count(p_weights), c.shown);
    for (int i = 0; i < c.shown; ++i) EXPECT_EQ(pb->GetFloat(p_weights, 0, i), 1.0f);
    ASSERT_TRUE(theHold.Redo());
    EXPECT_EQ(pb->Count(p_weights), c.redone);
  }
}

TEST_F(ParamBlock2Test, ResetAllPutsResetParametersBackAndTellsTheAccessor) {
  IParamBlock2* pb = NewOwner()->Block();
  pb->SetValue(p_active, 0, FALSE);
  pb->SetValue(p_count, 0, 9);
  accessorLog.clear();
  pb->ResetAll();
  EXPECT_EQ(pb->GetInt(p_active), TRUE);
  EXPECT_EQ(pb->GetInt(p_count), 9);  // not a reset-to-default parameter
  ASSERT_EQ(accessorLog.size(), 1u);
  EXPECT_EQ(accessorLog[0], "set 16[0] v=1 stored=1");
}

TEST_F(ParamBlock2Test, CloneCopiesValuesAndControllersButSharesNodes) {
  BlockOwner* owner = NewOwner();
  IParamBlock2* pb = owner->Block();
  INode* node = GetCOREInterface()->CreateObjectNode(
      loose(static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID))));
  pb->SetValue(p_nodes, 0, node, 0);
  pb->SetValue(p_label, 0, L"copied");
  auto* c = static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
  pb->SetController(p_weights, 1, c);
  auto* copy = loose(static_cast<BlockOwner*>(CloneRefHierarchy(owner)));
  IParamBlock2* cb = copy->Block();
  ASSERT_NE(cb, nullptr);
  EXPECT_NE(cb, pb);
  EXPECT_EQ(cb->GetOwner(), copy);
  EXPECT_STREQ(cb->GetStr(p_label), L"copied");
  EXPECT_EQ(cb->GetINode(p_nodes, 0, 0), node);
  ASSERT_NE(cb->GetController(p_weights, 1), nullptr);
  EXPECT_NE(cb->GetController(p_weights, 1), c);
}

TEST_F(ParamBlock2Test, SavedValuesComeBackExceptTransientOnes) {
  Interface* ip = GetCOREInterface();
  BlockOwner* owner = new BlockOwner(FALSE);
  auto* helper = static_cast<DummyObject*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID));
  INode* node = ip->CreateObjectNode(helper, L"Holder");
  IParamBlock2* pb = owner->Block();
  pb->SetValue(p_size, 0, 12.5f);
  pb->SetValue(p_label, 0, L"kept");
  pb->SetValue(p_active, 0, FALSE);
  pb->SetCount(p_weights, 4);
  pb->SetValue(p_weights, 0, 0.25f, 3);
  pb->SetValue(p_nodes, 0, node, 1);
  auto* c = static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
  pb->SetController(p_weights, 0, c);
  pb->SetValue(p_other, 0, static_cast<ReferenceTarget*>(c));
  // The scene holds the owner through a helper object that references it.
  host::ConfigurableClassSpec spec;
  spec.superClassID = HELPER_CLASS_ID;
  spec.classID = Class_ID(0x7e57b10c, 3);
  spec.className = L"OwnerHolder";
  spec.numRefs = 1;
  auto* holder = static_cast<ReferenceTarget*>(host::CreateConfigurable(spec));
  holder->ReplaceReference(0, owner);
  ip->CreateObjectNode(static_cast<Object*>(holder), L"OwnerNode");

  std::string path = host::TestTempFolder() + "/blocks.max";
  host::SaveScene(WStr::FromUTF8(path));
  host::OpenScene(WStr::FromUTF8(path));

  INode* loadedNode = ip->GetINodeByName(L"OwnerNode");
  ASSERT_NE(loadedNode, nullptr);
  auto* loadedOwner = dynamic_cast<BlockOwner*>(loadedNode->GetObjectRef()->GetReference(0));
  ASSERT_NE(loadedOwner, nullptr);
  IParamBlock2* lb = loadedOwner->Block();
  ASSERT_NE(lb, nullptr);
  EXPECT_EQ(lb->GetOwner(), loadedOwner);
  EXPECT_EQ(lb->GetFloat(p_size), 12.5f);
  EXPECT_STREQ(lb->GetStr(p_label), L"kept");
  EXPECT_EQ(lb->GetInt(p_active), TRUE);  // transient: back to its default
  ASSERT_EQ(lb->Count(p_weights), 4);
  EXPECT_EQ(lb->GetFloat(p_weights, 0, 3), 0.25f);
  ASSERT_NE(lb->GetController(p_weights, 0), nullptr);
  EXPECT_EQ(lb->GetINode(p_nodes, 0, 1), ip->GetINodeByName(L"Holder"));
  EXPECT_EQ(lb->GetReferenceTarget(p_other), lb->GetController(p_weights, 0));
}

}  // namespace

namespace {

// Values of class type pass through the description list by value, as
// plug-ins write them; each is read whole and the list stays in step
// after it (the entries that follow read their own values).
TEST(ParamBlockDescList, ClassTypeValuesPassByValueAndKeepTheListInStep) {
  Matrix3 tm;
  tm.SetRow(0, Point3(1, 2, 3));
  tm.SetRow(3, Point3(-4, 5.5f, 6));
  const Class_ID wanted(0x12345678, 0x9abcdef0);
  // clang-format off
  ParamBlockDesc2 desc(11, L"ClassValues", 0, nullptr, 0,
      1, L"uv", TYPE_POINT2, 0, 0, p_default, Point2(1.5f, -2), p_end,
      2, L"offset", TYPE_POINT3, 0, 0, p_default, Point3(7, 8, 9), p_end,
      3, L"tint", TYPE_FRGBA, 0, 0, p_default, Point4{0.25f, 0.5f, 0.75f, 1}, p_end,
      4, L"frame", TYPE_MATRIX3, 0, 0, p_default, tm, p_end,
      5, L"target", TYPE_REFTARG, 0, 0, p_classID, wanted, p_sclassID, 0x60, p_end,
      6, L"after", TYPE_INT, 0, 0, p_default, 42, p_range, -3, 99, p_end,
      p_end);
  // clang-format on
  ASSERT_TRUE(desc.loadError.isNull()) << desc.loadError.ToUTF8();
  EXPECT_EQ(desc.GetParamDef(1).def_p2.x, 1.5f);
  EXPECT_EQ(desc.GetParamDef(1).def_p2.y, -2.0f);
  EXPECT_EQ(desc.GetParamDef(2).def_p, Point3(7, 8, 9));
  const Point4 tint = desc.GetParamDef(3).def_p4;
  EXPECT_TRUE(tint.x == 0.25f && tint.y == 0.5f && tint.z == 0.75f && tint.w == 1.0f);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(desc.GetParamDef(4).def_m.GetRow(row), tm.GetRow(row)) << row;
  EXPECT_EQ(desc.GetParamDef(4).def_m.GetIdentFlags(), tm.GetIdentFlags());
  EXPECT_EQ(desc.GetParamDef(5).class_ID, wanted);
  EXPECT_EQ(desc.GetParamDef(5).sclass_ID, 0x60u);
  EXPECT_EQ(desc.GetParamDef(6).def_i, 42);
  EXPECT_EQ(desc.GetParamDef(6).range_low, -3.0f);
  EXPECT_EQ(desc.GetParamDef(6).range_high, 99.0f);
}

}  // namespace
