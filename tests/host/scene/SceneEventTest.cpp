// The selection, the scene event manager's batches and named selection
// sets.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>

#include "HostReset.h"
#include "MaxScript.h"
#include "NamedSelSets.h"
#include "SceneTestUtil.h"

using namespace scenetest;

namespace {

// Records each callback's kind in calls and each batch of keys in keys. keys[i] is the i-th keyed
// batch, not the i-th call, because CallbackEnd adds "end" with no key list.
class EventLog : public INodeEventCallback {
 public:
  void GroupChanged(NodeKeyTab& nodes) override { Keep("group", nodes); }
  void SelectionChanged(NodeKeyTab& nodes) override {
    Keep("selection", nodes);
    // Unregistering from inside the callback relies on key having been set from RegisterCallback
    // before delivery. ACallbackMayUnregisterItselfWhileCalled then expects no "end" after it.
    if (unregisterOnSelection) GetISceneEventManager()->UnRegisterCallback(key);
  }
  void NameChanged(NodeKeyTab& nodes) override { Keep("name", nodes); }
  void Deleted(NodeKeyTab& nodes) override { Keep("deleted", nodes); }
  void CallbackEnd() override { calls.push_back("end"); }

  // Copies the keys into a vector of its own, so tests compare whole batches with std::vector
  // equality.
  void Keep(const char* what, NodeKeyTab& nodes) {
    calls.push_back(what);
    keys.push_back(std::vector<NodeEventNamespace::NodeKey>(nodes.begin(), nodes.end()));
  }
  std::vector<std::string> calls;
  std::vector<std::vector<NodeEventNamespace::NodeKey>> keys;
  CallbackKey key = 0;
  bool unregisterOnSelection = false;
};

using SceneEvents = HostFixture;

TEST_F(SceneEvents, EventsWaitForTheDeliveryPointAndComeOncePerKey) {
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  EventLog log;
  ISceneEventManager* sem = GetCOREInterface()->GetISceneEventManager();
  log.key = sem->RegisterCallback(&log, FALSE, 0, FALSE);

  // Three group edits over a and b and one rename. All must stay queued until
  // DeliverPendingNodeEvents, so calls is still empty at the check below.
  a->SetGroupMember(TRUE);
  b->SetGroupHead(TRUE);
  a->SetGroupMemberOpen(TRUE);
  a->SetName(L"A2");
  EXPECT_TRUE(log.calls.empty());

  host::DeliverPendingNodeEvents();

  // One batch per event kind, group before name. a was touched twice by group edits but appears
  // once, ahead of b.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"group", "name", "end"}));
  AnimHandle ka = Animatable::GetHandleByAnim(a), kb = Animatable::GetHandleByAnim(b);
  EXPECT_EQ(log.keys[0], (std::vector<NodeEventNamespace::NodeKey>{ka, kb}));
  EXPECT_EQ(Animatable::GetAnimByHandle(log.keys[0][0]), a);
  // A delivery with nothing queued calls nothing, not even CallbackEnd.
  host::DeliverPendingNodeEvents();
  EXPECT_EQ(log.calls.size(), 3u);  // nothing new
  sem->UnRegisterCallback(log.key);
}

// More keys than a batch starts with room for, each queued twice in a
// mixed order: every key still comes once, where it was first queued, and
// the next batch starts empty.
TEST_F(SceneEvents, ManyKeysComeOnceEachInTheOrderFirstQueued) {
  // 300 nodes, so the loop below queues 600 renames.
  constexpr int kNodes = 300;
  std::vector<INode*> nodes;
  for (int i = 0; i < kNodes; ++i) nodes.push_back(MakeNode((L"N" + std::to_wstring(i)).c_str()));
  EventLog log;
  ISceneEventManager* sem = GetCOREInterface()->GetISceneEventManager();
  log.key = sem->RegisterCallback(&log, FALSE, 0, FALSE);

  std::vector<NodeEventNamespace::NodeKey> expected;
  for (int i = 0; i < kNodes; ++i) {
    nodes[static_cast<size_t>(i)]->SetName((L"M" + std::to_wstring(i)).c_str());
    expected.push_back(Animatable::GetHandleByAnim(nodes[static_cast<size_t>(i)]));
    // A node renamed before again, from the back.
    INode* back = nodes[static_cast<size_t>(kNodes - 1 - i / 2)];
    back->SetName((L"R" + std::to_wstring(i)).c_str());
    expected.push_back(Animatable::GetHandleByAnim(back));
  }
  // Each key in the place it was first queued.
  std::vector<NodeEventNamespace::NodeKey> firstPlaces;
  for (NodeEventNamespace::NodeKey k : expected)
    if (std::find(firstPlaces.begin(), firstPlaces.end(), k) == firstPlaces.end()) firstPlaces.push_back(k);
  // Every node is renamed at least once, so each of the 300 keys has exactly one first place.
  ASSERT_EQ(firstPlaces.size(), static_cast<size_t>(kNodes));

  host::DeliverPendingNodeEvents();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"name", "end"}));
  EXPECT_EQ(log.keys[0], firstPlaces);

  // The previous delivery emptied the queue, so this batch must hold only nodes[7].
  nodes[7]->SetName(L"again");
  host::DeliverPendingNodeEvents();
  ASSERT_EQ(log.keys.size(), 2u);
  EXPECT_EQ(log.keys[1], (std::vector<NodeEventNamespace::NodeKey>{Animatable::GetHandleByAnim(nodes[7])}));
  sem->UnRegisterCallback(log.key);
}

