// Reloading a referenced master scene of 1,000, 10,000 and 100,000 nodes
// through the engine, as the user's reload button does: unload, merge the
// file again, pair the new nodes with their records, re-apply every edit;
// and saving and opening a scene whose reference keeps its records in the
// scene file, next to the same scene merged bare.
//
// The master: each node a box (its parameter block), a position/rotation/
// scale controller at a position of its own, one of 100 materials, on one
// of 10 layers; every tenth node is parented to the node before it, every
// tenth has an Euler rotation.
//
// The user's edits on the referenced content (by the node's index), one set
// per row:
// - none;
// - five edits on a tenth of the nodes (renamed, another material, moved,
//   hidden, box height changed);
// - mixed: renamed 10%, another material 10%, moved 20%, hidden 10%,
//   re-parented 5%, a modifier added 5%; "with parameters and controllers"
//   adds a box height changed on 20%, an Euler axis order changed on 10% and
//   the transform's inheritance changed on 10%;
// - every node: the mixed set with parameters and controllers, and the
//   tenth it leaves untouched hidden (a few nodes get two edits);
// - one edit on every node, exactly one each, the mixed set's kinds spread
//   by the node's last digit: 0 renamed, 1 another material, 2 moved,
//   3 the transform's inheritance, 4 hidden, 5 re-parented (every other
//   one) or a modifier added, 6 and 7 box height, 8 the Euler axis order,
//   9 hidden;
// - five edits on every node (renamed, another material, moved, hidden,
//   box height changed).
//
// Rows: the host's bare merge of the master file (the yardstick), the host's
// own deletion of the merged nodes followed by a merge (the floor of any
// reload in this host), the first load of the reference (records made), the
// reload for each set of edits, the open of a saved scene that loads its
// reference again, and save and open of a scene whose reference keeps its
// records in the file (PersistRef) next to the bare save and open of the
// same nodes with the same edits; the open with records twice: reloading
// on open (the helper's default) and reloading only when the file changed
// (it did not), which is the open alone. After each reload or open the run checks
// every node: every edit in place, no node missing or doubled, one record a
// node, and the file's own values (position, height, ...) on what the user
// did not edit; a fault fails the run, so a fast wrong reload cannot pass.
//
// Counters: NodesPerSecond; PeakRSSPerNode, the process's peak resident
// size so far divided by the node count (meaningful for the largest scene,
// which runs last within a row).
//
// Besides the Google Benchmark run the program has two modes for
// bench/run-reload-bench:
//   --run-once=<row> --nodes=<n>   prepares the row, runs its operation once
//       to warm up and once measured (under callgrind only the measured run
//       is instrumented), checks both; exit code 1 on a fault. The save
//       rows also print the saved file's size and chunks
//       ("file_bytes <n> file_chunks <n>").
//   --heap --nodes=<n>             prints the heap in use per node after the
//       bare merge and after the first load of the reference, and their
//       difference: what the records take.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VT_BENCH_CALLGRIND 1
#else
#define VT_BENCH_CALLGRIND 0
#endif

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
#include "SceneFileFormat.h"
#include "StdObjects.h"
#include "core/NodeCollections.h"
#include "engine/VantorelHelper.h"
#include "engine/VantorelInterface.h"
#include "tests/support/LinkedInPlugin.h"
#include "tests/support/ProcessIo.h"

