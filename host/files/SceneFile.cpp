// Scene files: the writer walks the scene through real references, the
// reader builds a file's objects in a staging area and only then swaps them
// into the scene (open) or adds them to it (merge).
//
// Load protocol, in this order:
//   1. every object is created through its class descriptor, Create(TRUE);
//   2. every object's Load reads its own chunks (table order);
//   3. backpatches recorded with ILoad::RecordBackpatch are applied;
//   4. the node hierarchy is linked (children in their saved order);
//   5. custom attributes are put into their owners' containers (in their
//      saved order), then reference slots are restored: SetReference(i,
//      target), through the reference system so the dependents are linked
//      too, for each saved slot i below the maker's NumRefs() after Load;
//      empty saved slots are left alone. Makers are taken in dependency
//      order: a maker's slots are restored only after the slots of every
//      object it references (so a maker that reads its target's references
//      in SetReference finds them in place), and among the makers of one
//      target, in the order they had become its dependents, so each
//      target's dependents end up in their saved order (newest first).
//      Where the two rules meet in a cycle, the object earlier in the file
//      goes first. Reference messages are off and the undo system is
//      suspended while attributes and slots are restored;
//   6. the staged content goes into the scene;
//   7. post-load callbacks (ILoad::RegisterPostLoadCallback) by priority.
#include "SceneFile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <queue>
#include <unistd.h>
#include <unordered_map>

#include "ChunkStream.h"
#include "CustAttrib.h"
#include "DependentIterator.h"
#include "Hold.h"
#include "Interface.h"
#include "MAXException.h"
#include "NamedSelSets.h"
#include "NotifyCodes.h"
#include "PointerIds.h"
#include "RefGraph.h"
#include "SceneDump.h"
#include "SceneFileFormat.h"
#include "SceneFileReading.h"
#include "SlateEditor.h"
#include "PluginLoader.h"

namespace host {

namespace {

int g_fileDepth = 0;

struct DepthScope {
  DepthScope() { ++g_fileDepth; }
  ~DepthScope() { --g_fileDepth; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;
};

// Reference messages off and the undo system suspended for a scope.
struct QuietScope {
  QuietScope() {
    DisableRefMsgs();
    theHold.Suspend();
  }
  ~QuietScope() {
    theHold.Resume();
    EnableRefMsgs();
  }
  QuietScope(const QuietScope&) = delete;
  QuietScope& operator=(const QuietScope&) = delete;
};

[[noreturn]] void Throw(const MCHAR* verb, const WStr& path, const WStr& reason) {
  WStr text;
  text += verb;
  text += L" \"";
  text += path;
  text += L"\": ";
  text += reason;
  throw MAXException(text, 0);
}

WStr ClassNameOf(ReferenceTarget* t) {
  WStr name;
  if (const ClassEntry* e = FindClass(t->SuperClassID(), t->ClassID())) return e->className;
  t->GetClassName(name, false);
  return name;
}

// The scene-wide objects a file refers to by index -2 - k.
struct Singletons {
  ReferenceTarget* at[kNumSingletons] = {};
  Singletons() {
    Interface* ip = GetCOREInterface();
    at[kSingletonRoot] = ip->GetRootNode();
    at[kSingletonMtlLibrary] = ip->GetSceneMtls();
    at[kSingletonLayerManager] = ip->GetLayerManager();
  }
  int IndexOf(ReferenceTarget* t) const {
    for (int k = 0; k < kNumSingletons; ++k)
      if (at[k] == t) return SingletonIndex(k);
    return kNoObject;
  }
};

struct ClassKey {
  SClass_ID sc;
  Class_ID cid;
  bool operator==(const ClassKey& o) const { return sc == o.sc && cid == o.cid; }
};
struct ClassKeyHash {
  std::size_t operator()(const ClassKey& k) const noexcept { return std::hash<Class_ID>()(k.cid) ^ (k.sc * 0x9E3779B1u); }
};

// Up to this many holders of one target are matched by comparing makers.
constexpr std::size_t kFewHolders = 4;

void PutInts(ChunkWriter& w, USHORT id, const std::vector<int>& v) {
  static std::vector<std::uint8_t> b;  // reused: one chunk of this kind per object
  b.resize(4 * (v.size() + 1));
  std::uint8_t* p = b.data();
  StoreU32(p, static_cast<std::uint32_t>(v.size()));
  for (int x : v) StoreU32(p += 4, static_cast<std::uint32_t>(x));
  w.BeginChunk(id);
  w.Write(b.data(), static_cast<ULONG>(b.size()), nullptr);
  w.EndChunk();
}

// ================================================================ writer

// A written file in three parts: header and class directory, objects,
// scene table and end mark.
struct WrittenScene {
  ChunkWriter parts[3];
  void WriteTo(std::ostream& out) const {
    for (const ChunkWriter& p : parts) p.WriteTo(out);
  }
};

class SceneWriter {
 public:
  // With nodes, only those nodes (and what they really reference) are
  // written; nodes whose parent is not among them become top-level nodes.
  SceneWriter(const WStr& path, const INodeTab* nodes = nullptr) : path_(path) {
    if (nodes)
      for (INode* n : *nodes)
        if (n && !n->IsRootNode()) subset_.emplace(n, true);
    partial_ = nodes != nullptr;
  }
  WrittenScene Build();

 private:
  bool Written(INode* n) const { return !partial_ || subset_.count(n); }
  void WriteQueued(ChunkWriter& w);
  int Id(ReferenceTarget* t);
  int ClassIndex(ReferenceTarget* t);
  void WriteObject(ChunkWriter& w, int index);
  std::vector<int> DependentsTable();