// Keys far apart (thousands of handles between them, as in a long session)
// and a key queued again after others: each comes once, where it was first
// queued, in this batch and in the next.
TEST_F(SceneEvents, KeysFarApartComeOnceEach) {
  INode* first = MakeNode(L"First");
  std::vector<INode*> between;
  for (int i = 0; i < 1500; ++i) between.push_back(MakeNode((L"Between" + std::to_wstring(i)).c_str()));
  INode* last = MakeNode(L"Last");
  const auto key = [](INode* node) { return Animatable::GetHandleByAnim(node); };
  // Checks the handles span more than 8192, so the two end keys really are far apart.
  ASSERT_GT(key(last) - key(first), 8192u);
  EventLog log;
  ISceneEventManager* sem = GetCOREInterface()->GetISceneEventManager();
  log.key = sem->RegisterCallback(&log, FALSE, 0, FALSE);

  // The second round checks that what the first delivery left behind neither hides nor repeats
  // keys.
  for (int round = 0; round < 2; ++round) {
    last->SetName(L"L1");
    first->SetName(L"F1");
    between[600]->SetName(L"M1");
    first->SetName(L"F2");
    last->SetName(L"L2");
    between[600]->SetName(L"M2");
    host::DeliverPendingNodeEvents();
    ASSERT_EQ(log.keys.size(), static_cast<size_t>(round + 1));
    // Expected order is first-queued order (last, first, between[600]), not handle order, even
    // though last has the highest handle.
    EXPECT_EQ(log.keys.back(), (std::vector<NodeEventNamespace::NodeKey>{key(last), key(first), key(between[600])}));
  }
  sem->UnRegisterCallback(log.key);
}

TEST_F(SceneEvents, ReselectingTheSameSelectionStillFiresSelectionChanged) {
  Interface* ip = GetCOREInterface();
  INode* a = MakeNode(L"A");
  ip->SelectNode(a);
  EventLog log;
  log.key = GetISceneEventManager()->RegisterCallback(&log);

  INodeTab current;
  for (int i = 0; i < ip->GetSelNodeCount(); ++i) current.Append(ip->GetSelNode(i));
  // Reselecting exactly the current selection still counts as a selection change.
  ip->SelectNodeTab(current, TRUE);  // "select selection"
  host::DeliverPendingNodeEvents();

  EXPECT_EQ(log.calls, (std::vector<std::string>{"selection", "end"}));
  EXPECT_EQ(ip->GetSelNodeCount(), 1);
  EXPECT_TRUE(a->Selected());
  GetISceneEventManager()->UnRegisterCallback(log.key);
}

