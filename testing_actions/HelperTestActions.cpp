#include "testing_actions/HelperTestActions.h"

#include <chrono>
#include <iterator>
#include <vector>

#include "BipedControl.h"
#include "Control.h"
#include "CreateInstance.h"
#include "DependentIterator.h"
#include "FunctionPublishing.h"
#include "Hold.h"
#include "Interface.h"
#include "MaxScript.h"
#include "Mtl.h"
#include "PromptLine.h"
#include "SuperClassIds.h"
#include "UIRecorder.h"
#include "core/EmptyBaseObject.h"
#include "core/NameUtils.h"
#include "core/ScriptRunner.h"
#include "core/StringLoader.h"
#include "engine/VantorelHelper.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"
#include "testing_actions/DeveloperSetting.h"
#include "testing_actions/GlobalTestActions.h"

namespace {

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr const MCHAR* kOwner = L"Helper";
constexpr int kMissingBiped = -1;
constexpr int kMissingBipedInterface = -2;
constexpr int kHelperClassNameString = 3;
constexpr Class_ID kHostHelperClassID(0x74f93b03, 0x1eb34300);
constexpr int kMassNodeCount = 10000;
constexpr int kMassRecordCount = 100000;
constexpr int kRecordsPerRefBase = 10;
constexpr int kKeptControllerRef = 4;
constexpr const MCHAR* kMassNodeName = L"VTTestNode";
constexpr const MCHAR* kBoneNames[] = {L"Bone001", L"Bone002", L"Bone003"};
constexpr const MCHAR* kPlaneName = L"Plane001";
constexpr const MCHAR* kSecondPlaneName = L"Plane002";
// The host core interface the call timings (tests 27 and 28) go through,
// the calls made per round and the sentences they are given.
constexpr Interface_ID kTimedCoreInterface = PROMPTLINE_INTERFACE;
constexpr int kTimedRounds = 1000;
constexpr FunctionID kTimedFunction = IPromptLine::kDisplayTempPrompt;
constexpr const MCHAR* kTimedSentences[] = {L"The quick brown fox.", L"Jumps over the lazy dog."};
constexpr int kMaterialFlagCount = 32;
// The biped tests: how far the node listing probes beyond the biped's
// counts, the fixed nodes asked for their limb and link, the head nub and
// the limbs whose link counts are printed.
constexpr int kProbeBeyondCounts = 100;
constexpr const MCHAR* kIdLinkProbeNames[] = {kTestSphereName, L"Box001", L"Camera001"};
constexpr const MCHAR* kHeadNubName = L"Bip001HeadNub";
constexpr int kLinkCountLimbs = 30;
constexpr const MCHAR* kSliderScript =
    L"sliderManipulator minVal:0 maxVal:100 value:50 xPos:0.1 yPos:0.1 sldName:\"Vantorel Test\"";

// Test 17 keeps what test 18 gives back.
ReferenceTarget* keptBoneRefs[3] = {nullptr, nullptr, nullptr};

bool IsBipedTest(int index) { return index == 0 || (index >= 2 && index <= 7 && index != 3); }
bool IsDestructive(int index) { return (index >= 17 && index <= 26) || index == 29; }

INode* FindNode(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }

void PrintTimeA(double seconds) {
  WStr text;
  text.printf(L"\nTimeA: %f\n", seconds);
  ListenerPrint(text);
}

INodeTab CreateMassNodes() {
  Interface* ip = GetCOREInterface();
  INodeTab nodes;
  // A handler of a creation may delete the new node: only the made ones are kept.
  for (int i = 0; i < kMassNodeCount; ++i)
    if (INode* node = ip->CreateObjectNode(new EmptyBaseObject(), kMassNodeName)) nodes.Append(node);
  return nodes;
}

void DeleteOneByOne(INodeTab& nodes, bool redrawEach) {
  Interface* ip = GetCOREInterface();
  // Each deletion is announced, and a handler may delete the nodes still
  // waiting: each is found again by handle before its turn.
  std::vector<AnimHandle> handles;
  for (INode* node : nodes) handles.push_back(Animatable::GetHandleByAnim(node));
  for (AnimHandle handle : handles) {
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
    if (!node) continue;
    ip->DeleteNode(node, FALSE);
    if (redrawEach) ip->RedrawViews(ip->GetTime());
  }
}

void ListDependentsOfSelection() {
  Interface* ip = GetCOREInterface();
  INode* node = ip->GetSelNodeCount() > 0 ? ip->GetSelNode(0) : nullptr;
  if (!node) return;
  DependentIterator it(node);
  while (ReferenceMaker* maker = it.Next()) {
    WStr name;
    maker->GetClassName(name);
    ListenerPrint(name + WStr(L"\n"));
  }
}

void CreateHelperNode() {
  Interface* ip = GetCOREInterface();
  auto* placeholder = static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, kHostHelperClassID));
  const MCHAR* base = GetString(kHelperClassNameString);
  const WStr name = MakeUniqueHelperName(WStr(base ? base : L"VantorelHelper"));
  INode* node = placeholder ? ip->CreateObjectNode(placeholder, name.data())
                            : ip->CreateObjectNode(new VantorelHelper(FALSE), name.data());
  if (placeholder && node) node->SetObjectRef(new VantorelHelper(FALSE));
}

