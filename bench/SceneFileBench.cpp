// Save, open and merge of generated scenes: 1,000, 10,000 and 100,000
// nodes, each with its own box, a transform controller, one of 100
// materials and one of 10 layers. The time per node should stay flat as
// the scene grows (names, handles and class ids are hashed, not scanned).
//
// Counters: NodesPerSecond; SceneBytesPerNode, the heap the scene takes
// per node; PeakRSSPerNode, the process's peak resident size so far
// divided by the node count (meaningful for the largest scene, which runs
// last and dominates the peak).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CreateInstance.h"
#include "HostReset.h"
#include "Interface.h"
#include "PluginLoader.h"
#include "SceneEvents.h"
#include "SceneFile.h"
#include "StdObjects.h"

namespace {

constexpr int kMaterials = 100;
constexpr int kLayers = 10;

double PeakRssBytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) * 1024.0;  // kilobytes on Linux
}

double HeapInUse() { return static_cast<double>(mallinfo2().uordblks); }

const std::filesystem::path& TempDir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("vantorel-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

std::string TempPath(const char* what, int nodes) {
  return (TempDir() / (std::string(what) + "-" + std::to_string(nodes) + ".vtscene")).string();
}

void BuildScene(int nodes) {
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
  for (int i = 0; i < nodes; ++i) {
    auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
    INode* node = ip->CreateObjectNode(box, (WStr(L"Box") + std::to_wstring(i)).data());
    node->SetMtl(mtls[static_cast<size_t>(i % kMaterials)]);
    layers[static_cast<size_t>(i % kLayers)]->AddToLayer(node);
  }
  host::ClearPendingNodeEvents();
}

void Report(benchmark::State& state, int nodes, double sceneBytes) {
  state.counters["NodesPerSecond"] = benchmark::Counter(static_cast<double>(nodes) * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
  state.counters["SceneBytesPerNode"] = sceneBytes / nodes;
  state.counters["PeakRSSPerNode"] = PeakRssBytes() / nodes;
}

void BM_SaveScene(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  double before = HeapInUse();
  BuildScene(nodes);
  double sceneBytes = HeapInUse() - before;
  WStr path = WStr::FromUTF8(TempPath("save", nodes));
  for (auto _ : state) host::SaveScene(path);
  Report(state, nodes, sceneBytes);
  host::ResetScene(false);
  std::remove(path.ToUTF8().c_str());
}

// Reads a generated scene's file with load (open or merge) into an empty
// scene. The old scene is cleared outside the timing, so the figure is the
// reading of the file alone.
void LoadScene(benchmark::State& state, const char* what, void (*load)(const WStr& path)) {
  const int nodes = static_cast<int>(state.range(0));
  BuildScene(nodes);
  WStr path = WStr::FromUTF8(TempPath(what, nodes));
  host::SaveScene(path);
  double before = 0;
  double sceneBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    host::ResetScene(false);
    before = HeapInUse();
    state.ResumeTiming();
    load(path);
    state.PauseTiming();
    sceneBytes = HeapInUse() - before;
    host::ClearPendingNodeEvents();
    state.ResumeTiming();
  }
  Report(state, nodes, sceneBytes);
  host::ResetScene(false);
  std::remove(path.ToUTF8().c_str());
}

void BM_OpenScene(benchmark::State& state) {
  LoadScene(state, "open", [](const WStr& path) { host::OpenScene(path); });
}

void BM_MergeScene(benchmark::State& state) {
  LoadScene(state, "merge", [](const WStr& path) { host::MergeScene(path); });
}

BENCHMARK(BM_SaveScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  host::ResetHostForTest();
  host::FinishStartup();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  host::ResetScene(false);
  host::ShutdownPlugins();
  std::error_code ec;
  std::filesystem::remove_all(TempDir(), ec);
  return 0;
}
