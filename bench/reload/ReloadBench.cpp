// Reloading a referenced master scene of 1,000, 10,000 and 100,000 nodes
// through the engine, as the user's reload button does: unload, merge the
// file again, pair the new nodes with their records, re-apply every edit.
//
// The master: each node a box (its parameter block), a position/rotation/
// scale controller, one of 100 materials, on one of 10 layers; every tenth
// node is parented to the node before it, every tenth has an Euler rotation.
// The user's edits on the referenced content (by the node's index): renamed
// 10%, another material 10%, moved 20%, hidden 10%, re-parented 5%, a
// modifier added 5%; the "parameters and controllers" rows add a box height
// changed on 20%, an Euler axis order changed on 10% and the transform's
// inheritance changed on 10%.
//
// Rows: the host's bare merge of the master file (the yardstick), the host's
// own deletion of the merged nodes followed by a merge (the floor of any
// reload in this host), the first
// load of the reference (records made), and the reload with every edit in
// place. After each reload the run counts every edit back in the scene and
// fails when one is missing or a node is doubled, so a fast wrong reload
// cannot pass.
//
// Counters: NodesPerSecond; PeakRSSPerNode, the process's peak resident
// size so far divided by the node count (meaningful for the largest scene,
// which runs last within a row).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Control.h"
#include "CreateInstance.h"
#include "EulerXYZControl.h"
#include "HostReset.h"
#include "INode.h"
#include "Interface.h"
#include "MAXException.h"
#include "Modifier.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "SceneEvents.h"
#include "SceneFile.h"
#include "StdObjects.h"
#include "core/NodeCollections.h"
#include "engine/VantorelHelper.h"
#include "engine/VantorelInterface.h"
#include "tests/support/LinkedInPlugin.h"

namespace {

constexpr int kMaterials = 100;
constexpr int kLayers = 10;
constexpr int kUserMaterials = 10;
constexpr float kFileHeight = 25.0f;
constexpr float kUserHeight = 42.0f;
constexpr int kUserAxisOrder = RotationValue::kZXY;
constexpr DWORD kUserInheritance = INHERIT_ROT_Z;

// Which edits a node gets, by its index in the master.
bool IsParented(int i) { return i % 10 == 9; }
bool HasEuler(int i) { return i % 10 == 8; }
bool IsRenamed(int i) { return i % 10 == 0; }
bool HasUserMaterial(int i) { return i % 10 == 1; }
bool IsMoved(int i) { return i % 10 == 2 || i % 10 == 3; }
bool IsHidden(int i) { return i % 10 == 4; }
bool IsReparented(int i) { return i % 20 == 5; }
bool HasAddedModifier(int i) { return i % 20 == 15; }
bool HasUserHeight(int i) { return i % 10 == 6 || i % 10 == 7; }
bool HasUserAxisOrder(int i) { return HasEuler(i); }
bool HasUserInheritance(int i) { return i % 10 == 5; }

// Re-parented nodes go below the node five before them (a hidden one).
int NewParentOf(int i) { return i - 1; }

WStr FileName(int i) { return WStr(L"Box") + std::to_wstring(i); }
WStr UserName(int i) { return WStr(L"User") + std::to_wstring(i); }
WStr NameAfterEdits(int i) { return IsRenamed(i) ? UserName(i) : FileName(i); }
Point3 UserPosition(int i) { return Point3(static_cast<float>(i), 1.0f, 2.0f); }

double PeakRssBytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) * 1024.0;  // kilobytes on Linux
}