void UnlinkBones() {
  INode* bones[3];
  for (int i = 0; i < 3; ++i)
    if (!(bones[i] = FindNode(kBoneNames[i]))) return;
  for (int i = 0; i < 3; ++i) {
    Control* controller = bones[i]->GetTMController();
    if (!controller || controller->NumRefs() <= kKeptControllerRef) continue;
    keptBoneRefs[i] = controller->GetReference(kKeptControllerRef);
    controller->DeleteReference(kKeptControllerRef, FALSE);
  }
  bones[1]->Detach(0);
  bones[2]->Detach(0);
}

void RelinkBones() {
  INode* bones[3];
  for (int i = 0; i < 3; ++i)
    if (!(bones[i] = FindNode(kBoneNames[i]))) return;
  bones[0]->AttachChild(bones[1]);
  bones[1]->AttachChild(bones[2]);
  for (int i = 0; i < 3; ++i) {
    Control* controller = bones[i]->GetTMController();
    if (controller && keptBoneRefs[i] && controller->NumRefs() > kKeptControllerRef)
      controller->ReplaceReference(kKeptControllerRef, keptBoneRefs[i]);
    keptBoneRefs[i] = nullptr;
  }
}

void MassRefBases() {
  const Clock::time_point start = Clock::now();
  std::vector<RefNode*> records;
  records.reserve(kMassRecordCount);
  for (int i = 0; i < kMassRecordCount; ++i) {
    auto* record = new RefNode(TRUE);
    for (int k = 0; k < kRecordsPerRefBase; ++k) record->AppendRefAnim(new RefAnim());
    records.push_back(record);
  }
  WStr text;
  text.printf(L"\nTimeA: %f\n", SecondsSince(start));
  ListenerPrint(text);
  for (RefNode* record : records) record->DeleteMe();
}

void PrintTheTime(double seconds) {
  WStr text;
  text.printf(L"\nthe Time: %f\n", seconds);
  ListenerPrint(text);
}

// Times kTimedRounds rounds of one call per sentence of the prompt line's
// function, dispatched by its id; nothing when the interface is missing.
void TimeInterfaceCalls(FPInterface* timed) {
  if (!timed) return;
  const Clock::time_point start = Clock::now();
  for (int round = 0; round < kTimedRounds; ++round) {
    for (const MCHAR* sentence : kTimedSentences) {
      FPParams params(1, TYPE_STRING, sentence);
      timed->Invoke(kTimedFunction, &params);
    }
  }
  PrintTheTime(SecondsSince(start));
}

// The same calls made on the prompt line's object itself, without the
// dispatch.
void TimeDirectCalls(IPromptLine* line) {
  if (!line) return;
  const Clock::time_point start = Clock::now();
  for (int round = 0; round < kTimedRounds; ++round)
    for (const MCHAR* sentence : kTimedSentences) line->DisplayTempPrompt(sentence);
  PrintTheTime(SecondsSince(start));
}

// The fixed sphere's material flags as a row of "0" and "1", lowest bit
// first, on a line of its own between blank lines.
void PrintSphereMaterialFlags() {
  INode* sphere = FindNode(kTestSphereName);
  Mtl* material = sphere ? sphere->GetMtl() : nullptr;
  if (!material) return;
  WStr row;
  for (int bit = 0; bit < kMaterialFlagCount; ++bit)
    row += material->TestMtlFlag(1UL << bit) ? L"1" : L"0";
  ListenerPrint(WStr(L"\n\n") + row + WStr(L"\n\n"));
}

void PrintNodeLine(const WStr& head, INode* node) {
  ListenerPrint(head + WStr(node->GetName()) + WStr(L"\n"));
}

// Every node of the biped by limb and link, probing well beyond its counts;
// positions without a node print nothing.
void ListBipedNodes(IBipMaster* master) {
  const int limbs = master->NumLimbs() + kProbeBeyondCounts;
  const int links = master->MaxLinks() + kProbeBeyondCounts;
  WStr head;
  for (int limb = 0; limb < limbs; ++limb)
    for (int link = 0; link < links; ++link)
      if (INode* node = master->GetNode(limb, link)) {
        head.printf(L"BipNode: %d, %d, ", limb, link);
        PrintNodeLine(head, node);
      }
}

// The biped's limb-and-link answer for each fixed node: found or not, then
// limb and link (-1 when not a part of the biped). A missing node ends the
// test before anything is printed.
void PrintIdLinksOfFixedNodes(IBipMaster* master) {
  INode* nodes[std::size(kIdLinkProbeNames)];
  for (size_t i = 0; i < std::size(kIdLinkProbeNames); ++i)
    if (!(nodes[i] = FindNode(kIdLinkProbeNames[i]))) return;
  WStr head;
  for (INode* node : nodes) {
    int limb = -1, link = -1;
    const BOOL found = master->GetIdLink(node, limb, link);
    head.printf(L"theNode: %d, %d, %d, ", found, limb, link);
    PrintNodeLine(head, node);
  }
}