namespace {

constexpr int kMaterials = 100;
constexpr int kLayers = 10;
constexpr int kUserMaterials = 10;
constexpr float kFileHeight = 25.0f;
constexpr float kUserHeight = 42.0f;
constexpr int kFileAxisOrder = RotationValue::kXYZ;
constexpr int kUserAxisOrder = RotationValue::kZXY;
constexpr DWORD kUserInheritance = INHERIT_ROT_Z;

// Which sets of edits the user makes before the rows' operations.
enum class EditSet {
  kNone,
  kTenthFiveEdits,
  kMixed,
  kMixedWithParams,
  kEveryNode,
  kOneEditEveryNode,
  kFiveEditsEveryNode
};

// The edits one node gets.
struct NodeEdits {
  bool renamed = false;
  bool material = false;
  bool moved = false;
  bool hidden = false;
  bool reparented = false;
  bool modifier = false;
  bool height = false;
  bool axisOrder = false;
  bool inheritance = false;
};

// The master's structure, by the node's index.
bool IsParented(int i) { return i % 10 == 9; }
bool HasEuler(int i) { return i % 10 == 8; }

NodeEdits EditsOf(EditSet set, int i) {
  NodeEdits e;
  switch (set) {
    case EditSet::kNone:
      break;
    case EditSet::kTenthFiveEdits:
      if (i % 10 == 0) e.renamed = e.material = e.moved = e.hidden = e.height = true;
      break;
    case EditSet::kFiveEditsEveryNode:
      e.renamed = e.material = e.moved = e.hidden = e.height = true;
      break;
    case EditSet::kOneEditEveryNode:
      switch (i % 10) {
        case 0:
          e.renamed = true;
          break;
        case 1:
          e.material = true;
          break;
        case 2:
          e.moved = true;
          break;
        case 3:
          e.inheritance = true;
          break;
        case 4:
          e.hidden = true;
          break;
        case 5:
          (i % 20 == 5 ? e.reparented : e.modifier) = true;
          break;
        case 6:
        case 7:
          e.height = true;
          break;
        case 8:
          e.axisOrder = true;
          break;
        default:
          e.hidden = true;
          break;
      }
      break;
    case EditSet::kMixed:
    case EditSet::kMixedWithParams:
    case EditSet::kEveryNode:
      e.renamed = i % 10 == 0;
      e.material = i % 10 == 1;
      e.moved = i % 10 == 2 || i % 10 == 3;
      e.hidden = i % 10 == 4 || (set == EditSet::kEveryNode && i % 10 == 9);
      e.reparented = i % 20 == 5;
      e.modifier = i % 20 == 15;
      if (set == EditSet::kMixed) break;
      e.height = i % 10 == 6 || i % 10 == 7;
      e.axisOrder = HasEuler(i);
      e.inheritance = i % 10 == 5;
      break;
  }
  return e;
}

// Re-parented nodes go below the node before them (one no set moves).
int NewParentOf(int i) { return i - 1; }

WStr FileName(int i) { return WStr(L"Box") + std::to_wstring(i); }
WStr UserName(int i) { return WStr(L"User") + std::to_wstring(i); }
WStr NameAfterEdits(EditSet set, int i) { return EditsOf(set, i).renamed ? UserName(i) : FileName(i); }
Point3 FilePosition(int i) { return Point3(0.0f, static_cast<float>(i % 1000), static_cast<float>(i / 1000)); }
Point3 UserPosition(int i) { return Point3(static_cast<float>(i), 1.0f, 2.0f); }

double PeakRssBytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) * 1024.0;  // kilobytes on Linux
}

// The heap in use: small blocks in the arenas and large mapped ones.
double HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks) + static_cast<double>(m.hblkhd);
}