  WStr path_;
  Singletons singletons_;
  std::vector<ReferenceTarget*> objects_;
  // Keyed by the object as a reference maker, the way its dependents'
  // lists name it.
  PointerIds ids_;
  int IdOf(ReferenceMaker* m) const { return ids_.Find(m); }
  bool HasId(ReferenceMaker* m) const { return ids_.Contains(m); }
  // Written slots of every object: those of object i are
  // refFlat_[refStart_[i] .. refStart_[i + 1]).
  std::vector<int> refFlat_;
  std::vector<std::size_t> refStart_;
  std::vector<int> slots_, children_;  // scratch
  std::unordered_map<ClassKey, int, ClassKeyHash> classIds_;
  std::vector<const ClassEntry*> classes_;
  std::unordered_map<INode*, bool> subset_;
  bool partial_ = false;
  std::size_t written_ = 0;
  // Weak slots waiting for the end of the object table: where the slot's
  // value stands in the object writer and in refFlat_, and its target.
  struct WeakSlot {
    std::size_t bytePos;
    std::size_t flatIndex;
    ReferenceTarget* target;
  };
  std::vector<WeakSlot> weakSlots_;
  void FillWeakSlots(ChunkWriter& w);
  void RefuseCycles() const;
};

// A file whose real references run in a cycle would be refused by every
// open (the object would stand below itself), so such a save fails here
// instead of reporting success for a file that cannot be read back. Runs
// before the weak slots are filled in: they are not real references.
// Depth-first without recursion over the written slots.
void SceneWriter::RefuseCycles() const {
  const std::size_t n = objects_.size();
  auto slotsEnd = [&](std::size_t i) { return i + 1 < refStart_.size() ? refStart_[i + 1] : refFlat_.size(); };
  enum : char { kNew, kOnPath, kDone };
  std::vector<char> state(n, kNew);
  struct Step {
    std::size_t object;
    std::size_t at;
  };
  std::vector<Step> path;
  for (std::size_t start = 0; start < n; ++start) {
    if (state[start] != kNew) continue;
    path.push_back({start, refStart_[start]});
    state[start] = kOnPath;
    while (!path.empty()) {
      Step& step = path.back();
      if (step.at >= slotsEnd(step.object)) {
        state[step.object] = kDone;
        path.pop_back();
        continue;
      }
      const int target = refFlat_[step.at++];
      if (target < 0) continue;  // empty, or one of the scene's own objects
      const auto next = static_cast<std::size_t>(target);
      if (state[next] == kOnPath) {
        WStr reason;
        reason.printf(L"the \"%ls\" object is part of a reference cycle (it refers to itself through its references), "
                      L"so the file could not be opened",
                      ClassNameOf(objects_[next]).data());
        Throw(L"Cannot save", path_, reason);
      }
      if (state[next] == kNew) {
        state[next] = kOnPath;
        path.push_back({next, refStart_[next]});
      }
    }
  }
}

void SceneWriter::FillWeakSlots(ChunkWriter& w) {
  for (const WeakSlot& slot : weakSlots_) {
    int id = singletons_.IndexOf(slot.target);
    if (id == kNoObject) {
      id = IdOf(slot.target);
      if (id == PointerIds::kAbsent) continue;  // reached only weakly: not in the file
    }
    w.OverwriteU32(slot.bytePos, static_cast<std::uint32_t>(id));
    refFlat_[slot.flatIndex] = id;
  }
  weakSlots_.clear();
}

void SceneWriter::WriteQueued(ChunkWriter& w) {
  for (; written_ < objects_.size(); ++written_) {  // grows while objects are written
    refStart_.push_back(refFlat_.size());
    WriteObject(w, static_cast<int>(written_));
  }
}

int SceneWriter::Id(ReferenceTarget* t) {
  if (!t) return kNoObject;
  int s = singletons_.IndexOf(t);
  if (s != kNoObject) return s;
  bool added = false;
  int id = ids_.FindOrAdd(static_cast<ReferenceMaker*>(t), static_cast<int>(objects_.size()), added);
  if (added) objects_.push_back(t);
  return id;
}

int SceneWriter::ClassIndex(ReferenceTarget* t) {
  ClassKey key{t->SuperClassID(), t->ClassID()};
  auto it = classIds_.find(key);
  if (it != classIds_.end()) return it->second;
  const ClassEntry* e = FindClass(key.sc, key.cid);
  if (!e) {
    WStr name;
    t->GetClassName(name, false);
    WStr reason;
    reason.printf(L"an object of class \"%ls\" (superclass 0x%X, class id (0x%X, 0x%X)) has no class descriptor, so it could "
                  L"not be read back",
                  name.data(), key.sc, key.cid.PartA(), key.cid.PartB());
    Throw(L"Cannot save", path_, reason);
  }
  int index = static_cast<int>(classes_.size());
  classes_.push_back(e);
  classIds_.emplace(key, index);
  return index;
}

void SceneWriter::WriteObject(ChunkWriter& w, int index) {
  ReferenceTarget* obj = objects_[static_cast<std::size_t>(index)];
  w.BeginChunk(kChunkObject);
  {
    std::uint8_t cls[4];
    StoreU32(cls, static_cast<std::uint32_t>(ClassIndex(obj)));
    w.BeginChunk(kChunkObjectClass);
    w.Write(cls, sizeof cls, nullptr);
    w.EndChunk();
  }
  w.BeginChunk(kChunkObjectData);
  w.PushFloor();
  IOResult res = obj->Save(&w);
  w.PopFloor();
  w.EndChunk();
  if (res == IO_ERROR || w.Failed()) {
    WStr reason;
    reason.printf(L"the \"%ls\" object could not be written%ls%ls", ClassNameOf(obj).data(), w.Failed() ? L": " : L"",
                  w.Failed() ? w.Error().data() : L"");
    Throw(L"Cannot save", path_, reason);
  }
  // The slots, read after Save (a maker may settle its slots while saving).
  // A weak slot keeps its target when the target is in the file anyway; a
  // whole save can only tell at its end, so such a slot is written empty
  // and filled in then. A partial save leaves weak slots empty.
  std::vector<int>& slots = slots_;
  slots.clear();
  const std::size_t valuesAt = w.Size() + kChunkHeaderSize + 4;
  int n = obj->NumRefs();
  for (int i = 0; i < n; ++i) {
    ReferenceTarget* t = obj->GetReference(i);
    if (!t) {
      slots.push_back(kNoObject);
      continue;
    }
    if (!obj->IsRealDependency(t)) {
      if (!partial_)
        weakSlots_.push_back({valuesAt + 4 * static_cast<std::size_t>(i), refFlat_.size() + static_cast<std::size_t>(i), t});
      slots.push_back(kNoObject);
      continue;
    }
    slots.push_back(Id(t));
  }
  PutInts(w, kChunkObjectRefs, slots);
  refFlat_.insert(refFlat_.end(), slots.begin(), slots.end());
  // The custom attributes travel with their owner: its container is not a
  // reference of the owner, so it is written as a list of its attributes.
  if (ICustAttribContainer* container = obj->GetCustAttribContainer()) {
    std::vector<int> attributes;
    for (int i = 0; i < container->GetNumCustAttribs(); ++i)
      if (CustAttrib* attribute = container->GetCustAttrib(i)) attributes.push_back(Id(attribute));
    if (!attributes.empty()) PutInts(w, kChunkCustAttribs, attributes);
  }
  if (obj->SuperClassID() == BASENODE_CLASS_ID) {
    if (auto* node = dynamic_cast<INode*>(obj)) {
      std::vector<int>& children = children_;
      children.clear();
      for (int i = 0; i < node->NumberOfChildren(); ++i)
        if (INode* c = node->GetChildNode(i); c && Written(c)) children.push_back(Id(c));
      if (!children.empty()) PutInts(w, kChunkNodeChildren, children);
    }
  }
  w.EndChunk();
}

// For every written target with more than one written real holder, its
// holders in the order of its dependents (newest first).
std::vector<int> SceneWriter::DependentsTable() {
  const std::size_t n = objects_.size();
  refStart_.push_back(refFlat_.size());
  // Distinct holders per target, as a compressed table: the holders of t
  // are holder[first[t] .. first[t + 1]).
  std::vector<int> last(n, -1);
  std::vector<std::size_t> first(n + 1, 0);
  for (std::size_t m = 0; m < n; ++m)
    for (std::size_t k = refStart_[m]; k < refStart_[m + 1]; ++k)
      if (int t = refFlat_[k]; t >= 0 && last[static_cast<std::size_t>(t)] != static_cast<int>(m)) {
        last[static_cast<std::size_t>(t)] = static_cast<int>(m);
        ++first[static_cast<std::size_t>(t) + 1];
      }
  for (std::size_t t = 0; t < n; ++t) first[t + 1] += first[t];
  std::vector<int> holder(first[n]);
  std::vector<std::size_t> fill(first.begin(), first.end() - 1);
  std::fill(last.begin(), last.end(), -1);
  for (std::size_t m = 0; m < n; ++m)
    for (std::size_t k = refStart_[m]; k < refStart_[m + 1]; ++k)
      if (int t = refFlat_[k]; t >= 0 && last[static_cast<std::size_t>(t)] != static_cast<int>(m)) {
        last[static_cast<std::size_t>(t)] = static_cast<int>(m);
        holder[fill[static_cast<std::size_t>(t)]++] = static_cast<int>(m);
      }
  std::vector<int> mark(n, -1);
  std::vector<int> table;
  for (std::size_t t = 0; t < n; ++t) {
    const std::size_t holders = first[t + 1] - first[t];
    if (holders < 2) continue;
    // The target, its count once the holders are known, then the holders.
    table.push_back(static_cast<int>(t));
    const std::size_t countAt = table.size();
    table.push_back(0);
    // A maker has one link to a target, so the walk ends once every holder
    // was met. Only the writer's own bookkeeping runs in this walk, so the
    // list cannot change under it and needs no snapshot.
    std::size_t found = 0;
    if (holders <= kFewHolders) {
      // Most shared targets have two or three holders: their makers are
      // compared in place instead of looking every dependent's id up.
      ReferenceMaker* makers[kFewHolders];
      for (std::size_t k = 0; k < holders; ++k)
        makers[k] = static_cast<ReferenceMaker*>(objects_[static_cast<std::size_t>(holder[first[t] + k])]);
      for (host::DepLink* link = RefGraph::FirstDependent(objects_[t]); link && found < holders; link = link->nextDep) {
        if (!link->Alive()) continue;
        for (std::size_t k = 0; k < holders; ++k) {
          if (makers[k] != link->maker) continue;
          table.push_back(holder[first[t] + k]);
          makers[k] = nullptr;
          ++found;
          break;
        }
      }
    } else {
      for (std::size_t k = first[t]; k < first[t + 1]; ++k) mark[static_cast<std::size_t>(holder[k])] = static_cast<int>(t);
      for (host::DepLink* link = RefGraph::FirstDependent(objects_[t]); link && found < holders; link = link->nextDep) {
        if (!link->Alive()) continue;
        int id = IdOf(link->maker);
        if (id != PointerIds::kAbsent && mark[static_cast<std::size_t>(id)] == static_cast<int>(t)) {
          table.push_back(id);
          mark[static_cast<std::size_t>(id)] = -1;
          ++found;
        }
      }
    }
    table[countAt] = static_cast<int>(table.size() - countAt - 1);
  }
  return table;
}

WrittenScene SceneWriter::Build() {
  Interface* ip = GetCOREInterface();
  INode* root = ip->GetRootNode();
  MtlBaseLib* lib = ip->GetSceneMtls();
  ILayerManager* lm = ip->GetLayerManager();

  std::vector<int> topNodes, library, meditSlots, layers;
  int currentLayer = kNoObject;
  struct Set {
    WStr name;
    std::vector<int> nodes;
  };
  std::vector<Set> sets;
  std::vector<FileSlateView> slateViews;
  ChunkWriter objectsOut;
  objectsOut.SetFileName(path_);
  objectsOut.SetRefIDProvider([this](void* p) { return Id(static_cast<ReferenceTarget*>(p)); });

  if (!partial_) {
    for (int i = 0; i < root->NumberOfChildren(); ++i)
      if (INode* c = root->GetChildNode(i)) topNodes.push_back(Id(c));
    for (int i = 0; i < lm->GetLayerCount(); ++i)
      if (ILayer* l = lm->GetLayer(i)) Id(l);
    for (int i = 0; i < lib->Count(); ++i)
      if (MtlBase* m = lib->Get(i)) library.push_back(Id(m));
    for (int i = 0; i < NUM_MEDIT_SLOTS; ++i) meditSlots.push_back(Id(ip->GetMtlSlot(i)));
    currentLayer = Id(lm->GetCurrentLayer());
    INamedSelectionSetManager* nss = INamedSelectionSetManager::GetInstance();
    for (int s = 0; s < nss->GetNumNamedSelSets(); ++s) {
      Set set{nss->GetNamedSelSetName(s), {}};
      for (int i = 0; i < nss->GetNamedSelSetItemCount(s); ++i)
        if (INode* node = nss->GetNamedSelSetItem(s, i)) set.nodes.push_back(Id(node));
      sets.push_back(std::move(set));
    }
    if (IsSlateEditorOpen()) {
      SlateEditor* editor = OpenSlateEditor();
      for (int v = 0; v < editor->NumViews(); ++v) {
        SlateView* view = editor->GetView(v);
        FileSlateView written{view->GetName(), {}};
        for (int n = 0; n < view->NumNodes(); ++n) {
          SlateNode* node = view->GetNode(n);
          ReferenceTarget* item = node->GetTarget();
          // An item of a class the file cannot name is shown in no view of
          // the file, rather than refusing the whole save.
          if (item && !FindClass(item->SuperClassID(), item->ClassID())) continue;
          // Nor is a scene-wide object (the root, the library, the layer
          // manager), which the file never holds.
          const int id = Id(item);
          if (id < kNoObject) continue;
          written.nodes.push_back({id, node->GetPosition().x, node->GetPosition().y, node->IsSelected()});
        }
        slateViews.push_back(std::move(written));
      }
    }
    WriteQueued(objectsOut);
  } else {
    std::vector<INode*> tops;
    std::vector<INode*> stack{root};
    while (!stack.empty()) {  // scene order, so the file does not depend on hashing
      INode* n = stack.back();
      stack.pop_back();
      if (n != root && subset_.count(n) && !subset_.count(n->GetParentNode())) tops.push_back(n);
      for (int i = n->NumberOfChildren() - 1; i >= 0; --i)
        if (INode* c = n->GetChildNode(i)) stack.push_back(c);
    }
    for (INode* n : tops) topNodes.push_back(Id(n));
    WriteQueued(objectsOut);
    // The layers the written nodes lie on, with their parent layers, and
    // the library's materials that were written.
    for (bool grew = true; grew;) {
      grew = false;
      for (int i = 0; i < lm->GetLayerCount(); ++i) {
        ILayer* l = lm->GetLayer(i);
        if (!l || !HasId(l)) continue;
        ILayer* p = l->GetParentLayer();
        if (p && lm->GetLayerIndex(p) >= 0 && !HasId(p)) {
          Id(p);
          grew = true;
        }
      }
      WriteQueued(objectsOut);
    }
    for (int i = 0; i < lib->Count(); ++i)
      if (MtlBase* m = lib->Get(i); m && HasId(m)) library.push_back(IdOf(m));
  }
  for (int i = 0; i < lm->GetLayerCount(); ++i) {
    ILayer* l = lm->GetLayer(i);
    if (!l || !HasId(l)) continue;
    ILayer* p = l->GetParentLayer();
    layers.push_back(IdOf(l));
    layers.push_back(p && HasId(p) ? IdOf(p) : kNoObject);
  }
  WriteQueued(objectsOut);
  RefuseCycles();
  FillWeakSlots(objectsOut);

  ChunkWriter out;
  out.WriteRaw(kSceneMagic, sizeof kSceneMagic);
  std::vector<std::uint8_t> version;
  PutU32(version, kSceneFormatVersion);
  out.WriteRaw(version.data(), version.size());

  out.BeginChunk(kChunkClasses);
  {
    std::vector<std::uint8_t> b;
    PutU32(b, static_cast<std::uint32_t>(classes_.size()));
    out.BeginChunk(kChunkClassCount);
    out.Write(b.data(), 4, nullptr);
    out.EndChunk();
  }
  for (const ClassEntry* e : classes_) {
    std::vector<std::uint8_t> b;
    PutU32(b, e->superClassID);
    PutU32(b, e->classID.PartA());
    PutU32(b, e->classID.PartB());
    PutUTF16(b, e->className.str());
    out.BeginChunk(kChunkClass);
    out.Write(b.data(), static_cast<ULONG>(b.size()), nullptr);
    out.EndChunk();
  }
  out.EndChunk();

  // The object table's header: the objects themselves stay in their own
  // writer and go to the file after it, without being copied.
  std::size_t tableLength = 2 * kChunkHeaderSize + 4 + objectsOut.Size();
  if (tableLength > kChunkMaxLength) Throw(L"Cannot save", path_, L"the scene is too large for the file format");
  {
    std::vector<std::uint8_t> b;
    PutU16(b, kChunkObjects);
    PutU32(b, static_cast<std::uint32_t>(tableLength) | kChunkContainerBit);
    PutU16(b, kChunkObjectCount);
    PutU32(b, kChunkHeaderSize + 4);
    PutU32(b, static_cast<std::uint32_t>(objects_.size()));
    out.WriteRaw(b.data(), b.size());
  }

  ChunkWriter tail;
  tail.BeginChunk(kChunkScene);
  PutInts(tail, kChunkTopNodes, topNodes);
  PutInts(tail, kChunkMtlLibrary, library);
  {
    std::vector<std::uint8_t> b;
    PutU32(b, static_cast<std::uint32_t>(layers.size() / 2));
    for (int x : layers) PutU32(b, static_cast<std::uint32_t>(x));
    tail.BeginChunk(kChunkLayers);
    tail.Write(b.data(), static_cast<ULONG>(b.size()), nullptr);
    tail.EndChunk();
    std::vector<std::uint8_t> c;
    PutU32(c, static_cast<std::uint32_t>(currentLayer));
    tail.BeginChunk(kChunkCurrentLayer);
    tail.Write(c.data(), 4, nullptr);
    tail.EndChunk();
  }
  for (const Set& s : sets) {
    std::vector<std::uint8_t> b;
    PutU32(b, static_cast<std::uint32_t>(s.nodes.size()));
    for (int x : s.nodes) PutU32(b, static_cast<std::uint32_t>(x));
    PutUTF16(b, s.name.str());
    tail.BeginChunk(kChunkSelectionSet);
    tail.Write(b.data(), static_cast<ULONG>(b.size()), nullptr);
    tail.EndChunk();
  }
  PutInts(tail, kChunkMeditSlots, meditSlots);
  PutInts(tail, kChunkDependents, DependentsTable());
  for (const FileSlateView& view : slateViews) {
    std::vector<std::uint8_t> b;
    PutU32(b, static_cast<std::uint32_t>(view.nodes.size()));
    for (const FileSlateNode& node : view.nodes) {
      PutU32(b, static_cast<std::uint32_t>(node.object));
      PutU32(b, std::bit_cast<std::uint32_t>(node.x));
      PutU32(b, std::bit_cast<std::uint32_t>(node.y));
      PutU32(b, node.selected ? 1u : 0u);
    }
    PutUTF16(b, view.name.str());
    tail.BeginChunk(kChunkSlateView);
    tail.Write(b.data(), static_cast<ULONG>(b.size()), nullptr);
    tail.EndChunk();
  }
  tail.EndChunk();

  tail.BeginChunk(kChunkEnd);
  tail.EndChunk();
  if (out.Failed()) Throw(L"Cannot save", path_, out.Error());
  if (tail.Failed()) Throw(L"Cannot save", path_, tail.Error());
  WrittenScene written;
  written.parts[0] = std::move(out);
  written.parts[1] = std::move(objectsOut);
  written.parts[2] = std::move(tail);
  return written;
}

// Writes bytes to a temporary file beside path and renames it over path,
// so a failed write leaves the previous file as it was.
void WriteFileAtomically(const WStr& path, const WrittenScene& scene) {
  std::string target = path.ToUTF8();
  std::string dir = ".";
  std::string base = target;
  auto slash = target.find_last_of('/');
  if (slash != std::string::npos) {
    dir = slash == 0 ? "/" : target.substr(0, slash);
    base = target.substr(slash + 1);
  }
  if (base.empty()) Throw(L"Cannot save", path, L"no file name given");
  static int serial = 0;
  std::string tmp = (dir == "/" ? std::string() : dir) + "/." + base + ".saving-" + std::to_string(getpid()) + "-" +
                    std::to_string(++serial);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) Throw(L"Cannot save", path, L"the folder cannot be written to");
    scene.WriteTo(out);
    out.flush();
    if (!out) {
      out.close();
      std::remove(tmp.c_str());
      Throw(L"Cannot save", path, L"writing the file failed (is the disk full?)");
    }
  }
  if (std::rename(tmp.c_str(), target.c_str()) != 0) {
    std::remove(tmp.c_str());
    Throw(L"Cannot save", path, L"the file could not be replaced");
  }
}

// ================================================================ reader

// Builds a checked file's objects into a staging area. Every staged object
// is held (HoldInScene) until Release, so nothing is deleted automatically
// while the content is incomplete; Discard deletes all of it.
class SceneBuilder {
 public:
  SceneBuilder(ParsedSceneFile& f, bool merging, const MCHAR* verb)
      : f_(f), verb_(verb), reader_(f.bytes.data(), 0, 0) {
    reader_.SetFileName(f.path);
    reader_.SetMerging(merging);
  }
  ~SceneBuilder() {
    if (!released_) Discard();
  }
  SceneBuilder(const SceneBuilder&) = delete;
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  // Steps 1 to 5 of the load protocol. Throws; the caller's Discard (or the
  // destructor) then deletes what was staged.
  void Stage();
  // Drops the staging holds; objects that nothing holds then are deleted.
  void Release();
  void Discard();
  void RunPostLoadCallbacks();

