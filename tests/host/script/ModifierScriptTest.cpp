// Modifier stacks from scripts: adding and deleting modifiers, their names
// and on/off states, copies of a node that share its pipeline, and the
// Data Channel's named operator entries.
#include <gtest/gtest.h>

#include <algorithm>

#include "DerivedObject.h"
#include "Hold.h"
#include "HostReset.h"
#include "Interface.h"
#include "ModifierStack.h"
#include "Notify.h"
#include "NotifyCodes.h"
#include "SceneEvents.h"
#include "ScriptFixture.h"

namespace {

using scripttest::Exec;

using ModifierScript = ScriptFixture;

TEST_F(ModifierScript, NamesAndStatesOfModifiers) {
  Run(L"b = box name:\"Box01\"\naddModifier b (bend name:\"Low\")\naddModifier b (bend name:\"Top\")\n");
  EXPECT_EQ(Show(L"b.modifiers[1].name"), WStr(L"Top"));
  Run(L"b.modifiers[1].name = \"Renamed\"\nb.modifiers[2].enabled = false\nb.modifiers[2].enabledInViews = false");
  EXPECT_EQ(Show(L"b.modifiers[1].name"), WStr(L"Renamed"));
  EXPECT_EQ(Show(L"b.modifiers[2].enabled"), WStr(L"false"));
  EXPECT_EQ(Show(L"b.modifiers[2].enabledInViews"), WStr(L"false"));
  EXPECT_EQ(Show(L"b.modifiers[2].enabledInRender"), WStr(L"true"));
  EXPECT_FALSE(Exec(L"b.modifiers[2].enabled = 3").ok);
}

TEST_F(ModifierScript, DeleteModifierByValueOrIndex) {
  Run(L"b = box name:\"Box01\"\naddModifier b (bend name:\"Low\")\naddModifier b (bend name:\"Top\")\n"
      L"addModifier b (bendWSM name:\"W\")");
  EXPECT_EQ(Show(L"deleteModifier b b.modifiers[1]"), WStr(L"true"));
  EXPECT_EQ(Show(L"b.modifiers.count"), WStr(L"1"));
  EXPECT_EQ(Show(L"deleteModifier b 1"), WStr(L"true"));
  EXPECT_EQ(Show(L"deleteModifier b 1"), WStr(L"false"));
  INode* node = GetCOREInterface()->GetINodeByName(L"Box01");
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->GetWSMDerivedObject(), nullptr);
  EXPECT_EQ(node->GetWSMDerivedObject()->NumModifiers(), 0);
  EXPECT_FALSE(Exec(L"deleteModifier b \"Top\"").ok);
}

TEST_F(ModifierScript, InstanceSharesTheStackAndReferenceAddsItsOwn) {
  Run(L"b = box name:\"Box01\"\naddModifier b (bend name:\"Low\")\n"
      L"i = instance b\nr = reference b\naddModifier r (bend name:\"Own\")");
  INode* box = GetCOREInterface()->GetINodeByName(L"Box01");
  auto* i = dynamic_cast<INode*>(Exec(L"i").result.r);
  auto* r = dynamic_cast<INode*>(Exec(L"r").result.r);
  ASSERT_NE(i, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(i->GetObjectRef(), box->GetObjectRef());
  std::vector<IDerivedObject*> levels = host::NodeStackLevels(*r);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[1], box->GetObjectRef());
  EXPECT_EQ(levels[0]->GetModifier(0)->GetName(false), WStr(L"Own"));
  EXPECT_EQ(host::NodeStackLevels(*box).size(), 1u);
}