const std::filesystem::path& TempDir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("vantorel-reload-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

WStr TempFile(const std::string& stem, int nodes) {
  return WStr::FromUTF8((TempDir() / (stem + "-" + std::to_string(nodes) + ".max")).string());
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
    Point3 at = FilePosition(i);
    node->GetTMController()->GetPositionController()->SetValue(0, &at);
    node->SetMtl(mtls[static_cast<size_t>(i % kMaterials)]);
    layers[static_cast<size_t>(i % kLayers)]->AddToLayer(node);
    if (HasEuler(i)) node->GetTMController()->SetRotationController(new EulerXYZControl(false));
    if (IsParented(i) && previous) previous->AttachChild(node);
    previous = node;
  }
  WStr path = TempFile("master", nodes);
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

// How a reference that keeps its records in the scene file is reloaded
// when the scene is opened: always (the helper's default) or only when its
// file changed since the save.
enum class OnOpen { kReloadAlways, kReloadIfChanged };

// persist: the reference keeps its records in the scene file; onOpen is set
// through the helper's own parameter, as the user's switch does.
VantorelHelper* ReferenceMaster(int nodes, bool persist = false, OnOpen onOpen = OnOpen::kReloadAlways) {
  INode* node = AddVantorel(Master(nodes), WStr(), TRUE, TRUE, FALSE, FALSE);
  auto* helper = node ? dynamic_cast<VantorelHelper*>(node->GetObjectRef()) : nullptr;
  if (!helper) throw std::runtime_error("the reference did not load");
  if (persist) helper->GetPBlock()->SetValue(VH_PERSIST_REF, 0, TRUE);
  if (onOpen == OnOpen::kReloadIfChanged) helper->GetPBlock()->SetValue(VH_RELOAD_IF_CHANGED, 0, TRUE);
  return helper;
}

// The user's edits of the scene's nodes named after the master's, as plain
// host calls (each one sends the messages and notifications a user's edit
// sends).
void EditNodes(int nodes, EditSet set) {
  if (set == EditSet::kNone) return;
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
    const NodeEdits e = EditsOf(set, i);
    if (e.renamed) node->SetName(UserName(i).data());
    if (e.material) node->SetMtl(userMtls[static_cast<size_t>(i % kUserMaterials)]);
    if (e.moved) {
      Point3 at = UserPosition(i);
      node->GetTMController()->GetPositionController()->SetValue(0, &at);
    }
    if (e.hidden) node->Hide(TRUE);
    if (e.reparented)
      if (INode* parent = find(NewParentOf(i))) parent->AttachChild(node);
    if (e.modifier)
      GetCOREInterface()->AddModifier(*node, *static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID)));
    if (e.height) BoxParams(node)->SetValue(box_height, 0, kUserHeight);
    if (e.axisOrder)
      if (IEulerControl* euler = EulerOf(node)) euler->SetOrder(kUserAxisOrder);
    if (e.inheritance) node->GetTMController()->SetInheritanceFlags(kUserInheritance, FALSE);
  }
}

// Checks every node of the scene against the master and the user's edits:
// an empty text when each edit is in place once, each node the user left
// alone has the file's values and no node is missing or doubled, else what
// is wrong (by kind). With a helper its records are counted too (one a
// node).
std::string CheckEdits(VantorelHelper* helper, int nodes, EditSet set) {
  auto byName = NodesByName();
  int missing = 0;
  int doubled = 0;
  std::map<std::string, int> wrong;
  auto expect = [&](bool ok, const char* what) {
    if (!ok) ++wrong[what];
  };
  for (int i = 0; i < nodes; ++i) {
    const NodeEdits e = EditsOf(set, i);
    auto it = byName.find(NameAfterEdits(set, i).str());
    if (it == byName.end()) {
      ++missing;
      continue;
    }
    if (it->second.size() != 1) ++doubled;
    INode* node = it->second.front();
    if (e.renamed) expect(byName.count(FileName(i).str()) == 0, "name");
    Mtl* mtl = node->GetMtl();
    const WStr mtlName = e.material ? WStr(L"UserMtl ") + std::to_wstring(i % kUserMaterials)
                                    : WStr(L"Material ") + std::to_wstring(i % kMaterials);
    expect(mtl && mtl->GetName() == mtlName, "material");
    Point3 pos;
    Interval valid = FOREVER;
    node->GetTMController()->GetPositionController()->GetValue(0, &pos, valid);
    expect(pos == (e.moved ? UserPosition(i) : FilePosition(i)), e.moved ? "position" : "position not moved");
    expect((node->IsHidden() != 0) == e.hidden, "hidden");
    INode* parent = node->GetParentNode();
    WStr parentName = parent ? WStr(parent->GetName()) : WStr();
    if (e.reparented)
      expect(parentName == NameAfterEdits(set, NewParentOf(i)), "re-parented");
    else if (IsParented(i))
      expect(parentName == NameAfterEdits(set, i - 1), "parent");
    else
      expect(parent && parent->IsRootNode(), "unparented");
    Object* ref = node->GetObjectRef();
    expect((ref && ref->SuperClassID() == GEN_DERIVOB_CLASS_ID) == e.modifier, "modifier");
    expect(BoxParams(node)->GetFloat(box_height) == (e.height ? kUserHeight : kFileHeight), "height");
    if (HasEuler(i))
      expect(EulerOf(node) && EulerOf(node)->GetOrder() == (e.axisOrder ? kUserAxisOrder : kFileAxisOrder),
             "axis order");
    expect((node->GetTMController()->GetInheritanceFlags() == kUserInheritance) == e.inheritance, "inheritance");
  }
  const int records = helper ? helper->NumRefNodes() : nodes;
  if (missing == 0 && doubled == 0 && wrong.empty() && records == nodes) return std::string();
  std::string text = "missing " + std::to_string(missing) + ", doubled " + std::to_string(doubled) + ", records " +
                     std::to_string(records) + " of " + std::to_string(nodes);
  for (const auto& [what, count] : wrong) text += ", wrong " + what + " " + std::to_string(count);
  return text;
}