  ReferenceTarget* Object(int index) const { return objects_[static_cast<std::size_t>(index)]; }
  INode* Node(int index) const { return static_cast<INode*>(Object(index)); }
  ILoad* Loader() { return &reader_; }

 private:
  [[noreturn]] void Fail(const WStr& reason) const { Throw(verb_, f_.path, reason); }
  ReferenceTarget* Resolve(int v) const;
  std::vector<int> RestoreOrder() const;
  void RefuseCycles() const;

  ParsedSceneFile& f_;
  const MCHAR* verb_;
  ChunkReader reader_;
  Singletons singletons_;
  std::vector<ReferenceTarget*> objects_;
  std::vector<AnimHandle> handles_;
  bool released_ = false;
};

ReferenceTarget* SceneBuilder::Resolve(int v) const {
  if (v >= 0) return Object(v);
  if (v <= SingletonIndex(0)) return singletons_.at[-2 - v];
  return nullptr;
}

void SceneBuilder::Stage() {
  const std::size_t n = f_.objects.size();
  objects_.reserve(n);
  handles_.reserve(n);
  // 1. Create.
  for (std::size_t i = 0; i < n; ++i) {
    const FileClass& c = f_.classes[static_cast<std::size_t>(f_.objects[i].classIndex)];
    void* made = c.entry->desc->Create(TRUE);
    auto* anim = static_cast<Animatable*>(made);
    // Every reference target answers so (the class check below then tells
    // whether it is the class the file names).
    auto* t = anim && anim->IsRefTarget() ? static_cast<ReferenceTarget*>(anim) : nullptr;
    if (!t) {
      if (anim) anim->DeleteThis();
      Fail(WStr(L"the class \"") + c.name + L"\" did not make an object that can be loaded");
    }
    objects_.push_back(t);
    handles_.push_back(t->GetHandle());
    t->HoldInScene();
    if (t->SuperClassID() != c.superClassID || t->ClassID() != c.classID)
      Fail(WStr(L"the class descriptor of \"") + c.name + L"\" made an object of another class");
  }
  // 2. Load.
  for (std::size_t i = 0; i < n; ++i) {
    const FileObject& o = f_.objects[i];
    reader_.SetRange(o.dataBegin, o.dataEnd);
    reader_.PushFloor();
    IOResult res = objects_[i]->Load(&reader_);
    reader_.PopFloor();
    if (res == IO_ERROR || reader_.Damaged()) {
      WStr reason;
      reason.printf(L"the data of the \"%ls\" object (number %zu) is damaged", f_.ClassNameOf(static_cast<int>(i)).data(), i);
      Fail(reason);
    }
  }
  // 3. Backpatches.
  for (const ChunkReader::Backpatch& b : reader_.Backpatches()) {
    if (b.refID != kNoObject && (b.refID < SingletonIndex(kNumSingletons - 1) || b.refID >= static_cast<int>(n)))
      Fail(L"an object asked for an object the file does not hold");
    *b.patch = static_cast<void*>(Resolve(b.refID));
  }
  // 4. Hierarchies of nodes and of layers.
  for (std::size_t i = 0; i < n; ++i) {
    for (int c : f_.objects[i].children) {
      auto* parent = dynamic_cast<INode*>(objects_[i]);
      auto* child = dynamic_cast<INode*>(Object(c));
      if (!parent || !child) Fail(L"a node of the file is not a node");
      parent->LinkChildRaw(child);
    }
  }
  for (const FileLayer& fl : f_.layers) {
    auto* layer = dynamic_cast<ILayer*>(Object(fl.layer));
    auto* parent = fl.parent >= 0 ? dynamic_cast<ILayer*>(Object(fl.parent)) : nullptr;
    if (!layer || (fl.parent >= 0 && !parent)) Fail(L"a layer of the file is not a layer");
    layer->UnlinkParentRaw();
    if (parent) layer->SetParentLayer(parent);
  }
  // 5. References. Custom attributes go into their owners' containers
  // first, so a container is an attribute's oldest dependent, as it was
  // when the attribute was added.
  QuietScope quiet;
  for (std::size_t i = 0; i < n; ++i) {
    const FileInts& attributes = f_.objects[i].custAttribs;
    if (attributes.empty()) continue;
    objects_[i]->AllocCustAttribContainer();
    ICustAttribContainer* container = objects_[i]->GetCustAttribContainer();
    for (int a : attributes) {
      auto* attribute = dynamic_cast<CustAttrib*>(Object(a));
      if (!attribute || !container) Fail(L"a custom attribute of the file is not a custom attribute");
      container->AppendCustAttrib(attribute);
    }
  }
  for (int m : RestoreOrder()) {
    ReferenceTarget* maker = Object(m);
    const FileInts& saved = f_.objects[static_cast<std::size_t>(m)].refs;
    const int count = std::min(maker->NumRefs(), static_cast<int>(saved.size()));
    for (int i = 0; i < count; ++i) {
      if (saved[static_cast<std::size_t>(i)] == kNoObject || i >= maker->NumRefs()) continue;
      ReferenceTarget* target = Resolve(saved[static_cast<std::size_t>(i)]);
      // A slot keeps only the kind of target it works with; one that did
      // not take what the file names would be missing a part it needs.
      if (maker->ReplaceReference(i, target, TRUE) != REF_SUCCEED) {
        WStr reason;
        reason.printf(L"the \"%ls\" object (number %d) cannot hold a \"%ls\" in its reference slot %d",
                      f_.ClassNameOf(m).data(), m, ClassNameOf(target).data(), i);
        Fail(reason);
      }
    }
  }
  RefuseCycles();
}

// The staged objects' places by address, in one table (open addressing):
// a file of many objects would otherwise make an allocation per object.
class StagedIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  explicit StagedIndex(const std::vector<ReferenceTarget*>& objects) {
    std::size_t size = 16;
    shift_ = 64 - 4;
    while (size < 2 * objects.size()) {
      size *= 2;
      --shift_;
    }
    mask_ = size - 1;
    slots_.assign(size, Slot{nullptr, kNone});
    for (std::size_t i = 0; i < objects.size(); ++i) {
      std::size_t at = Home(objects[i]);
      while (slots_[at].object && slots_[at].object != objects[i]) at = (at + 1) & mask_;
      if (!slots_[at].object) slots_[at] = Slot{objects[i], i};  // the first place of an object counts
    }
  }
  std::size_t Find(const ReferenceTarget* t) const {
    for (std::size_t at = Home(t);; at = (at + 1) & mask_) {
      if (slots_[at].object == t) return slots_[at].index;
      if (!slots_[at].object) return kNone;
    }
  }