TEST_F(SceneEvents, ACallbackMayUnregisterItselfWhileCalled) {
  INode* a = MakeNode(L"A");
  EventLog log;
  log.unregisterOnSelection = true;
  log.key = GetISceneEventManager()->RegisterCallback(&log);
  GetCOREInterface()->SelectNode(a);
  a->SetGroupHead(TRUE);

  // Both the group and the selection event wait for this delivery, which calls group first.
  host::DeliverPendingNodeEvents();

  // Group comes before selection; after unregistering, not even the end.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"group", "selection"}));
  // After unregistering itself, the callback's key no longer finds it.
  EXPECT_EQ(GetISceneEventManager()->GetCallbackByKey(log.key), nullptr);
  // A further selection change reaches no one, so calls stays at two.
  GetCOREInterface()->ClearNodeSelection();
  host::DeliverPendingNodeEvents();
  EXPECT_EQ(log.calls.size(), 2u);
}

TEST_F(SceneEvents, EventsBeforeRegistrationAreNotDelivered) {
  INode* a = MakeNode(L"A");
  // This group edit is queued before registration and is never delivered to log; only the deletion
  // is.
  a->SetGroupHead(TRUE);
  EventLog log;
  log.key = GetISceneEventManager()->RegisterCallback(&log);
  GetCOREInterface()->DeleteNode(a);
  host::DeliverPendingNodeEvents();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"deleted", "end"}));
  // The deleted node's handle no longer resolves to an object.
  EXPECT_EQ(Animatable::GetAnimByHandle(log.keys[0][0]), nullptr);  // the key finds nothing now
  GetISceneEventManager()->UnRegisterCallback(log.key);
}

// A script the user runs (the executable's -e texts and script files) is a
// command of its own: its events go out when it ends, also when an error
// stopped it after an edit. A plug-in's own script run is no such point.
TEST_F(SceneEvents, EventsOfAUserScriptGoOutWhenItEnds) {
  const std::string file = (std::filesystem::path(host::TestTempFolder()) / "rename.ms").string();
  // The file holds the same rename as the text entries.
  std::ofstream(file) << "$A.name = \"B\"\n";
  struct Entry {
    const char* name;
    std::function<void()> run;
    bool delivers;
  };
  // The three user runs deliver their events when they end, even after an error. The plug-in run
  // through ExecuteMAXScriptScript does not.
  const Entry entries[] = {
      {"text", [] { WStr error; EXPECT_TRUE(host::RunScriptText(L"$A.name = \"B\"", error)); }, true},
      {"file", [&] { WStr error; EXPECT_TRUE(host::RunScriptFile(file, error)); }, true},
      {"text stopped by an error",
       [] { WStr error; EXPECT_FALSE(host::RunScriptText(L"$A.name = \"B\"\nnoSuchFunction()", error)); }, true},
      {"plug-in's run", [] { EXPECT_TRUE(ExecuteMAXScriptScript(L"$A.name = \"B\"")); }, false},
  };
  for (const Entry& e : entries) {
    INode* a = MakeNode(L"A");
    // Flushes the events of MakeNode so the log sees only what the script run sends.
    host::DeliverPendingNodeEvents();
    EventLog log;
    log.key = GetISceneEventManager()->RegisterCallback(&log);
    e.run();
    if (e.delivers) {
      EXPECT_EQ(log.calls, (std::vector<std::string>{"name", "end"})) << e.name;
    } else {
      // Nothing reaches the log here because no delivery call follows e.run().
      EXPECT_TRUE(log.calls.empty()) << e.name;
    }
    GetISceneEventManager()->UnRegisterCallback(log.key);
    // Deleting a leaves the next entry's $A matching only its own new node.
    GetCOREInterface()->DeleteNode(a);
  }
}