// The reference helper of the open scene (after an open the old one is gone).
VantorelHelper* SceneHelper() {
  INode* root = GetCOREInterface()->GetRootNode();
  for (int i = 0; i < root->NumberOfChildren(); ++i)
    if (auto* helper = dynamic_cast<VantorelHelper*>(root->GetChildNode(i)->GetObjectRef())) return helper;
  return nullptr;
}

// One row: its preparation (done once per size, may throw) returns the
// steps of each run: what comes before the operation (not measured), the
// operation, and the check after it (not measured; a text when it fails).
struct Steps {
  std::function<void()> before;
  std::function<void()> run;
  std::function<std::string()> check;
  // What the run prints after its check besides "ok" (the saved file's size).
  std::function<std::string()> note = {};
};
using Prepare = std::function<Steps(int nodes)>;

// (a) The host's bare merge of the master into an empty scene.
Steps BareMerge(int nodes) {
  const WStr path = Master(nodes);
  auto merged = std::make_shared<INodeTab>();
  return {[merged] {
            host::ResetScene(false);
            merged->SetCount(0);
          },
          [path, merged] { host::MergeScene(path, host::MergeOptions(), merged.get()); },
          [merged, nodes] {
            return merged->Count() == nodes ? std::string() : "the merge brought " + std::to_string(merged->Count());
          }};
}

// (a') What the host alone spends on a reload's two big steps, without the
// plug-in: deleting every merged node, then merging the file again. A reload
// cannot cost less than this. Each run starts from a scene freshly merged,
// as each reload starts from a reference freshly loaded and edited.
Steps HostDeleteAndMerge(int nodes) {
  const WStr path = Master(nodes);
  auto merged = std::make_shared<INodeTab>();
  return {[path, merged] {
            host::ResetScene(false);
            merged->SetCount(0);
            host::MergeScene(path, host::MergeOptions(), merged.get());
            host::ClearPendingNodeEvents();
          },
          [path, merged] {
            GetCOREInterface()->DeleteNodes(*merged, false, false, false);
            merged->SetCount(0);
            host::MergeScene(path, host::MergeOptions(), merged.get());
          },
          [merged, nodes] {
            return merged->Count() == nodes ? std::string() : "the merge brought " + std::to_string(merged->Count());
          }};
}

// (b) The first load of the reference: the merge and a record per node and
// material.
Steps FirstLoad(int nodes) {
  Master(nodes);
  auto helper = std::make_shared<VantorelHelper*>(nullptr);
  return {[] { host::ResetScene(false); }, [helper, nodes] { *helper = ReferenceMaster(nodes); },
          [helper, nodes] { return CheckEdits(*helper, nodes, EditSet::kNone); }};
}