 private:
  struct Slot {
    const ReferenceTarget* object;
    std::size_t index;
  };
  std::size_t Home(const ReferenceTarget* t) const {
    // Multiplicative hashing: the product's top bits pick the place.
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(t));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
  }
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  unsigned shift_ = 0;
};

// A cycle through real references has no end to evaluate or to walk:
// the object would stand below itself. Depth-first over the staged
// objects, without recursion (a file's chains can be long).
void SceneBuilder::RefuseCycles() const {
  const std::size_t n = objects_.size();
  const StagedIndex indexOf(objects_);
  enum : char { kNew, kOnPath, kDone };
  std::vector<char> state(n, kNew);
  // A step's slot count is asked once (the check changes no slot).
  struct Step {
    std::size_t object;
    int slot;
    int slots;
  };
  std::vector<Step> path;
  for (std::size_t start = 0; start < n; ++start) {
    if (state[start] != kNew) continue;
    path.push_back({start, 0, objects_[start]->NumRefs()});
    state[start] = kOnPath;
    while (!path.empty()) {
      Step& step = path.back();
      ReferenceTarget* maker = objects_[step.object];
      if (step.slot >= step.slots) {
        state[step.object] = kDone;
        path.pop_back();
        continue;
      }
      ReferenceTarget* t = maker->GetReference(step.slot++);
      if (!t || !maker->IsRealDependency(t)) continue;
      const std::size_t next = indexOf.Find(t);
      if (next == StagedIndex::kNone) continue;  // a scene-wide object: not of the file
      if (state[next] == kOnPath) {
        WStr reason;
        reason.printf(L"the \"%ls\" object (number %zu) is part of a reference cycle (it refers to itself through its "
                      L"references)",
                      f_.ClassNameOf(static_cast<int>(next)).data(), next);
        Fail(reason);
      }
      if (state[next] == kNew) {
        state[next] = kOnPath;
        path.push_back({next, 0, objects_[next]->NumRefs()});
      }
    }
  }
}