// A user's stack edit reaches the node's dependents as the pipeline change
// first and the derived object's structure notice after it.
class Listener : public ReferenceMaker {
 public:
  explicit Listener(INode* node) { ReplaceReference(0, node); }
  ~Listener() override { DeleteAllRefsFromMe(); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int) override { return node_; }
  void SetReference(int, RefTargetHandle t) override { node_ = t; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override {
    if (message == REFMSG_OBREF_CHANGE || message == REFMSG_SUBANIM_STRUCTURE_CHANGED) heard.push_back(message);
    return REF_SUCCEED;
  }
  std::vector<RefMessage> heard;

 private:
  RefTargetHandle node_ = nullptr;
};

TEST_F(ModifierScript, StackEditsAnnounceThePipelineBeforeTheStructure) {
  Run(L"b = box name:\"Box01\"\naddModifier b (bend name:\"Low\")");
  INode* box = GetCOREInterface()->GetINodeByName(L"Box01");
  Listener listener(box);
  Run(L"addModifier b (bend name:\"Top\")");
  ASSERT_GE(listener.heard.size(), 2u);
  EXPECT_EQ(listener.heard.front(), REFMSG_OBREF_CHANGE);
  EXPECT_EQ(listener.heard.back(), REFMSG_SUBANIM_STRUCTURE_CHANGED);
  listener.heard.clear();
  Run(L"deleteModifier b 1");
  ASSERT_GE(listener.heard.size(), 2u);
  EXPECT_EQ(listener.heard.front(), REFMSG_OBREF_CHANGE);
  EXPECT_EQ(listener.heard.back(), REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

// The scene hears a stack edit's structure change: 214 while the edit is
// under way, 213 once the derived object's dependents have heard it, both
// naming the edited derived object; an undo announces it again with 213.
TEST_F(ModifierScript, StackEditsTellTheSceneTheStructureIsChangingThenChanged) {
  Run(L"b = box name:\"Box01\"\naddModifier b (bend name:\"Low\")");
  INode* box = GetCOREInterface()->GetINodeByName(L"Box01");
  Animatable* level = box->GetObjectRef();
  struct Heard {
    int code;
    Animatable* anim;
    int subAnim;
    bool dependentsHeard;
  };
  struct Recorder {
    Listener* listener;
    std::vector<Heard> heard;
    static void Proc(void* param, NotifyInfo* info) {
      auto* self = static_cast<Recorder*>(param);
      auto* change = static_cast<SubAnimStructureChange*>(info->callParam);
      const auto& msgs = self->listener->heard;
      self->heard.push_back({info->intcode, change->anim, change->subAnim,
                             std::count(msgs.begin(), msgs.end(), REFMSG_SUBANIM_STRUCTURE_CHANGED) > 0});
    }
  };
  Listener listener(box);
  Recorder recorder{&listener, {}};
  RegisterNotification(&Recorder::Proc, &recorder, NOTIFY_SUBANIM_STRUCTURE_CHANGING);
  RegisterNotification(&Recorder::Proc, &recorder, NOTIFY_SUBANIM_STRUCTURE_CHANGED);
  for (const wchar_t* edit : {L"undo on (addModifier b (bend name:\"Top\"))", L"undo on (deleteModifier b 1)"}) {
    recorder.heard.clear();
    listener.heard.clear();
    Run(edit);
    ASSERT_EQ(recorder.heard.size(), 2u) << WStr(edit).ToUTF8();
    EXPECT_EQ(recorder.heard[0].code, NOTIFY_SUBANIM_STRUCTURE_CHANGING);
    EXPECT_FALSE(recorder.heard[0].dependentsHeard);
    EXPECT_EQ(recorder.heard[1].code, NOTIFY_SUBANIM_STRUCTURE_CHANGED);
    EXPECT_TRUE(recorder.heard[1].dependentsHeard);
    for (const Heard& h : recorder.heard) {
      EXPECT_EQ(h.anim, level);
      EXPECT_EQ(h.subAnim, -1);
    }
  }
  recorder.heard.clear();
  ASSERT_TRUE(theHold.Undo());  // "Top" comes back
  EXPECT_EQ(Show(L"b.modifiers[1].name"), WStr(L"Top"));
  ASSERT_FALSE(recorder.heard.empty());
  EXPECT_EQ(recorder.heard.back().code, NOTIFY_SUBANIM_STRUCTURE_CHANGED);
  for (const Heard& h : recorder.heard) EXPECT_EQ(h.anim, level);
  UnRegisterNotification(&Recorder::Proc, &recorder, NOTIFY_SUBANIM_STRUCTURE_CHANGING);
  UnRegisterNotification(&Recorder::Proc, &recorder, NOTIFY_SUBANIM_STRUCTURE_CHANGED);
}

// A modifier edit on a level that instances share changes each of their
// pipelines: every node holding the level tells its dependents and gets a
// scene event, not only the node the edit was made on. A level of one
// node's own is announced by that node alone.
class ModelEvents : public INodeEventCallback {
 public:
  void ModelStructured(NodeKeyTab& nodes) override {
    for (NodeEventNamespace::NodeKey key : nodes) keys.push_back(key);
  }
  std::vector<NodeEventNamespace::NodeKey> keys;
};

struct SharedEditCase {
  const char* name;
  const wchar_t* edit;
  bool boxHears, instanceHears, referenceHears;
};
void PrintTo(const SharedEditCase& c, std::ostream* os) { *os << c.name; }

class SharedStackEditTest : public ScriptFixture, public ::testing::WithParamInterface<SharedEditCase> {};

TEST_P(SharedStackEditTest, EveryNodeSharingTheEditedLevelAnnouncesIt) {
  const SharedEditCase& c = GetParam();
  Run(L"b = box name:\"Box01\"\naddModifier b (bend name:\"Low\")\n"
      L"i = instance b\nr = reference b\naddModifier r (bend name:\"Own\")");
  INode* nodes[3] = {GetCOREInterface()->GetINodeByName(L"Box01"), dynamic_cast<INode*>(Exec(L"i").result.r),
                     dynamic_cast<INode*>(Exec(L"r").result.r)};
  const bool expected[3] = {c.boxHears, c.instanceHears, c.referenceHears};
  Listener listeners[3] = {Listener(nodes[0]), Listener(nodes[1]), Listener(nodes[2])};
  host::DeliverPendingNodeEvents();
  ModelEvents events;
  const CallbackKey key = GetISceneEventManager()->RegisterCallback(&events);
  Run(c.edit);
  host::DeliverPendingNodeEvents();
  GetISceneEventManager()->UnRegisterCallback(key);
  for (int n = 0; n < 3; ++n) {
    const auto& heard = listeners[n].heard;
    EXPECT_EQ(std::count(heard.begin(), heard.end(), REFMSG_OBREF_CHANGE) == 1, expected[n]) << n;
    const NodeEventNamespace::NodeKey k = Animatable::GetHandleByAnim(nodes[n]);
    EXPECT_EQ(std::count(events.keys.begin(), events.keys.end(), k) == 1, expected[n]) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SharedStackEditTest,
    ::testing::Values(SharedEditCase{"AddOnTheSharedLevel", L"addModifier i (bend name:\"Top\")", true, true, true},
                      SharedEditCase{"DeleteFromTheSharedLevel", L"deleteModifier b 1", true, true, true},
                      SharedEditCase{"AddOnTheReferencesOwnLevel", L"addModifier r (bend name:\"Mine\")", false,
                                     false, true},
                      SharedEditCase{"DeleteFromTheReferencesOwnLevel", L"deleteModifier r 1", false, false, true}),
    [](const ::testing::TestParamInfo<SharedEditCase>& info) { return std::string(info.param.name); });

// A modifier put on a node whose object has no stack yet gets a new stack
// that stands where the bare object stood for every user of the object: an
// instance shows the modifier too, a reference's own level stands on the
// new stack, a copy is left alone. Undo takes every user back to the bare
// object, redo puts the shared stack back.
struct BareObjectCase {
  const char* name;
  const wchar_t* share;  // makes "o" from "b"
  const wchar_t* edited;  // the node the modifier goes on
  bool otherShows;  // "o" shows the new modifier
};
void PrintTo(const BareObjectCase& c, std::ostream* os) { *os << c.name; }

class BareObjectStackTest : public ScriptFixture, public ::testing::WithParamInterface<BareObjectCase> {};

TEST_P(BareObjectStackTest, TheNewStackStandsWhereTheObjectStoodForEveryUser) {
  const BareObjectCase& c = GetParam();
  Run(WStr(L"b = box name:\"Box01\"\no = ") + c.share + L" b");
  INode* box = GetCOREInterface()->GetINodeByName(L"Box01");
  auto* other = dynamic_cast<INode*>(Exec(L"o").result.r);
  ASSERT_NE(other, nullptr);
  Object* bare = box->GetObjectRef();
  Object* otherBefore = other->GetObjectRef();
  Listener listener(other);
  Run(WStr(L"undo on (addModifier ") + c.edited + L" (bend name:\"New\"))");
  // A node shows the modifier when some level of its stack holds it.
  auto shows = [](INode* node) {
    for (IDerivedObject* d : host::NodeStackLevels(*node))
      for (int i = 0; i < d->NumModifiers(); ++i)
        if (d->GetModifier(i)->GetName(false) == WStr(L"New")) return true;
    return false;
  };
  INode* edited = WStr(c.edited) == WStr(L"b") ? box : other;
  EXPECT_TRUE(shows(edited));
  EXPECT_EQ(shows(other), c.otherShows);
  EXPECT_EQ(std::count(listener.heard.begin(), listener.heard.end(), REFMSG_OBREF_CHANGE) > 0, c.otherShows);
  if (c.otherShows) {
    const std::vector<IDerivedObject*> boxLevels = host::NodeStackLevels(*box);
    ASSERT_FALSE(boxLevels.empty());
    IDerivedObject* level = boxLevels.back();
    EXPECT_EQ(level->GetObjRef(), bare);
    const std::vector<IDerivedObject*> otherLevels = host::NodeStackLevels(*other);
    ASSERT_FALSE(otherLevels.empty());
    EXPECT_EQ(otherLevels.back(), level);
  }
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(box->GetObjectRef(), bare);
  EXPECT_EQ(other->GetObjectRef(), otherBefore);
  EXPECT_EQ(Show(L"b.modifiers.count"), WStr(L"0"));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(shows(edited));
  EXPECT_EQ(shows(other), c.otherShows);
}

INSTANTIATE_TEST_SUITE_P(
    Users, BareObjectStackTest,
    ::testing::Values(BareObjectCase{"InstanceGetsIt", L"instance", L"o", true},
                      BareObjectCase{"OriginalOfAnInstanceGetsIt", L"instance", L"b", true},
                      BareObjectCase{"ReferenceGetsItBelowItsOwnLevel", L"reference", L"b", true},
                      BareObjectCase{"CopyDoesNotGetIt", L"copy", L"b", false}),
    [](const ::testing::TestParamInfo<BareObjectCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A deleted Data Channel operator keeps its entry in the table under the
// name "Deleted"; the delete is undone and redone as a whole and the mark
// goes through a save and an open.
TEST_F(ModifierScript, DeletedDataChannelOperatorKeepsItsEntryNamedDeleted) {
  Run(L"b = box name:\"Box01\"\nm = dataChannel()\naddModifier b m\n"
      L"dataChannelAddOperator m\ndataChannelAddOperator m");
  EXPECT_EQ(Show(L"dataChannelOperatorName m 2"), WStr(L"Operator"));
  Run(L"undo on (dataChannelDeleteOperator m 2)");
  EXPECT_EQ(Show(L"m.operators.count"), WStr(L"2"));
  EXPECT_EQ(Show(L"dataChannelOperatorName m 1"), WStr(L"Operator"));
  EXPECT_EQ(Show(L"dataChannelOperatorName m 2"), WStr(L"Deleted"));
  EXPECT_EQ(Show(L"dataChannelDeleteOperator m 2"), WStr(L"false"));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Show(L"dataChannelOperatorName m 2"), WStr(L"Operator"));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Show(L"dataChannelOperatorName m 2"), WStr(L"Deleted"));

  const WStr path = WStr::FromUTF8(host::TestTempFolder() + "/channel.max");
  EXPECT_EQ(Show(L"saveMaxFile @\"" + path + L"\""), WStr(L"true"));
  Run(L"resetMaxFile #noPrompt\nloadMaxFile @\"" + path + L"\"\nm = $Box01.modifiers[1]");
  EXPECT_EQ(Show(L"m.operators.count"), WStr(L"2"));
  EXPECT_EQ(Show(L"dataChannelOperatorName m 1"), WStr(L"Operator"));
  EXPECT_EQ(Show(L"dataChannelOperatorName m 2"), WStr(L"Deleted"));
}

// A helper hands no geometry up its pipeline: an object-space modifier is
// refused with an error and the node keeps its bare object; a world-space
// one (bound in world space, after the object) is taken, and a geometry
// object still takes an object-space one.
TEST_F(ModifierScript, AHelperObjectTakesNoObjectSpaceModifier) {
  Run(L"d = dummy name:\"Helper01\"\nb = box name:\"Box01\"");
  INode* helper = GetCOREInterface()->GetINodeByName(L"Helper01");
  ASSERT_NE(helper, nullptr);
  Object* bare = helper->GetObjectRef();
  const scripttest::Outcome refused = Exec(L"addModifier d (bend name:\"Low\")");
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.ToUTF8().find("helper object takes no modifiers"), std::string::npos) << refused.error.ToUTF8();
  EXPECT_EQ(helper->GetObjectRef(), bare);
  EXPECT_EQ(Show(L"d.modifiers.count"), WStr(L"0"));
  EXPECT_TRUE(Exec(L"addModifier d (bendWSM name:\"W\")").ok);
  EXPECT_EQ(helper->GetObjectRef(), bare);
  EXPECT_TRUE(Exec(L"addModifier b (bend name:\"Low\")").ok);
  EXPECT_EQ(Show(L"b.modifiers.count"), WStr(L"1"));
}

}  // namespace