// (c) The reload with the user's edits in place: the first reload after
// the edits, the one a user waits for (each run references the master
// again and makes the edits anew before it).
Prepare Reload(EditSet set) {
  return [set](int nodes) -> Steps {
    Master(nodes);
    auto helper = std::make_shared<VantorelHelper*>(nullptr);
    auto loaded = std::make_shared<int>(0);
    return {[helper, nodes, set] {
              host::ResetScene(false);
              *helper = ReferenceMaster(nodes);
              EditNodes(nodes, set);
              host::ClearPendingNodeEvents();
            },
            [helper, loaded] { *loaded = (*helper)->Reload(); },
            [helper, loaded, nodes, set] {
              return *loaded == 1 ? CheckEdits(*helper, nodes, set) : std::string("the reload failed");
            }};
  };
}

// (d) Opening a saved scene whose reference is not kept in the file: the
// open loads it again from the master and re-applies every edit.
Steps ReloadOnOpen(int nodes) {
  Master(nodes);
  host::ResetScene(false);
  ReferenceMaster(nodes);
  EditNodes(nodes, EditSet::kMixed);
  host::ClearPendingNodeEvents();
  const WStr scene = TempFile("scene", nodes);
  host::SaveScene(scene);
  return {nullptr, [scene] { host::OpenScene(scene); },
          [nodes] {
            VantorelHelper* opened = SceneHelper();
            return opened ? CheckEdits(opened, nodes, EditSet::kMixed) : "the open scene has no reference";
          }};
}

// (e) Save and open of a scene of the master's nodes with five edits on a
// tenth of them: bare (merged, no reference) or through a reference that
// keeps its records in the scene file. By default such a reference is
// reloaded on every open; set to reload only when its file changed (the
// master does not change here), the open reads the records and nothing
// more, which measures the open apart from the reload.
constexpr EditSet kSavedEdits = EditSet::kTenthFiveEdits;

void PrepareSavedScene(int nodes, bool withRecords, OnOpen onOpen = OnOpen::kReloadAlways) {
  const WStr& path = Master(nodes);
  host::ResetScene(false);
  if (withRecords)
    ReferenceMaster(nodes, true, onOpen);
  else
    host::MergeScene(path);
  EditNodes(nodes, kSavedEdits);
  host::ClearPendingNodeEvents();
}

std::string CheckSavedScene(int nodes, bool withRecords) {
  VantorelHelper* helper = SceneHelper();
  if (withRecords && !helper) return "the scene has no reference";
  return CheckEdits(helper, nodes, kSavedEdits);
}

// The chunks of a saved file, every level counted: with the bytes, what
// the file format asks a save or open to write or read.
std::size_t CountChunks(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end) {
  std::size_t count = 0;
  for (std::size_t at = begin; at + host::kChunkHeaderSize <= end;) {
    const std::uint32_t field = host::GetU32(bytes.data() + at + 2);
    const std::size_t length = field & ~host::kChunkContainerBit;
    if (length < host::kChunkHeaderSize || at + length > end) break;
    ++count;
    if (field & host::kChunkContainerBit) count += CountChunks(bytes, at + host::kChunkHeaderSize, at + length);
    at += length;
  }
  return count;
}