// Kahn's order over "restore t before m" edges: m references t (t's slots
// first), and t's older dependent before its newer one. Ties and cycles go
// by file order.
std::vector<int> SceneBuilder::RestoreOrder() const {
  const int n = static_cast<int>(f_.objects.size());
  // The edges in one table, by the object that goes first: those of v are
  // next[first[v] .. first[v + 1]) (two passes over the file's lists: count,
  // then fill), in place of a list per object.
  std::vector<int> pending(static_cast<std::size_t>(n), 0);
  std::vector<std::size_t> first(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> next;
  auto forEachEdge = [&](auto&& edge) {
    for (int m = 0; m < n; ++m)
      for (int t : f_.objects[static_cast<std::size_t>(m)].refs)
        if (t >= 0 && t != m) edge(t, m);
    for (int t = 0; t < n; ++t) {
      const auto& deps = f_.objects[static_cast<std::size_t>(t)].dependents;  // newest first
      for (std::size_t j = 1; j < deps.size(); ++j)
        if (deps[j] != deps[j - 1]) edge(deps[j], deps[j - 1]);
    }
  };
  forEachEdge([&](int before, int after) {
    ++first[static_cast<std::size_t>(before) + 1];
    ++pending[static_cast<std::size_t>(after)];
  });
  for (std::size_t v = 0; v < static_cast<std::size_t>(n); ++v) first[v + 1] += first[v];
  next.resize(first[static_cast<std::size_t>(n)]);
  {
    std::vector<std::size_t> fill(first.begin(), first.end() - 1);
    forEachEdge([&](int before, int after) { next[fill[static_cast<std::size_t>(before)]++] = after; });
  }
  std::priority_queue<int, std::vector<int>, std::greater<int>> ready;
  for (int i = 0; i < n; ++i)
    if (pending[static_cast<std::size_t>(i)] == 0) ready.push(i);
  std::vector<char> done(static_cast<std::size_t>(n), 0);
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(n));
  int scan = 0;
  while (static_cast<int>(order.size()) < n) {
    int v;
    if (!ready.empty()) {
      v = ready.top();
      ready.pop();
      if (done[static_cast<std::size_t>(v)]) continue;
    } else {
      while (done[static_cast<std::size_t>(scan)]) ++scan;  // a cycle: the earliest object left goes first
      v = scan;
    }
    done[static_cast<std::size_t>(v)] = 1;
    order.push_back(v);
    for (std::size_t k = first[static_cast<std::size_t>(v)]; k < first[static_cast<std::size_t>(v) + 1]; ++k)
      if (const int w = next[k]; --pending[static_cast<std::size_t>(w)] == 0 && !done[static_cast<std::size_t>(w)])
        ready.push(w);
  }
  return order;
}