using NamedSets = HostFixture;

TEST_F(NamedSets, EditsBroadcastWithTheSetIndex) {
  // The manager reached as a core interface must be the same object as GetInstance.
  auto* nss = static_cast<INamedSelectionSetManager*>(GetCOREInterface(NAMEDSELSETMANAGER_INTERFACE));
  ASSERT_EQ(nss, INamedSelectionSetManager::GetInstance());
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  NotifyRecorder heard({NOTIFY_NAMED_SEL_SET_CREATED, NOTIFY_NAMED_SEL_SET_DELETED, NOTIFY_NAMED_SEL_SET_CHANGED});
  INodeTab ab;
  ab.Append(a);
  ab.Append(b);
  // a appears twice in ab.
  ab.Append(a);
  INodeTab justB;
  justB.Append(b);

  EXPECT_TRUE(nss->AddNewNamedSelSet(ab, L"First"));
  // A second set with an existing name is refused and sends no notification; the codes list has
  // only two creations.
  EXPECT_FALSE(nss->AddNewNamedSelSet(ab, L"First"));
  EXPECT_TRUE(nss->AddNewNamedSelSet(justB, L"Second"));
  EXPECT_TRUE(nss->SetNamedSelSetName(1, L"Renamed"));
  EXPECT_TRUE(nss->ReplaceNamedSelSet(justB, 0));
  EXPECT_TRUE(nss->RemoveNamedSelSet(0));

  // Both the rename and the replace report CHANGED.
  EXPECT_EQ(heard.Codes(), (std::vector<int>{NOTIFY_NAMED_SEL_SET_CREATED, NOTIFY_NAMED_SEL_SET_CREATED,
                                             NOTIFY_NAMED_SEL_SET_CHANGED, NOTIFY_NAMED_SEL_SET_CHANGED,
                                             NOTIFY_NAMED_SEL_SET_DELETED}));
  // heard[4] is the deletion, carrying set index 0 and that set's name.
  EXPECT_EQ(heard.heard[4].number, 0);
  EXPECT_EQ(heard.heard[4].newName, L"First");
  ASSERT_EQ(nss->GetNumNamedSelSets(), 1);
  // Removing set 0 moves the set renamed at index 1 down to index 0.
  EXPECT_EQ(nss->GetNamedSelSetName(0), L"Renamed");
  INodeTab list;
  ASSERT_TRUE(nss->GetNamedSelSetList(list, 0));
  EXPECT_EQ(list.Count(), 1);
  // The remaining set is the former "Second", built from justB, so it lists only b.
  EXPECT_EQ(list[0], b);
}

TEST_F(NamedSets, ResetDropsEverySet) {
  auto* nss = INamedSelectionSetManager::GetInstance();
  INodeTab one;
  one.Append(MakeNode(L"A"));
  nss->AddNewNamedSelSet(one, L"Set");
  // The reset clears the named sets as well as every child of the root.
  host::ResetScene(false);
  EXPECT_EQ(nss->GetNumNamedSelSets(), 0);
  EXPECT_EQ(GetCOREInterface()->GetRootNode()->NumberOfChildren(), 0);
}

TEST_F(NamedSets, IsReachableAsACoreInterfaceWithPublishedFunctions) {
  FPInterface* fpi = GetCOREInterface(NAMEDSELSETMANAGER_INTERFACE);
  INodeTab one;
  one.Append(MakeNode(L"A"));
  INamedSelectionSetManager::GetInstance()->AddNewNamedSelSet(one, L"Set");
  FPValue result;
  FPParams noArgs;
  // Calls the published function by name with no arguments; result.i carries the set count.
  ASSERT_EQ(fpi->Invoke(fpi->FindFn(L"GetNumNamedSelSets"), result, &noArgs), FPS_OK);
  EXPECT_EQ(result.i, 1);
}

}  // namespace