std::string SavedFileFigures(const WStr& scene) {
  std::ifstream in(scene.ToUTF8(), std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return "file_bytes " + std::to_string(bytes.size()) + " file_chunks " +
         std::to_string(CountChunks(bytes, host::kSceneHeaderSize, bytes.size()));
}

Prepare Save(bool withRecords) {
  return [withRecords](int nodes) -> Steps {
    PrepareSavedScene(nodes, withRecords);
    const WStr scene = TempFile(withRecords ? "saved-records" : "saved-bare", nodes);
    return {nullptr, [scene] { host::SaveScene(scene); },
            [nodes, withRecords] { return CheckSavedScene(nodes, withRecords); },
            [scene] { return SavedFileFigures(scene); }};
  };
}

Prepare Open(bool withRecords, OnOpen onOpen = OnOpen::kReloadAlways) {
  return [withRecords, onOpen](int nodes) -> Steps {
    PrepareSavedScene(nodes, withRecords, onOpen);
    const WStr scene = TempFile(!withRecords                          ? "opened-bare"
                                : onOpen == OnOpen::kReloadIfChanged ? "opened-records-if-changed"
                                                                     : "opened-records",
                                nodes);
    host::SaveScene(scene);
    return {nullptr, [scene] { host::OpenScene(scene); },
            [nodes, withRecords] { return CheckSavedScene(nodes, withRecords); }};
  };
}

struct Row {
  const char* name;
  Prepare prepare;
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"BM_BareMerge", BareMerge},
      {"BM_HostDeleteAndMerge", HostDeleteAndMerge},
      {"BM_FirstLoad", FirstLoad},
      {"BM_ReloadNoEdits", Reload(EditSet::kNone)},
      {"BM_ReloadTenthFiveEdits", Reload(EditSet::kTenthFiveEdits)},
      {"BM_Reload", Reload(EditSet::kMixed)},
      {"BM_ReloadWithParamsAndControllers", Reload(EditSet::kMixedWithParams)},
      {"BM_ReloadEveryNodeEdited", Reload(EditSet::kEveryNode)},
      {"BM_ReloadOneEditEveryNode", Reload(EditSet::kOneEditEveryNode)},
      {"BM_ReloadFiveEditsEveryNode", Reload(EditSet::kFiveEditsEveryNode)},
      {"BM_ReloadOnOpen", ReloadOnOpen},
      {"BM_SaveBare", Save(false)},
      {"BM_SaveWithRecords", Save(true)},
      {"BM_OpenBare", Open(false)},
      {"BM_OpenWithRecords", Open(true)},
      {"BM_OpenWithRecordsReloadIfChanged", Open(true, OnOpen::kReloadIfChanged)},
  };
  return rows;
}