void SceneBuilder::Release() {
  released_ = true;
  // A staged object is still there when its handle still leads to it (a
  // handle is never given to another object); releasing one may delete
  // others, so each is looked up again before it is asked.
  auto live = [this](std::size_t i) -> ReferenceTarget* {
    ReferenceTarget* t = objects_[i];
    return Animatable::GetAnimByHandle(handles_[i]) == static_cast<Animatable*>(t) ? t : nullptr;
  };
  for (std::size_t i = 0; i < handles_.size(); ++i)
    if (ReferenceTarget* t = live(i)) t->ReleaseFromScene();
  for (std::size_t i = 0; i < handles_.size(); ++i)
    if (ReferenceTarget* t = live(i)) t->MaybeAutoDelete();
}

void SceneBuilder::Discard() {
  released_ = true;
  QuietScope quiet;
  for (AnimHandle h : handles_)
    if (auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(h))) {
      while (node->NumberOfChildren() > 0) node->GetChildNode(node->NumberOfChildren() - 1)->UnlinkFromParentRaw();
      node->UnlinkFromParentRaw();
    }
  for (AnimHandle h : handles_)
    if (auto* t = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(h))) t->ReleaseFromScene();
  for (auto it = handles_.rbegin(); it != handles_.rend(); ++it)
    if (auto* t = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(*it))) t->DeleteMe();
  objects_.clear();
  handles_.clear();
}

void SceneBuilder::RunPostLoadCallbacks() {
  std::vector<PostLoadCallback*> callbacks = reader_.PostLoadCallbacks();
  reader_.PostLoadCallbacks().clear();
  std::stable_sort(callbacks.begin(), callbacks.end(),
                   [](PostLoadCallback* a, PostLoadCallback* b) { return a->Priority() < b->Priority(); });
  for (PostLoadCallback* cb : callbacks) cb->proc(&reader_);
}

// Runs fn; an exception other than MAXException becomes one naming the file.
template <class Fn>
void Guarded(const MCHAR* verb, const WStr& path, Fn&& fn) {
  try {
    fn();
  } catch (const MAXException&) {
    throw;
  } catch (const std::exception& e) {
    Throw(verb, path, WStr(L"unexpected error: ") + WStr::FromUTF8(e.what()));
  } catch (...) {
    Throw(verb, path, L"unexpected error");
  }
}

// ================================================================ install

// A name no entry of names has: a trailing number is counted up, else
// "001" is appended. The number is counted as text, so a run of digits of
// any length keeps its width (or grows by one digit after all nines) and
// every candidate is new: the search ends.
template <class Taken>
WStr UniqueName(const WStr& name, Taken&& taken) {
  if (!taken(name)) return name;
  const std::wstring& base = name.str();
  std::size_t stemLength = base.size();
  while (stemLength > 0 && base[stemLength - 1] >= L'0' && base[stemLength - 1] <= L'9') --stemLength;
  const std::wstring stem = base.substr(0, stemLength);
  std::wstring number = stemLength < base.size() ? base.substr(stemLength) : std::wstring(L"000");
  for (;;) {
    std::size_t i = number.size();
    while (i > 0 && number[i - 1] == L'9') number[--i] = L'0';
    if (i == 0)
      number.insert(number.begin(), L'1');
    else
      ++number[i - 1];
    WStr candidate(stem + number);
    if (!taken(candidate)) return candidate;
  }
}

// Puts the file's layers into the scene. A file layer whose name a scene
// layer has is replaced by the scene's layer (its nodes move there) unless
// keepDifferentHierarchy and the two parents differ by name; then it comes
// in renamed. Answers the scene layer of each file layer index.
std::unordered_map<int, ILayer*> InstallLayers(SceneBuilder& b, const ParsedSceneFile& f, bool copyStates,
                                               bool keepDifferentHierarchy) {
  ILayerManager* lm = GetCOREInterface()->GetLayerManager();
  std::unordered_map<int, ILayer*> sceneLayerOf;
  std::unordered_map<int, int> parentOf;
  for (const FileLayer& fl : f.layers) parentOf[fl.layer] = fl.parent;
  auto fileParentName = [&](int layer) -> WStr {
    int p = parentOf[layer];
    return p >= 0 ? static_cast<ILayer*>(b.Object(p))->GetName() : WStr();
  };
  for (const FileLayer& fl : f.layers) {
    auto* staged = static_cast<ILayer*>(b.Object(fl.layer));
    ILayer* existing = lm->GetLayer(staged->GetName());
    if (existing) {
      ILayer* ep = existing->GetParentLayer();
      bool sameHierarchy = (ep ? ep->GetName() : WStr()) == fileParentName(fl.layer);
      if (!keepDifferentHierarchy || sameHierarchy || existing == lm->GetLayer(0)) {
        if (copyStates) {
          existing->Hide(staged->IsHidden());
          existing->Freeze(staged->IsFrozen());
        }
        sceneLayerOf[fl.layer] = existing;
        continue;
      }
      staged->SetNameRaw(UniqueName(staged->GetName(), [&](const WStr& s) { return lm->GetLayer(s) != nullptr; }));
    }
    if (staged->GetName().isNull()) staged->SetNameRaw(L"Layer");
    if (!lm->AddLayer(staged)) {
      staged->SetNameRaw(UniqueName(staged->GetName(), [&](const WStr& s) { return lm->GetLayer(s) != nullptr; }));
      lm->AddLayer(staged);
    }
    sceneLayerOf[fl.layer] = staged;
  }
  // A file layer replaced by a scene layer hands its child layers over.
  for (const FileLayer& fl : f.layers)
    if (sceneLayerOf[fl.layer] != b.Object(fl.layer)) static_cast<ILayer*>(b.Object(fl.layer))->UnlinkParentRaw();
  for (const FileLayer& fl : f.layers) {
    ILayer* layer = sceneLayerOf[fl.layer];
    if (layer != b.Object(fl.layer) || fl.parent < 0) continue;
    if (ILayer* parent = sceneLayerOf[fl.parent]; parent != b.Object(fl.parent)) {
      layer->UnlinkParentRaw();
      layer->SetParentLayer(parent);
    }
  }
  return sceneLayerOf;
}

// Points the staged nodes that lie on a replaced file layer at its scene
// layer, oldest dependent first, so they keep their order among themselves.
void MoveNodesToSceneLayers(SceneBuilder& b, const ParsedSceneFile& f, const std::unordered_map<int, ILayer*>& sceneLayerOf) {
  QuietScope quiet;
  for (const FileLayer& fl : f.layers) {
    ReferenceTarget* staged = b.Object(fl.layer);
    ILayer* layer = sceneLayerOf.at(fl.layer);
    if (layer == staged) continue;
    std::vector<INode*> nodes;
    DependentIterator it(staged);
    while (ReferenceMaker* m = it.Next())
      if (auto* node = dynamic_cast<INode*>(m); node && node->GetReference(NODE_REF_LAYER) == staged) nodes.push_back(node);
    for (auto n = nodes.rbegin(); n != nodes.rend(); ++n) (*n)->ReplaceReference(NODE_REF_LAYER, layer, FALSE);
  }
}

void CollectPreOrder(INode* node, INodeTab& out) {
  out.Append(node);
  for (int i = 0; i < node->NumberOfChildren(); ++i)
    if (INode* c = node->GetChildNode(i)) CollectPreOrder(c, out);
}

}  // namespace