const std::filesystem::path& TempDir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("vantorel-reload-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

WStr MasterPath(int nodes) {
  return WStr::FromUTF8((TempDir() / ("master-" + std::to_string(nodes) + ".max")).string());
}

IParamBlock2* BoxParams(INode* node) { return node->GetObjectRef()->FindBaseObject()->GetParamBlock(0); }

IEulerControl* EulerOf(INode* node) {
  Control* rotation = node->GetTMController()->GetRotationController();
  return rotation ? static_cast<IEulerControl*>(rotation->GetInterface(I_EULERCTRL)) : nullptr;
}

// Writes the master scene of nodes nodes once per size and run.
const WStr& Master(int nodes) {
  static std::unordered_map<int, WStr> written;
  auto it = written.find(nodes);
  if (it != written.end()) return it->second;
  host::ResetScene(false);
  Interface* ip = GetCOREInterface();
  ILayerManager* lm = ip->GetLayerManager();
  std::vector<ILayer*> layers;
  for (int i = 0; i < kLayers; ++i) layers.push_back(lm->CreateLayer(WStr(L"Layer ") + std::to_wstring(i)));
  std::vector<StdMat*> mtls;
  for (int i = 0; i < kMaterials; ++i) {
    mtls.push_back(NewDefaultStdMat(WStr(L"Material ") + std::to_wstring(i)));
    ip->GetSceneMtls()->Add(mtls.back());
  }
  INode* previous = nullptr;
  for (int i = 0; i < nodes; ++i) {
    auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
    INode* node = ip->CreateObjectNode(box, FileName(i).data());
    BoxParams(node)->SetValue(box_height, 0, kFileHeight);
    node->SetMtl(mtls[static_cast<size_t>(i % kMaterials)]);
    layers[static_cast<size_t>(i % kLayers)]->AddToLayer(node);
    if (HasEuler(i)) node->GetTMController()->SetRotationController(new EulerXYZControl(false));
    if (IsParented(i) && previous) previous->AttachChild(node);
    previous = node;
  }
  WStr path = MasterPath(nodes);
  host::SaveScene(path);
  host::ResetScene(false);
  return written.emplace(nodes, path).first->second;
}

// The scene's nodes by name (one walk).
std::unordered_map<std::wstring, std::vector<INode*>> NodesByName() {
  std::unordered_map<std::wstring, std::vector<INode*>> byName;
  for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
    byName[std::wstring(node->GetName())].push_back(node);
  return byName;
}

VantorelHelper* ReferenceMaster(int nodes) {
  INode* node = AddVantorel(Master(nodes), WStr(), TRUE, TRUE, FALSE, FALSE);
  return node ? dynamic_cast<VantorelHelper*>(node->GetObjectRef()) : nullptr;
}

// The user's edits of the referenced content, as plain host calls (each
// one sends the messages and notifications a user's edit sends).
void EditReferencedContent(int nodes, bool paramsAndControllers) {
  auto byName = NodesByName();
  auto find = [&](int i) {
    auto it = byName.find(FileName(i).str());
    return it == byName.end() || it->second.size() != 1 ? nullptr : it->second.front();
  };
  std::vector<Mtl*> userMtls;
  for (int k = 0; k < kUserMaterials; ++k) userMtls.push_back(NewDefaultStdMat(WStr(L"UserMtl ") + std::to_wstring(k)));
  for (int i = 0; i < nodes; ++i) {
    INode* node = find(i);
    if (!node) continue;
    if (IsRenamed(i)) node->SetName(UserName(i).data());
    if (HasUserMaterial(i)) node->SetMtl(userMtls[static_cast<size_t>(i % kUserMaterials)]);
    if (IsMoved(i)) {
      Point3 at = UserPosition(i);
      node->GetTMController()->GetPositionController()->SetValue(0, &at);
    }
    if (IsHidden(i)) node->Hide(TRUE);
    if (IsReparented(i))
      if (INode* parent = find(NewParentOf(i))) parent->AttachChild(node);
    if (HasAddedModifier(i))
      GetCOREInterface()->AddModifier(*node, *static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID)));
    if (!paramsAndControllers) continue;
    if (HasUserHeight(i)) BoxParams(node)->SetValue(box_height, 0, kUserHeight);
    if (HasUserAxisOrder(i))
      if (IEulerControl* euler = EulerOf(node)) euler->SetOrder(kUserAxisOrder);
    if (HasUserInheritance(i)) node->GetTMController()->SetInheritanceFlags(kUserInheritance, FALSE);
  }
}