void Report(benchmark::State& state, int nodes) {
  state.counters["NodesPerSecond"] = benchmark::Counter(
      static_cast<double>(nodes) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["PeakRSSPerNode"] = PeakRssBytes() / nodes;
}

// Set when a row failed: the program then ends with exit code 1.
bool anyRowFailed = false;

void Fail(benchmark::State& state, const std::string& fault) {
  anyRowFailed = true;
  state.SkipWithError(fault.c_str());
}

void RunRow(benchmark::State& state, const Prepare& prepare) {
  const int nodes = static_cast<int>(state.range(0));
  try {
    Steps steps = prepare(nodes);
    for (auto _ : state) {
      if (steps.before) {
        state.PauseTiming();
        steps.before();
        state.ResumeTiming();
      }
      steps.run();
      state.PauseTiming();
      const std::string fault = steps.check();
      host::ClearPendingNodeEvents();
      state.ResumeTiming();
      if (!fault.empty()) {
        Fail(state, fault);
        break;
      }
    }
  } catch (const std::exception& e) {
    Fail(state, e.what());
  } catch (const MAXException& e) {
    Fail(state, e.message.ToUTF8());
  }
  Report(state, nodes);
  host::ResetScene(false);
}

const Row* FindRow(const std::string& name) {
  for (const Row& r : Rows())
    if (name == r.name) return &r;
  std::cerr << "no row " << name << "\n";
  return nullptr;
}

// The process's CPU time and the wall clock, in seconds.
struct Clocks {
  double cpu;
  double wall;
};

Clocks Now() {
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  const auto wall = std::chrono::steady_clock::now().time_since_epoch();
  return {static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9,
          std::chrono::duration<double>(wall).count()};
}

// --run-once: the row's operation once to warm up, then once measured (the
// only instrumented code under callgrind with --instr-atstart=no). Prints
// what the measured operation read and wrote through the kernel (rchar and
// wchar: files, the page cache's too) next to the master's size, and its
// CPU and wall time (meaningless under callgrind).
int RunOnce(const std::string& name, int nodes) {
  const Row* row = FindRow(name);
  if (!row) return 2;
  std::string note;
  std::optional<testsupport::ProcessIo> ioStart;
  std::optional<testsupport::ProcessIo> ioEnd;
  Clocks start{};
  Clocks end{};
  try {
    Steps steps = row->prepare(nodes);
    for (int pass = 0; pass < 2; ++pass) {
      if (steps.before) steps.before();
      if (pass == 1) {
        ioStart = testsupport::ReadProcessIo();
        start = Now();
      }
#if VT_BENCH_CALLGRIND
      if (pass == 1) CALLGRIND_START_INSTRUMENTATION;
#endif
      steps.run();
#if VT_BENCH_CALLGRIND
      if (pass == 1) CALLGRIND_STOP_INSTRUMENTATION;
#endif
      if (pass == 1) {
        end = Now();
        ioEnd = testsupport::ReadProcessIo();
      }
      const std::string fault = steps.check();
      host::ClearPendingNodeEvents();
      if (!fault.empty()) {
        std::cerr << name << " " << nodes << ": " << fault << "\n";
        return 1;
      }
    }
    if (steps.note) note = steps.note();
  } catch (const std::exception& e) {
    std::cerr << name << " " << nodes << ": " << e.what() << "\n";
    return 1;
  } catch (const MAXException& e) {
    std::cerr << name << " " << nodes << ": " << e.message.ToUTF8() << "\n";
    return 1;
  }
  std::cout << name << " " << nodes << " ok" << (VT_BENCH_CALLGRIND ? "" : " (built without callgrind requests)")
            << "\n";
  if (!note.empty()) std::cout << name << " " << nodes << " " << note << "\n";
  if (ioStart && ioEnd)
    std::cout << name << " " << nodes << " io read_bytes " << ioEnd->read - ioStart->read << " written_bytes "
              << ioEnd->written - ioStart->written << " master_bytes "
              << std::filesystem::file_size(Master(nodes).ToUTF8()) << "\n";
  std::printf("%s %d time cpu_ms %.1f wall_ms %.1f\n", name.c_str(), nodes, (end.cpu - start.cpu) * 1e3,
              (end.wall - start.wall) * 1e3);
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// --pairs=<row>,<row>...: each row against the floor in pairs in this one
// process, the floor first then the row, each from its own fresh start
// (the floor a freshly merged scene, a reload a freshly loaded and edited
// reference), both checked. Prints per row the medians of the floor's and
// the row's CPU and wall times and the median of the pairs' ratios.
int RunPairs(const std::string& list, int nodes, int count) {
  const Row* floor = FindRow("BM_HostDeleteAndMerge");
  if (!floor) return 2;
  try {
    Steps floorSteps = floor->prepare(nodes);
    for (std::size_t at = 0; at <= list.size();) {
      const std::size_t comma = std::min(list.find(',', at), list.size());
      const std::string name = list.substr(at, comma - at);
      at = comma + 1;
      const Row* row = FindRow(name);
      if (!row) return 2;
      Steps steps = row->prepare(nodes);
      std::vector<double> floorCpu, floorWall, rowCpu, rowWall, ratioCpu, ratioWall;
      for (int pair = 0; pair < count; ++pair) {
        for (Steps* s : {&floorSteps, &steps}) {
          if (s->before) s->before();
          const Clocks start = Now();
          s->run();
          const Clocks end = Now();
          const std::string fault = s->check();
          host::ClearPendingNodeEvents();
          if (!fault.empty()) {
            std::cerr << name << " " << nodes << ": " << fault << "\n";
            return 1;
          }
          (s == &floorSteps ? floorCpu : rowCpu).push_back(end.cpu - start.cpu);
          (s == &floorSteps ? floorWall : rowWall).push_back(end.wall - start.wall);
        }
        ratioCpu.push_back(rowCpu.back() / floorCpu.back());
        ratioWall.push_back(rowWall.back() / floorWall.back());
      }
      std::printf("pairs %s %d count %d floor_cpu_ms %.1f row_cpu_ms %.1f ratio_cpu %.2f floor_wall_ms %.1f "
                  "row_wall_ms %.1f ratio_wall %.2f\n",
                  name.c_str(), nodes, count, Median(floorCpu) * 1e3, Median(rowCpu) * 1e3, Median(ratioCpu),
                  Median(floorWall) * 1e3, Median(rowWall) * 1e3, Median(ratioWall));
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::cerr << "pairs " << nodes << ": " << e.what() << "\n";
    return 1;
  } catch (const MAXException& e) {
    std::cerr << "pairs " << nodes << ": " << e.message.ToUTF8() << "\n";
    return 1;
  }
  return 0;
}

// --heap: the heap the scene's nodes take after a bare merge, and after the
// first load of the reference (the same nodes with their records).
int Heap(int nodes) {
  const WStr path = Master(nodes);
  host::ResetScene(false);
  host::ClearPendingNodeEvents();
  const double beforeMerge = HeapInUse();
  host::MergeScene(path);
  host::ClearPendingNodeEvents();
  const double merged = HeapInUse() - beforeMerge;
  host::ResetScene(false);
  host::ClearPendingNodeEvents();
  const double beforeLoad = HeapInUse();
  VantorelHelper* helper = ReferenceMaster(nodes);
  host::ClearPendingNodeEvents();
  const double loaded = HeapInUse() - beforeLoad;
  const std::string fault = CheckEdits(helper, nodes, EditSet::kNone);
  host::ResetScene(false);
  if (!fault.empty()) {
    std::cerr << "heap " << nodes << ": " << fault << "\n";
    return 1;
  }
  std::printf("heap %d scene_bytes_per_node %.0f first_load_bytes_per_node %.0f records_bytes_per_node %.0f\n", nodes,
              merged / nodes, loaded / nodes, (loaded - merged) / nodes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string once;
  std::string pairs;
  int pairCount = 15;
  bool heap = false;
  int nodes = 10000;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--run-once=", 0) == 0)
      once = arg.substr(std::strlen("--run-once="));
    else if (arg.rfind("--pairs=", 0) == 0)
      pairs = arg.substr(std::strlen("--pairs="));
    else if (arg.rfind("--count=", 0) == 0)
      pairCount = std::stoi(arg.substr(std::strlen("--count=")));
    else if (arg == "--heap")
      heap = true;
    else if (arg.rfind("--nodes=", 0) == 0)
      nodes = std::stoi(arg.substr(std::strlen("--nodes=")));
    else
      rest.push_back(argv[i]);
  }
  int restCount = static_cast<int>(rest.size());
  const bool benchmarks = once.empty() && pairs.empty() && !heap;
  if (benchmarks) {
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  } else if (restCount > 1 || nodes <= 0 || pairCount <= 0) {
    std::cerr << "usage: " << argv[0] << " [--run-once=<row> | --pairs=<row>,... [--count=<n>] | --heap] [--nodes=<n>]\n";
    return 2;
  }
  host::ResetHostForTest();
  try {
    testsupport::LoadLinkedInPlugin();
  } catch (const MAXException& e) {
    std::cerr << e.message.ToUTF8() << "\n";
    return 1;
  }
  host::FinishStartup();
  int status = 0;
  if (!once.empty()) {
    status = RunOnce(once, nodes);
  } else if (!pairs.empty()) {
    status = RunPairs(pairs, nodes, pairCount);
  } else if (heap) {
    status = Heap(nodes);
  } else {
    for (const Row& row : Rows())
      benchmark::RegisterBenchmark(row.name, [&row](benchmark::State& state) { RunRow(state, row.prepare); })
          ->Arg(1000)
          ->Arg(10000)
          ->Arg(100000)
          ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (anyRowFailed) status = 1;
  }
  host::ResetScene(false);
  host::ShutdownPlugins();
  std::error_code ec;
  std::filesystem::remove_all(TempDir(), ec);
  return status;
}