int SceneFileDepth() { return g_fileDepth; }

// ================================================================ parsing

namespace {

// A reload checks its file and then merges it. The parse the check made
// serves the next open or merge when the file still reads as the same bytes
// and the class directory it was checked against is unchanged: the file is
// read twice but parsed once. Anything else parses again. A file that holds
// just what the check read (as every file this host writes does) is only
// compared: its sections were checked when they were read, and they are the
// same bytes.
struct CheckedFile {
  ParsedSceneFile parsed;
  unsigned long classes = 0;
};
std::optional<CheckedFile> g_checked;
// Set when an open or merge of the checked file could not read or check it.
bool g_checkedLost = false;

// When the file was checked and no longer reads or checks, what the check
// read stays (CheckedSceneFileBytes) until the next check, open or merge.
ParsedSceneFile ParseToBuild(const WStr& path) {
  std::optional<CheckedFile> checked = std::move(g_checked);
  g_checked.reset();
  g_checkedLost = false;
  const bool samePath = checked && checked->parsed.path == path;
  const bool reusable = samePath && checked->classes == ClassDirectoryGeneration();
  if (reusable && SceneFileHolds(path, checked->parsed.bytes)) return std::move(checked->parsed);
  try {
    std::vector<std::uint8_t> bytes = ReadSceneFileBytes(path);
    if (reusable && checked->parsed.bytes == bytes) return std::move(checked->parsed);
    return ParseSceneBytes(std::move(bytes), path);
  } catch (const MAXException&) {
    if (samePath) {
      g_checked = std::move(checked);
      g_checkedLost = true;
    }
    throw;
  }
}

}  // namespace

// ================================================================ save

namespace {

void Save(const WStr& path, const INodeTab* nodes) {
  if (path.isNull()) Throw(L"Cannot save", path, L"no file name given");
  WStr name = path;
  // A handler of the pre-save or of the write's start may delete nodes of
  // the list: they are followed by handle, and what is no longer in the
  // scene is not written.
  std::vector<AnimHandle> listed;
  if (nodes)
    for (INode* n : *nodes) listed.push_back(Animatable::GetHandleByAnim(n));
  BroadcastNotification(NOTIFY_FILE_PRE_SAVE, const_cast<MCHAR*>(name.data()));
  try {
    BroadcastNotification(NOTIFY_FILE_SAVE_WRITING, const_cast<MCHAR*>(name.data()));
    INodeTab kept;
    for (AnimHandle h : listed)
      if (auto* n = dynamic_cast<INode*>(Animatable::GetAnimByHandle(h)); n && n->IsInScene()) kept.Append(n);
    Guarded(L"Cannot save", path, [&] {
      WrittenScene scene = SceneWriter(path, nodes ? &kept : nullptr).Build();
      WriteFileAtomically(path, scene);
    });
  } catch (...) {
    // What the pre-save handlers changed must be put back in any case.
    BroadcastNotification(NOTIFY_FILE_POST_SAVE, const_cast<MCHAR*>(name.data()));
    throw;
  }
  if (!nodes) {
    Interface* ip = GetCOREInterface();
    ip->SetCurFilePathRaw(path);
    ip->SetSaveRequiredFlag(FALSE);
  }
  BroadcastNotification(NOTIFY_FILE_POST_SAVE, const_cast<MCHAR*>(name.data()));
}

}  // namespace

void SaveScene(const WStr& path) { Save(path, nullptr); }

void SaveNodes(const INodeTab& nodes, const WStr& path) { Save(path, &nodes); }

// ================================================================ open

void OpenScene(const WStr& path) {
  ParsedSceneFile f = ParseToBuild(path);
  DepthScope depth;
  int fileType = FILE_TYPE_SCENE;
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &fileType);

  SceneBuilder b(f, false, L"Cannot open");
  Guarded(L"Cannot open", path, [&] { b.Stage(); });

  // From here on the file is in: the scene is replaced.
  Interface* ip = GetCOREInterface();
  ClearScene();
  theHold.ClearBuffer();
  {
    INode* root = ip->GetRootNode();
    for (int v : f.topNodes) root->LinkChildRaw(b.Node(v));
    auto sceneLayerOf = InstallLayers(b, f, true, false);
    MoveNodesToSceneLayers(b, f, sceneLayerOf);
    ILayerManager* lm = ip->GetLayerManager();
    if (f.currentLayer >= 0) lm->SetCurrentLayer(sceneLayerOf[f.currentLayer]);
    MtlBaseLib* lib = ip->GetSceneMtls();
    lib->SetCount(0);
    for (int v : f.library) {
      int at = lib->Count();
      lib->SetCount(at + 1);
      lib->Put(at, static_cast<MtlBase*>(b.Object(v)));
    }
    for (int i = 0; i < NUM_MEDIT_SLOTS && i < static_cast<int>(f.meditSlots.size()); ++i)
      if (f.meditSlots[static_cast<std::size_t>(i)] >= 0)
        ip->PutMtlToMtlEditor(static_cast<MtlBase*>(b.Object(f.meditSlots[static_cast<std::size_t>(i)])), i);
    INamedSelectionSetManager* nss = INamedSelectionSetManager::GetInstance();
    for (const FileSelectionSet& s : f.sets) {
      INodeTab nodes;
      for (int v : s.nodes) nodes.Append(b.Node(v));
      nss->AddNamedSelSetRaw(nodes, s.name);
    }
    // Before the release: the views hold the items only they show.
    if (IsSlateEditorOpen()) {
      SlateEditor* editor = OpenSlateEditor();
      for (const FileSlateView& v : f.slateViews) {
        SlateView* view = editor->CreateView(v.name);
        for (const FileSlateNode& n : v.nodes) {
          ReferenceTarget* item = n.object >= 0 ? b.Object(n.object) : nullptr;
          view->CreateNode(item, Point2(n.x, n.y))->SetSelected(n.selected);
        }
      }
    }
  }
  b.Release();
  ip->SetCurFilePathRaw(path);
  ip->SetSaveRequiredFlag(FALSE);
  b.RunPostLoadCallbacks();
  BroadcastNotification(NOTIFY_FILE_POST_OPEN);
}

// ================================================================ merge