// Counts the edits in place after a reload; an empty text when every one
// is there and nothing is doubled, else what is wrong (by kind of edit).
std::string CheckEdits(VantorelHelper* helper, int nodes, bool paramsAndControllers) {
  auto byName = NodesByName();
  int missing = 0;
  int doubled = 0;
  std::map<std::string, int> wrong;
  auto expect = [&](bool ok, const char* what) {
    if (!ok) ++wrong[what];
  };
  for (int i = 0; i < nodes; ++i) {
    auto it = byName.find(NameAfterEdits(i).str());
    if (it == byName.end()) {
      ++missing;
      continue;
    }
    if (it->second.size() != 1) ++doubled;
    INode* node = it->second.front();
    if (IsRenamed(i)) expect(byName.count(FileName(i).str()) == 0, "name");
    Mtl* mtl = node->GetMtl();
    const WStr mtlName = HasUserMaterial(i) ? WStr(L"UserMtl ") + std::to_wstring(i % kUserMaterials)
                                            : WStr(L"Material ") + std::to_wstring(i % kMaterials);
    expect(mtl && mtl->GetName() == mtlName, "material");
    Point3 pos;
    Interval valid = FOREVER;
    node->GetTMController()->GetPositionController()->GetValue(0, &pos, valid);
    expect(!IsMoved(i) || pos == UserPosition(i), "position");
    expect((node->IsHidden() != 0) == IsHidden(i), "hidden");
    INode* parent = node->GetParentNode();
    WStr parentName = parent ? WStr(parent->GetName()) : WStr();
    if (IsReparented(i))
      expect(parentName == NameAfterEdits(NewParentOf(i)), "re-parented");
    else if (IsParented(i))
      expect(parentName == NameAfterEdits(i - 1), "parent");
    else
      expect(parent && parent->IsRootNode(), "unparented");
    Object* ref = node->GetObjectRef();
    expect((ref && ref->SuperClassID() == GEN_DERIVOB_CLASS_ID) == HasAddedModifier(i), "modifier");
    if (paramsAndControllers) {
      expect(BoxParams(node)->GetFloat(box_height) == (HasUserHeight(i) ? kUserHeight : kFileHeight), "height");
      if (HasEuler(i)) expect(EulerOf(node) && EulerOf(node)->GetOrder() == kUserAxisOrder, "axis order");
      expect((node->GetTMController()->GetInheritanceFlags() == kUserInheritance) == HasUserInheritance(i),
             "inheritance");
    }
  }
  const int records = helper ? helper->NumRefNodes() : -1;
  if (missing == 0 && doubled == 0 && wrong.empty() && records == nodes) return std::string();
  std::string text = "missing " + std::to_string(missing) + ", doubled " + std::to_string(doubled) + ", records " +
                     std::to_string(records) + " of " + std::to_string(nodes);
  for (const auto& [what, count] : wrong) text += ", wrong " + what + " " + std::to_string(count);
  return text;
}