void RunBipedTest(int index, IBipMaster* master) {
  WStr text;
  switch (index) {
    case 0:
      ListBipedNodes(master);
      return;
    case 2:
      PrintIdLinksOfFixedNodes(master);
      return;
    case 4: {
      const DWORD modes = master->GetActiveModes();
      text.printf(L"\nModes: %d, ", static_cast<int>(modes));
      if (modes & BMODE_FIGURE) text += L" - FIGURE ON";
      ListenerPrint(text);
      return;
    }
    case 5:
      master->BeginModes(BMODE_FIGURE, TRUE);
      return;
    case 6: {
      // Only looks: where the head nub sits and what the biped keeps there.
      INode* nub = FindNode(kHeadNubName);
      int limb = -1, link = -1;
      if (nub && master->GetIdLink(nub, limb, link)) master->GetNode(limb, link);
      return;
    }
    case 7:
      for (int limb = 0; limb < kLinkCountLimbs; ++limb) {
        text.printf(L"\nLink: %d, ", master->NumLinks(limb));
        ListenerPrint(text);
      }
      return;
    default:
      return;
  }
}

}  // namespace

int RunHelperTestAction(int index, ReferenceTarget* /*target*/) {
  if (IsBipedTest(index)) {
    INode* biped = FindNode(kTestBipedName);
    if (!biped) return kMissingBiped;
    Control* controller = biped->GetTMController();
    auto* master = controller ? static_cast<IBipMaster*>(controller->GetInterface(I_BIPMASTER)) : nullptr;
    if (!master) return kMissingBipedInterface;
    RunBipedTest(index, master);
    return 0;
  }
  if (IsDestructive(index) && !MayRunDestructiveTestAction(kOwner, index)) return 0;
  Interface* ip = GetCOREInterface();
  switch (index) {
    case 3:
      ListDependentsOfSelection();
      return 0;
    case 9:
      CreateHelperNode();
      return 0;
    case 17:
      UnlinkBones();
      return 0;
    case 18:
      RelinkBones();
      return 0;
    case 19:
    case 20: {
      INode* plane = FindNode(kPlaneName);
      INode* other = FindNode(kSecondPlaneName);
      if (plane && other && other->GetObjectRef()) plane->SetObjectRef(other->GetObjectRef());
      return 0;
    }
    case 21: {
      INode* plane = FindNode(kPlaneName);
      INode* other = FindNode(kSecondPlaneName);
      Object* a = plane ? plane->GetObjectRef() : nullptr;
      Object* b = other ? other->GetObjectRef() : nullptr;
      if (!a || !b || a->NumRefs() == 0 || b->NumRefs() == 0) return 0;
      ReferenceTarget* fromA = a->GetReference(0);
      ReferenceTarget* fromB = b->GetReference(0);
      a->ReplaceReference(0, fromB, FALSE);
      b->ReplaceReference(0, fromA, FALSE);
      return 0;
    }
    case 22: {
      const Clock::time_point start = Clock::now();
      theHold.Suspend();
      INodeTab nodes = CreateMassNodes();
      ip->DeleteNodes(nodes);
      theHold.Resume();
      ip->RedrawViews(ip->GetTime());
      PrintTimeA(SecondsSince(start));
      return 0;
    }
    case 23:
    case 25:
    case 26: {
      INodeTab nodes = CreateMassNodes();
      const Clock::time_point start = Clock::now();
      if (index == 25) theHold.Suspend();
      DeleteOneByOne(nodes, index == 26);
      if (index == 25) theHold.Resume();
      PrintTimeA(SecondsSince(start));
      return 0;
    }
    case 24: {
      INodeTab nodes = CreateMassNodes();
      const Clock::time_point start = Clock::now();
      ip->DeleteNodes(nodes);
      PrintTimeA(SecondsSince(start));
      return 0;
    }
    case 27:
      TimeInterfaceCalls(GetCOREInterface(kTimedCoreInterface));
      return 0;
    case 28:
      TimeDirectCalls(dynamic_cast<IPromptLine*>(GetCOREInterface(kTimedCoreInterface)));
      return 0;
    case 29:
      MassRefBases();
      return 0;
    case 31:
      MessageBox(ip->GetMAXHWnd(), L"Vantorel test message", L"Vantorel", MB_OK);
      RunScript(kSliderScript, FALSE, nullptr, TRUE);
      return 0;
    case 35:
      FindNode(kTestSphereName);
      FindNode(kTestSecondSphereName);
      return 0;
    case 36:
      PrintSphereMaterialFlags();
      return 0;
    case 14:
    case 15:
    case 32:
    case 33:
    case 37:
      // Unnamed experiments on fixed Particle Flow and sphere objects: no
      // outcome is defined for them, so they stay look-ups.
      FindNode(kTestSphereName);
      return 0;
    default:
      return 0;
  }
}