namespace {

// A merge of the file's nodes under root: the main scene's root, or the
// root of an XRef scene entry (whose materials stay out of the scene's
// library, as its nodes stay out of the name index).
void MergeUnder(INode* root, const WStr& path, const MergeOptions& options, INodeTab* mergedNodes) {
  if (options.dupNodeAction != MERGE_DUPS_KEEP_BOTH)
    Throw(L"Cannot merge", path, L"this host merges only with duplicate nodes kept side by side");
  if (!options.mergeAll) Throw(L"Cannot merge", path, L"this host merges only all nodes of a file");
  const bool xrefScene = root != GetCOREInterface()->GetRootNode();
  ParsedSceneFile f = ParseToBuild(path);
  const bool nested = g_fileDepth > 0;
  DepthScope depth;
  if (nested) BroadcastNotification(NOTIFY_NESTED_MERGE_BEGIN);
  struct NestedEnd {
    bool on;
    ~NestedEnd() { Announce(); }
    void Announce() {
      if (!on) return;
      on = false;
      BroadcastNotification(NOTIFY_NESTED_MERGE_END);
    }
  } nestedEnd{nested};
  WStr name = path;
  BroadcastNotification(NOTIFY_FILE_PRE_MERGE, const_cast<MCHAR*>(name.data()));

  SceneBuilder b(f, true, L"Cannot merge");
  Guarded(L"Cannot merge", path, [&] { b.Stage(); });

  Interface* ip = GetCOREInterface();
  INodeTab merged;
  {
    for (int v : f.topNodes) {
      root->LinkChildRaw(b.Node(v));
      CollectPreOrder(b.Node(v), merged);
    }
    ILayerManager* lm = ip->GetLayerManager();
    auto sceneLayerOf = InstallLayers(b, f, false, lm->GetDuplicateLayerWithoutSameHierarchyOnMerge());
    MoveNodesToSceneLayers(b, f, sceneLayerOf);
    // Materials: the file's library, then the materials of the merged
    // nodes, each once, into the scene's library.
    std::vector<MtlBase*> mtls;
    std::unordered_map<MtlBase*, bool> seen;
    for (int v : f.library) {
      auto* m = static_cast<MtlBase*>(b.Object(v));
      if (seen.emplace(m, true).second) mtls.push_back(m);
    }
    for (INode* node : merged)
      if (Mtl* m = node->GetMtl(); m && seen.emplace(m, true).second) mtls.push_back(m);
    MtlBaseLib* lib = ip->GetSceneMtls();
    for (MtlBase* m : xrefScene ? std::vector<MtlBase*>() : mtls) {
      if (lib->FindMtl(m) >= 0) continue;
      if (options.dupMtlAction == MERGE_DUP_MTL_AUTO_RENAME && lib->FindMtlByName(m->GetName()) >= 0) {
        WStr unique = UniqueName(m->GetName(), [&](const WStr& s) { return lib->FindMtlByName(s) >= 0; });
        QuietScope quiet;
        m->SetName(unique);
      }
      lib->Add(m);  // tells the library's dependents
    }
  }
  // By handle from here on: the post-load callbacks and every handler
  // after them may delete merged nodes.
  std::vector<AnimHandle> handles;
  handles.reserve(static_cast<std::size_t>(merged.Count()));
  for (INode* node : merged) handles.push_back(Animatable::GetHandleByAnim(node));
  auto live = [&](std::size_t i) { return dynamic_cast<INode*>(Animatable::GetAnimByHandle(handles[i])); };
  b.Release();
  ip->SetSaveRequiredFlag(TRUE);
  b.RunPostLoadCallbacks();
  // Only live nodes are announced and selected.
  for (std::size_t i = 0; i < handles.size(); ++i)
    if (INode* node = live(i)) {
      QueueNodeEvent(NodeEventKind::Added, node);
      PinScope pin(node);
      BroadcastNotification(NOTIFY_SCENE_ADDED_NODE, node);
    }
  if (options.selectMerged) {
    INodeTab present;
    for (std::size_t i = 0; i < handles.size(); ++i)
      if (INode* node = live(i)) present.Append(node);
    ip->SelectNodeTab(present, TRUE, FALSE);
  }
  BroadcastNotification(NOTIFY_FILE_POST_MERGE, const_cast<MCHAR*>(name.data()));
  BroadcastNotification(NOTIFY_MERGE_DONE);
  nestedEnd.Announce();
  // Handed out once no handler runs any more: the caller gets the merge's
  // nodes still alive, never a node a handler made, nor the place of one a
  // handler deleted.
  if (mergedNodes)
    for (std::size_t i = 0; i < handles.size(); ++i)
      if (INode* node = live(i)) mergedNodes->Append(node);
}

}  // namespace

void MergeScene(const WStr& path, const MergeOptions& options, INodeTab* mergedNodes) {
  MergeUnder(GetCOREInterface()->GetRootNode(), path, options, mergedNodes);
}

void LoadXRefScene(INode* xrefRoot, const WStr& path) { MergeUnder(xrefRoot, path, MergeOptions(), nullptr); }

// ================================================================ check

void CheckSceneFile(const WStr& path) {
  g_checked.reset();
  g_checkedLost = false;
  CheckedFile checked{ParseSceneFile(path), ClassDirectoryGeneration()};
  g_checked = std::move(checked);
}

const std::vector<std::uint8_t>* CheckedSceneFileBytes(const WStr& path) {
  return g_checkedLost && g_checked && g_checked->parsed.path == path ? &g_checked->parsed.bytes : nullptr;
}

// ================================================================ dump

WStr DumpSceneFile(const WStr& path) {
  ParsedSceneFile f = ParseSceneFile(path);
  SceneBuilder b(f, false, L"Cannot read");
  Guarded(L"Cannot read", path, [&] { b.Stage(); });
  SceneView v;
  for (int x : f.topNodes) v.topNodes.push_back(b.Node(x));
  for (const FileLayer& fl : f.layers) v.layers.push_back(static_cast<ILayer*>(b.Object(fl.layer)));
  if (f.currentLayer >= 0) v.currentLayer = static_cast<ILayer*>(b.Object(f.currentLayer));
  for (int x : f.library) v.library.push_back(static_cast<MtlBase*>(b.Object(x)));
  for (const FileSelectionSet& s : f.sets) {
    SceneView::Set set{s.name, {}};
    for (int x : s.nodes) set.nodes.push_back(b.Node(x));
    v.sets.push_back(std::move(set));
  }
  for (int x : f.meditSlots) v.meditSlots.push_back(x >= 0 ? static_cast<MtlBase*>(b.Object(x)) : nullptr);
  WStr text = DumpSceneView(v);
  b.Discard();
  return text;
}

// ================================================================ core interface

namespace {

WStr& LastError() {
  static WStr text;
  return text;
}

template <class Fn>
BOOL Answer(Fn&& fn) {
  try {
    fn();
    LastError() = WStr();
    return TRUE;
  } catch (const MAXException& e) {
    LastError() = e.GetMessage();
  } catch (const std::exception& e) {
    LastError() = WStr::FromUTF8(e.what());
  }
  return FALSE;
}

}  // namespace

const WStr& LastSceneFileError() { return LastError(); }

namespace {
// The loader behind INode::AddNewXRefFile(file, TRUE).
[[maybe_unused]] const bool kXRefLoaderSet = [] {
  SetXRefSceneLoader([](INode* xrefRoot, const WStr& file) { return Answer([&] { LoadXRefScene(xrefRoot, file); }); });
  return true;
}();
}  // namespace

}  // namespace host

BOOL Interface::SaveToFile(const MCHAR* fname, BOOL clearNeedSaveFlag, BOOL /*useNewFile*/) {
  BOOL needed = GetSaveRequiredFlag();
  BOOL ok = host::Answer([&] { host::SaveScene(WStr(fname)); });
  if (ok && !clearNeedSaveFlag) SetSaveRequiredFlag(needed);
  return ok;
}

BOOL Interface::LoadFromFile(const MCHAR* name, BOOL /*refresh*/) {
  return host::Answer([&] { host::OpenScene(WStr(name)); });
}

BOOL Interface::MergeFromFile(const MCHAR* name, BOOL mergeAll, BOOL selMerged, BOOL /*refresh*/, int dupAction,
                              Tab<MSTR*>* mrgList, int dupMtlAction, int /*reparentAction*/, BOOL /*includeFullGroup*/,
                              INodeTab* mergedNodes, int /*reserved*/) {
  return host::Answer([&] {
    if (mrgList && mrgList->Count() > 0)
      throw MAXException(L"Cannot merge: this host merges whole files, not a list of names", 0);
    host::MergeOptions options;
    options.mergeAll = mergeAll != FALSE;
    options.selectMerged = selMerged != FALSE;
    options.dupNodeAction = dupAction;
    options.dupMtlAction = dupMtlAction;
    host::MergeScene(WStr(name), options, mergedNodes);
  });
}

BOOL Interface::CheckSceneFile(const MCHAR* name) {
  return host::Answer([&] { host::CheckSceneFile(WStr(name)); });
}

BOOL Interface::SaveNodes(const INodeTab* nodes, const MCHAR* fname) {
  return host::Answer([&] {
    INodeTab none;
    host::SaveNodes(nodes ? *nodes : none, WStr(fname));
  });
}