void Report(benchmark::State& state, int nodes) {
  state.counters["NodesPerSecond"] = benchmark::Counter(
      static_cast<double>(nodes) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["PeakRSSPerNode"] = PeakRssBytes() / nodes;
}

// (a) The host's bare merge of the master into an empty scene.
void BM_BareMerge(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  const WStr& path = Master(nodes);
  for (auto _ : state) {
    state.PauseTiming();
    host::ResetScene(false);
    state.ResumeTiming();
    host::MergeScene(path);
    state.PauseTiming();
    host::ClearPendingNodeEvents();
    state.ResumeTiming();
  }
  Report(state, nodes);
  host::ResetScene(false);
}

// (a') What the host alone spends on a reload's two big steps, without the
// plug-in: deleting every merged node, then merging the file again. A reload
// cannot cost less than this.
void BM_HostDeleteAndMerge(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  const WStr& path = Master(nodes);
  host::ResetScene(false);
  INodeTab merged;
  host::MergeScene(path, host::MergeOptions(), &merged);
  host::ClearPendingNodeEvents();
  for (auto _ : state) {
    GetCOREInterface()->DeleteNodes(merged, false, false, false);
    merged.SetCount(0);
    host::MergeScene(path, host::MergeOptions(), &merged);
    state.PauseTiming();
    const int count = merged.Count();
    host::ClearPendingNodeEvents();
    state.ResumeTiming();
    if (count != nodes) {
      state.SkipWithError(("the merge brought " + std::to_string(count) + " nodes").c_str());
      break;
    }
  }
  Report(state, nodes);
  host::ResetScene(false);
}

// (b) The first load of the reference: the merge and a record per node and
// material.
void BM_FirstLoad(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  Master(nodes);
  for (auto _ : state) {
    state.PauseTiming();
    host::ResetScene(false);
    state.ResumeTiming();
    VantorelHelper* helper = ReferenceMaster(nodes);
    state.PauseTiming();
    const int records = helper ? helper->NumRefNodes() : -1;
    host::ClearPendingNodeEvents();
    state.ResumeTiming();
    if (records != nodes) {
      state.SkipWithError(("first load made " + std::to_string(records) + " node records").c_str());
      break;
    }
  }
  Report(state, nodes);
  host::ResetScene(false);
}

// (b') What the records weigh: the heap in use after the first load of the
// reference minus the heap in use after the bare merge of the same file
// (each into an emptied scene), per node; and the merged scene's own heap
// per node beside it.
void BM_RecordMemory(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  Master(nodes);
  auto heapInUse = [] { return static_cast<double>(mallinfo2().uordblks); };
  double empty = 0, bare = 0, loaded = 0;
  for (auto _ : state) {
    host::ResetScene(false);
    host::ClearPendingNodeEvents();
    empty = heapInUse();
    host::MergeScene(Master(nodes));
    host::ClearPendingNodeEvents();
    bare = heapInUse();
    host::ResetScene(false);
    host::ClearPendingNodeEvents();
    VantorelHelper* helper = ReferenceMaster(nodes);
    host::ClearPendingNodeEvents();
    loaded = heapInUse();
    if (!helper || helper->NumRefNodes() != nodes) {
      state.SkipWithError("the first load did not make a record per node");
      break;
    }
  }
  state.counters["SceneBytesPerNode"] = (bare - empty) / nodes;
  state.counters["RecordBytesPerNode"] = (loaded - bare) / nodes;
  host::ResetScene(false);
}

// (c) The reload with every edit of the user in place.
void Reload(benchmark::State& state, bool paramsAndControllers) {
  const int nodes = static_cast<int>(state.range(0));
  Master(nodes);
  host::ResetScene(false);
  VantorelHelper* helper = ReferenceMaster(nodes);
  if (!helper) {
    state.SkipWithError("the reference did not load");
    return;
  }
  EditReferencedContent(nodes, paramsAndControllers);
  host::ClearPendingNodeEvents();
  for (auto _ : state) {
    const int loaded = helper->Reload();
    state.PauseTiming();
    std::string fault = loaded == 1 ? CheckEdits(helper, nodes, paramsAndControllers) : "the reload failed";
    host::ClearPendingNodeEvents();
    state.ResumeTiming();
    if (!fault.empty()) {
      state.SkipWithError(fault.c_str());
      break;
    }
  }
  Report(state, nodes);
  host::ResetScene(false);
}

// The reference helper of the open scene (after an open the old one is gone).
VantorelHelper* SceneHelper() {
  INode* root = GetCOREInterface()->GetRootNode();
  for (int i = 0; i < root->NumberOfChildren(); ++i)
    if (auto* helper = dynamic_cast<VantorelHelper*>(root->GetChildNode(i)->GetObjectRef())) return helper;
  return nullptr;
}

// (d) Opening a saved scene whose reference is not kept in the file: the
// open loads it again from the master and re-applies every edit.
void BM_ReloadOnOpen(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  Master(nodes);
  host::ResetScene(false);
  if (!ReferenceMaster(nodes)) {
    state.SkipWithError("the reference did not load");
    return;
  }
  EditReferencedContent(nodes, false);
  host::ClearPendingNodeEvents();
  const WStr scene = WStr::FromUTF8((TempDir() / ("scene-" + std::to_string(nodes) + ".max")).string());
  host::SaveScene(scene);
  for (auto _ : state) {
    host::OpenScene(scene);
    state.PauseTiming();
    VantorelHelper* opened = SceneHelper();
    std::string fault = opened ? CheckEdits(opened, nodes, false) : "the open scene has no reference";
    host::ClearPendingNodeEvents();
    state.ResumeTiming();
    if (!fault.empty()) {
      state.SkipWithError(fault.c_str());
      break;
    }
  }
  Report(state, nodes);
  host::ResetScene(false);
}

// A scene path of this run (one per size and purpose).
WStr ScenePath(const char* purpose, int nodes) {
  return WStr::FromUTF8((TempDir() / (std::string(purpose) + "-" + std::to_string(nodes) + ".max")).string());
}

// The scene of a save or open row: the bare merge of the master (bare), or
// the edited reference kept in the scene file with its records (PersistRef,
// ReloadIfChanged).
bool BuildSaveScene(benchmark::State& state, int nodes, bool withRecords) {
  host::ResetScene(false);
  if (!withRecords) {
    host::MergeScene(Master(nodes));
    host::ClearPendingNodeEvents();
    return true;
  }
  VantorelHelper* helper = ReferenceMaster(nodes);
  if (!helper) {
    state.SkipWithError("the reference did not load");
    return false;
  }
  // Kept in the scene and reloaded only when its file changed: the open
  // reads the records back and leaves the content as saved (a reload on
  // open is the reload's cost, measured above).
  helper->GetPBlock()->SetValue(VH_PERSIST_REF, 0, TRUE);
  helper->GetPBlock()->SetValue(VH_RELOAD_IF_CHANGED, 0, TRUE);
  EditReferencedContent(nodes, false);
  host::ClearPendingNodeEvents();
  return true;
}

// (e) Saving the scene: bare (the merged master) or with the persisted
// reference's records.
void SaveRow(benchmark::State& state, bool withRecords) {
  const int nodes = static_cast<int>(state.range(0));
  Master(nodes);
  if (!BuildSaveScene(state, nodes, withRecords)) return;
  const WStr scene = ScenePath(withRecords ? "save-records" : "save-bare", nodes);
  for (auto _ : state) {
    host::SaveScene(scene);
    state.PauseTiming();
    host::ClearPendingNodeEvents();
    state.ResumeTiming();
  }
  Report(state, nodes);
  std::error_code ec;
  state.counters["FileBytesPerNode"] =
      static_cast<double>(std::filesystem::file_size(std::filesystem::path(scene.ToUTF8()), ec)) / nodes;
  host::ResetScene(false);
}

// (f) Opening that scene again; with records, every edit is checked after
// each open.
void OpenRow(benchmark::State& state, bool withRecords) {
  const int nodes = static_cast<int>(state.range(0));
  Master(nodes);
  if (!BuildSaveScene(state, nodes, withRecords)) return;
  const WStr scene = ScenePath(withRecords ? "open-records" : "open-bare", nodes);
  host::SaveScene(scene);
  for (auto _ : state) {
    host::OpenScene(scene);
    state.PauseTiming();
    std::string fault;
    if (withRecords) {
      VantorelHelper* opened = SceneHelper();
      fault = opened ? CheckEdits(opened, nodes, false) : "the open scene has no reference";
    }
    host::ClearPendingNodeEvents();
    state.ResumeTiming();
    if (!fault.empty()) {
      state.SkipWithError(fault.c_str());
      break;
    }
  }
  Report(state, nodes);
  host::ResetScene(false);
}

void BM_BareSave(benchmark::State& state) { SaveRow(state, false); }
void BM_SaveWithRecords(benchmark::State& state) { SaveRow(state, true); }
void BM_BareOpen(benchmark::State& state) { OpenRow(state, false); }
void BM_OpenWithRecords(benchmark::State& state) { OpenRow(state, true); }

void BM_Reload(benchmark::State& state) { Reload(state, false); }
void BM_ReloadWithParamsAndControllers(benchmark::State& state) { Reload(state, true); }

BENCHMARK(BM_BareMerge)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostDeleteAndMerge)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordMemory)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reload)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadWithParamsAndControllers)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadOnOpen)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithRecords)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareOpen)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWithRecords)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  host::ResetHostForTest();
  try {
    testsupport::LoadLinkedInPlugin();
  } catch (const MAXException& e) {
    std::cerr << e.message.ToUTF8() << "\n";
    return 1;
  }
  host::FinishStartup();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  host::ResetScene(false);
  host::ShutdownPlugins();
  std::error_code ec;
  std::filesystem::remove_all(TempDir(), ec);
  return 0;
}
