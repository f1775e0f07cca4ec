// Checking a scene file before anything is built from it: every chunk
// header, every count and every index, the class directory and the node
// hierarchy. A file that passes can be built without a structural surprise;
// only the objects' own Load can still refuse their data.
#include "SceneFileFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ChunkStream.h"
#include "MAXException.h"
#include "SceneFileReading.h"
#include "SuperClassIds.h"

namespace host {

namespace {

// Formats up to two integers into one message; every number is widened to long long, so each
// format here must use %lld for the values it prints.
WStr Fmt(const MCHAR* format, long long a = 0, long long b = 0) {
  WStr s;
  s.printf(format, a, b);
  return s;
}

// Walks the bytes of a ParsedSceneFile once, fills its classes, objects and scene lists, and
// throws through Bad on the first fault. It records byte offsets and copies values but keeps no
// pointers into the bytes once a step ends.
class Parser {
 public:
  // The reader starts right after the file header, which CheckSceneHeader checks separately;
  // f.bytes must not change while the parser lives.
  Parser(ParsedSceneFile& f) : f_(f), r_(f.bytes.data(), kSceneHeaderSize, f.bytes.size()) {}

  void Run();

 private:
  // When the chunk reader has already seen damage, its own text replaces the given reason, because
  // a damaged stream makes the later fault a consequence and not the cause.
  [[noreturn]] void Bad(const WStr& reason) {
    if (r_.Damaged()) ThrowSceneFileError(f_.path, WStr(L"the file is damaged or cut short (") + r_.Damage() + L")");
    ThrowSceneFileError(f_.path, reason);
  }
  // Opens the next chunk or throws; IO_END means the enclosing chunk ran out, any other result
  // means the header itself is bad.
  void Open(const MCHAR* what) {
    IOResult res = r_.OpenChunk();
    if (res == IO_OK) return;
    if (res == IO_END) Bad(WStr(L"the file ends before ") + what);
    Bad(WStr(L"damaged chunk where ") + what + L" should be");
  }
  // The open data chunk's bytes, where they lie in the file.
  struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
  };
  // The view points into f_.bytes and stays valid only while that vector is untouched; a container
  // chunk here is refused so a list is never read out of chunk headers.
  Bytes Payload() {
    if (r_.CurChunkType() == CONTAINER_CHUNK) Bad(L"a data chunk holds chunks");
    return {f_.bytes.data() + r_.Position(), r_.CurChunkLength()};
  }
  // A count followed by count 32-bit values (times `stride`); the values may
  // be followed by `tail` bytes only when allowTail.
  std::vector<int> Ints(Bytes p, const MCHAR* what, int stride = 1, bool allowTail = false, std::size_t* tailAt = nullptr) {
    const std::size_t n = CheckInts(p, what, stride, allowTail, tailAt);
    std::vector<int> v(n);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::int32_t>(GetU32(p.data + 4 + 4 * i));
    return v;
  }
  // The same list, kept in the file's own store: an object's lists.
  FileInts KeptInts(Bytes p, const MCHAR* what) {
    const std::size_t n = CheckInts(p, what, 1, false, nullptr);
    int* v = f_.KeepInts(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::int32_t>(GetU32(p.data + 4 + 4 * i));
    return {v, n};
  }
  // Checks the count against the bytes; answers how many values follow.
  std::size_t CheckInts(Bytes p, const MCHAR* what, int stride, bool allowTail, std::size_t* tailAt) {
    if (p.size < 4) Bad(WStr(what) + L": the count is missing");
    auto count = static_cast<std::int32_t>(GetU32(p.data));
    if (count < 0) Bad(WStr(what) + Fmt(L": negative count %lld", count));
    std::size_t need = 4 + 4ull * static_cast<std::size_t>(count) * static_cast<std::size_t>(stride);
    if (need > p.size) Bad(WStr(what) + Fmt(L": count %lld is larger than the data holds", count));
    if (!allowTail && need != p.size) Bad(WStr(what) + L": unexpected bytes after the values");
    if (tailAt) *tailAt = need;
    return static_cast<std::size_t>(count) * static_cast<std::size_t>(stride);
  }
  // A count chunk must hold exactly one 32-bit value, and a negative one is refused so it can
  // never size a vector.
  int Count(const MCHAR* what) {
    Bytes p = Payload();
    if (p.size != 4) Bad(WStr(what) + L": bad count chunk");
    auto count = static_cast<std::int32_t>(GetU32(p.data));
    if (count < 0) Bad(WStr(what) + Fmt(L": negative count %lld", count));
    return count;
  }
  // Every chunk header inside [begin, end) must fit in its parent.
  void CheckTree(std::size_t begin, std::size_t end, int depth);

  void ReadClasses();
  void ReadObjects();
  void ReadObject(int index);
  void ReadScene();
  void CheckIndices();

  ParsedSceneFile& f_;
  ChunkReader r_;
  std::vector<int> dependents_;  // flat (object, n, makers...) entries
};

// Checks every header before anything is read, recursing into containers, so later reads never
// meet a length that runs past its parent; the depth limit stops a file of endless nesting from
// exhausting the stack.
void Parser::CheckTree(std::size_t begin, std::size_t end, int depth) {
  if (static_cast<std::size_t>(depth) > kMaxSceneChunkDepth) Bad(L"chunks are nested too deeply");
  const std::uint8_t* d = f_.bytes.data();
  std::size_t pos = begin;
  while (pos < end) {
    if (end - pos < kChunkHeaderSize) Bad(Fmt(L"the file is damaged or cut short (truncated chunk header at byte %lld)", static_cast<long long>(pos)));
    std::uint32_t word = GetU32(d + pos + 2);
    std::size_t len = word & kChunkMaxLength;
    // A length below the header size is refused too, since it would leave pos where it is and loop
    // forever, or step backwards.
    if (len < kChunkHeaderSize || len > end - pos)
      Bad(Fmt(L"the file is damaged or cut short (chunk at byte %lld runs past its end)", static_cast<long long>(pos)));
    if (word & kChunkContainerBit) CheckTree(pos + kChunkHeaderSize, pos + len, depth + 1);
    pos += len;
  }
}

// Sections must come in the order classes, objects, scene, each once; unknown sections are skipped
// anywhere, reading stops at the end mark, and nothing may follow it.
void Parser::Run() {
  const auto& b = f_.bytes;
  CheckSceneHeader(b.data(), b.size(), f_.path);
  CheckTree(kSceneHeaderSize, b.size(), 0);

  bool classes = false, objects = false, scene = false, end = false;
  while (!end && r_.OpenChunk() == IO_OK) {
    switch (r_.CurChunkID()) {
      case kChunkClasses:
        if (classes) Bad(L"two class directories");
        ReadClasses();
        classes = true;
        break;
      case kChunkObjects:
        if (!classes || objects) Bad(L"the object table is out of place");
        ReadObjects();
        objects = true;
        break;
      case kChunkScene:
        if (!objects || scene) Bad(L"the scene table is out of place");
        ReadScene();
        scene = true;
        break;
      case kChunkEnd:
        end = true;
        break;
      default:
        break;  // a section this host does not know: skipped
    }
    r_.CloseChunk();
  }
  if (!classes) Bad(L"the file ends before the class directory");
  if (!objects) Bad(L"the file ends before the object table");
  if (!scene) Bad(L"the file ends before the scene table");
  if (!end) Bad(L"the file ends before its end mark");
  if (r_.Position() != b.size()) Bad(L"unexpected data after the end mark");
  // Indices are checked only here, after every section, because objects refer to objects listed
  // after them and each object's superclass is known only once the whole table is read.
  CheckIndices();
}

void Parser::ReadClasses() {
  Open(L"the class count");
  if (r_.CurChunkID() != kChunkClassCount) Bad(L"the class directory does not start with its count");
  int count = Count(L"class directory");
  r_.CloseChunk();
  // Each class entry needs at least one chunk header, so a larger count cannot be true; refusing
  // it keeps a forged count from sizing a huge vector.
  if (static_cast<std::size_t>(count) > r_.CurChunkLength() / kChunkHeaderSize) Bad(Fmt(L"class directory: count %lld is larger than the data holds", count));
  f_.classes.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Open(L"a class of the class directory");
    if (r_.CurChunkID() != kChunkClass) Bad(L"unexpected chunk in the class directory");
    Bytes p = Payload();
    FileClass& c = f_.classes[static_cast<std::size_t>(i)];
    if (p.size < 12) Bad(L"a class entry is too short");
    c.superClassID = GetU32(p.data);
    c.classID = Class_ID(GetU32(p.data + 4), GetU32(p.data + 8));
    std::wstring name;
    // The name takes every byte after the two class-id words and the superclass word.
    if (!DecodeUTF16(p.data + 12, p.size - 12, name)) Bad(L"a class name is damaged");
    c.name = WStr(name);
    // An unknown class stops the whole check, which is why an open or merge refuses such a file
    // before it builds anything.
    c.entry = FindClass(c.superClassID, c.classID);
    if (!c.entry) {
      WStr reason;
      reason.printf(L"unknown class \"%ls\" (superclass 0x%X, class id (0x%X, 0x%X)); the plug-in that provides it is not loaded",
                    c.name.data(), c.superClassID, c.classID.PartA(), c.classID.PartB());
      Bad(reason);
    }
    r_.CloseChunk();
  }
  // Any chunk left after count entries means the count and the list disagree.
  if (r_.OpenChunk() != IO_END) Bad(L"the class directory holds more classes than its count");
}

void Parser::ReadObjects() {
  Open(L"the object count");
  if (r_.CurChunkID() != kChunkObjectCount) Bad(L"the object table does not start with its count");
  int count = Count(L"object table");
  r_.CloseChunk();
  // Each object takes at least one chunk header.
  if (static_cast<std::size_t>(count) > r_.CurChunkLength() / kChunkHeaderSize)
    Bad(Fmt(L"object table: count %lld is larger than the data holds", count));
  f_.objects.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) ReadObject(i);
  if (r_.OpenChunk() != IO_END) Bad(L"the object table holds more objects than its count");
}

// Sub-chunks may come in any order and unknown ones are skipped; a repeated chunk overwrites what
// the earlier one set, and only the class index is required.
void Parser::ReadObject(int index) {
  Open(L"an object of the object table");
  if (r_.CurChunkID() != kChunkObject) Bad(L"unexpected chunk in the object table");
  FileObject& o = f_.objects[static_cast<std::size_t>(index)];
  bool hasClass = false;
  IOResult res;
  while ((res = r_.OpenChunk()) == IO_OK) {
    switch (r_.CurChunkID()) {
      case kChunkObjectClass: {
        Bytes p = Payload();
        if (p.size != 4) Bad(L"bad class index chunk");
        o.classIndex = static_cast<std::int32_t>(GetU32(p.data));
        if (o.classIndex < 0 || o.classIndex >= static_cast<int>(f_.classes.size()))
          Bad(Fmt(L"object %lld has class index %lld, outside the class directory", index, o.classIndex));
        hasClass = true;
        break;
      }
      case kChunkObjectData:
        // The data must be a chunk list; an empty data chunk is taken as an empty list. Only its
        // byte range is kept, for the object's Load to read later.
        if (r_.CurChunkType() == DATA_CHUNK && r_.CurChunkLength() != 0) Bad(Fmt(L"object %lld: its data is not a chunk list", index));
        o.dataBegin = r_.Position();
        o.dataEnd = o.dataBegin + r_.CurChunkLength();
        break;
      case kChunkObjectRefs:
        o.refs = KeptInts(Payload(), L"reference slots");
        break;
      case kChunkNodeChildren:
        o.children = KeptInts(Payload(), L"node children");
        break;
      case kChunkCustAttribs:
        o.custAttribs = KeptInts(Payload(), L"custom attributes");
        break;
      default:
        break;
    }
    r_.CloseChunk();
  }
  if (res != IO_END) Bad(L"damaged object chunk");
  if (!hasClass) Bad(Fmt(L"object %lld has no class", index));
  r_.CloseChunk();
}

// Single lists are overwritten if their chunk repeats, while each selection set and material
// editor view chunk adds one entry.
void Parser::ReadScene() {
  IOResult res;
  while ((res = r_.OpenChunk()) == IO_OK) {
    switch (r_.CurChunkID()) {
      case kChunkTopNodes:
        f_.topNodes = Ints(Payload(), L"top-level nodes");
        break;
      case kChunkMtlLibrary:
        f_.library = Ints(Payload(), L"material library");
        break;
      case kChunkLayers: {
        // Stride 2: the values come in (layer, parent) pairs, so a count of 2 gives four values
        // and two entries.
        auto v = Ints(Payload(), L"layers", 2);
        for (std::size_t i = 0; i + 1 < v.size(); i += 2) f_.layers.push_back({v[i], v[i + 1]});
        break;
      }
      case kChunkCurrentLayer: {
        Bytes p = Payload();
        if (p.size != 4) Bad(L"bad current layer chunk");
        f_.currentLayer = static_cast<std::int32_t>(GetU32(p.data));
        break;
      }
      case kChunkSelectionSet: {
        Bytes p = Payload();
        std::size_t tail = 0;
        FileSelectionSet s;
        s.nodes = Ints(p, L"selection set", 1, true, &tail);
        std::wstring name;
        if (!DecodeUTF16(p.data + tail, p.size - tail, name)) Bad(L"a selection set name is damaged");
        s.name = WStr(name);
        f_.sets.push_back(std::move(s));
        break;
      }
      case kChunkMeditSlots:
        f_.meditSlots = Ints(Payload(), L"material editor slots");
        break;
      case kChunkDependents:
        dependents_ = Ints(Payload(), L"dependents");
        break;
      case kChunkSlateView: {
        constexpr int kValuesPerNode = 4;
        Bytes p = Payload();
        std::size_t tail = 0;
        // Each shown node takes four words: the object index, two floats stored as their bit
        // patterns, and a flag that is true when the word is nonzero; a name follows.
        const std::vector<int> v = Ints(p, L"material editor view", kValuesPerNode, true, &tail);
        FileSlateView view;
        for (std::size_t i = 0; i + kValuesPerNode <= v.size(); i += kValuesPerNode)
          view.nodes.push_back({v[i], std::bit_cast<float>(static_cast<std::uint32_t>(v[i + 1])),
                                std::bit_cast<float>(static_cast<std::uint32_t>(v[i + 2])), v[i + 3] != 0});
        std::wstring name;
        if (!DecodeUTF16(p.data + tail, p.size - tail, name)) Bad(L"a material editor view name is damaged");
        view.name = WStr(name);
        f_.slateViews.push_back(std::move(view));
        break;
      }
      default:
        break;
    }
    r_.CloseChunk();
  }
  if (res != IO_END) Bad(L"damaged scene table");
}

void Parser::CheckIndices() {
  const int n = static_cast<int>(f_.objects.size());
  auto inTable = [&](int v) { return v >= 0 && v < n; };
  // A reference slot holds kNoObject, an object index, or one of the values from SingletonIndex(0)
  // down to, but not including, SingletonIndex(kNumSingletons).
  auto slotValue = [&](int v) { return v == kNoObject || inTable(v) || (v <= SingletonIndex(0) && v > SingletonIndex(kNumSingletons)); };
  auto isOfFamily = [&](int v, SClass_ID a, SClass_ID b) {
    SClass_ID sc = f_.SuperClassOf(v);
    return sc == a || sc == b;
  };

  for (int i = 0; i < n; ++i) {
    FileObject& o = f_.objects[static_cast<std::size_t>(i)];
    for (int v : o.refs)
      if (!slotValue(v)) Bad(Fmt(L"object %lld refers to object %lld, which the file does not hold", i, v));
    if (!o.children.empty() && !f_.IsNode(i)) Bad(Fmt(L"object %lld has children but is not a node", i));
    // A custom attribute must be an object of the file whose class is a custom attribute;
    // SuperClassOf answers 0 outside the table, but inTable is tested first anyway.
    for (int v : o.custAttribs)
      if (!inTable(v) || f_.SuperClassOf(v) != CUST_ATTRIB_CLASS_ID)
        Bad(Fmt(L"object %lld has custom attribute %lld, which is not a custom attribute of the file", i, v));
  }
  // Flat entries: for [5, 2, 7, 9, 3, 0], object 5 gets dependents 7 and 9 and object 3 gets none
  // (KeepInts(0) gives null, an empty list), ending at 6; a target listed twice keeps its last
  // list.
  for (std::size_t at = 0; at < dependents_.size();) {
    if (dependents_.size() - at < 2) Bad(L"dependents: an entry is cut short");
    int target = dependents_[at];
    int count = dependents_[at + 1];
    if (!inTable(target)) Bad(Fmt(L"dependents: object %lld is not in the file", target));
    // The count is bounded by the values left, so copy_n never reads past the list.
    if (count < 0 || static_cast<std::size_t>(count) > dependents_.size() - at - 2)
      Bad(Fmt(L"dependents: bad count %lld", count));
    int* kept = f_.KeepInts(static_cast<std::size_t>(count));
    std::copy_n(dependents_.begin() + static_cast<std::ptrdiff_t>(at + 2), count, kept);
    FileInts& list = f_.objects[static_cast<std::size_t>(target)].dependents;
    list = FileInts(kept, static_cast<std::size_t>(count));
    for (int v : list)
      if (!inTable(v)) Bad(Fmt(L"object %lld lists dependent %lld, which the file does not hold", target, v));
    at += 2 + static_cast<std::size_t>(count);
  }
  // Hierarchy: every child a node with one parent, no cycles.
  for (int i = 0; i < n; ++i) {
    // Each child's parent is set once; a second parent for the same child throws, so the hierarchy
    // is a forest apart from cycles.
    for (int c : f_.objects[static_cast<std::size_t>(i)].children) {
      if (!inTable(c) || !f_.IsNode(c)) Bad(Fmt(L"node %lld has a child %lld that is not a node of the file", i, c));
      int& parent = f_.objects[static_cast<std::size_t>(c)].parent;
      if (parent != -1) Bad(Fmt(L"node %lld has two parents", c));
      parent = i;
    }
  }
  // Because every node has at most one parent, a node not reached from a parentless node lies on
  // or below a loop; the walk from roots cannot revisit a node, as each has a single parent.
  std::vector<char> reached(static_cast<std::size_t>(n), 0);
  std::vector<int> stack;
  for (int i = 0; i < n; ++i)
    if (f_.IsNode(i) && f_.objects[static_cast<std::size_t>(i)].parent == -1) stack.push_back(i);
  while (!stack.empty()) {
    int v = stack.back();
    stack.pop_back();
    reached[static_cast<std::size_t>(v)] = 1;
    for (int c : f_.objects[static_cast<std::size_t>(v)].children) stack.push_back(c);
  }
  for (int i = 0; i < n; ++i)
    if (f_.IsNode(i) && !reached[static_cast<std::size_t>(i)]) Bad(Fmt(L"node %lld is its own ancestor", i));

  std::vector<char> seen(static_cast<std::size_t>(n), 0);
  // Top-level nodes must be parentless nodes, each listed once; a parentless node missing from
  // this list is not refused here.
  for (int v : f_.topNodes) {
    if (!inTable(v) || !f_.IsNode(v)) Bad(Fmt(L"top-level node %lld is not a node of the file", v));
    if (f_.objects[static_cast<std::size_t>(v)].parent != -1 || seen[static_cast<std::size_t>(v)])
      Bad(Fmt(L"top-level node %lld also has a parent or is listed twice", v));
    seen[static_cast<std::size_t>(v)] = 1;
  }
  for (int v : f_.library)
    if (!inTable(v) || !isOfFamily(v, MATERIAL_CLASS_ID, TEXMAP_CLASS_ID))
      Bad(Fmt(L"material library entry %lld is not a material of the file", v));
  for (int v : f_.meditSlots)
    if (v != kNoObject && (!inTable(v) || !isOfFamily(v, MATERIAL_CLASS_ID, TEXMAP_CLASS_ID)))
      Bad(Fmt(L"material editor slot %lld is not a material of the file", v));
  for (const FileSlateView& view : f_.slateViews)
    for (const FileSlateNode& node : view.nodes)
      if (node.object != kNoObject && !inTable(node.object))
        Bad(Fmt(L"a material editor view shows object %lld, which the file does not hold", node.object));

  // layerParent is -2 for objects not listed as layers, -1 for a listed layer without a parent,
  // otherwise the parent's index.
  std::vector<int> layerParent(static_cast<std::size_t>(n), -2);  // -2: not a listed layer
  for (const FileLayer& l : f_.layers) {
    if (!inTable(l.layer) || !isOfFamily(l.layer, LAYER_CLASS_ID, LAYER_CLASS_ID))
      Bad(Fmt(L"layer entry %lld is not a layer of the file", l.layer));
    if (layerParent[static_cast<std::size_t>(l.layer)] != -2) Bad(Fmt(L"layer %lld is listed twice", l.layer));
    layerParent[static_cast<std::size_t>(l.layer)] = l.parent;
  }
  // Every parent is checked before any chain is walked: a chain reaches
  // the parents of layers listed after its own.
  for (const FileLayer& l : f_.layers)
    if (l.parent != -1 && (!inTable(l.parent) || layerParent[static_cast<std::size_t>(l.parent)] == -2))
      Bad(Fmt(L"layer %lld has a parent layer %lld that is not listed", l.layer, l.parent));
  // A chain that takes more steps than there are layers must revisit one; for example with layers
  // A, B, C where A's parent is B and B's is A, A's chain passes 3 steps and throws.
  for (const FileLayer& l : f_.layers) {
    // A parent chain longer than the layer count loops.
    int v = l.parent;
    for (std::size_t steps = 0; v != -1; ++steps) {
      if (steps > f_.layers.size()) Bad(Fmt(L"layer %lld is its own ancestor", l.layer));
      v = layerParent[static_cast<std::size_t>(v)];
    }
  }
  // -1 means the file names no current layer.
  if (f_.currentLayer != -1 && (!inTable(f_.currentLayer) || layerParent[static_cast<std::size_t>(f_.currentLayer)] == -2))
    Bad(L"the current layer is not a listed layer");
  // Set names are only used in the message; two sets may share a name.
  for (const FileSelectionSet& s : f_.sets)
    for (int v : s.nodes)
      if (!inTable(v) || !f_.IsNode(v)) Bad(WStr(L"selection set \"") + s.name + Fmt(L"\" names %lld, which is not a node of the file", v));
}

}  // namespace

// Every message names the file first; the reason texts above are written to follow the colon.
void ThrowSceneFileError(const WStr& path, const WStr& reason) {
  WStr text;
  text += L"Cannot read the scene file \"";
  text += path;
  text += L"\": ";
  text += reason;
  throw MAXException(text, 0);
}

// The magic comes first and the 32-bit version right after it; only the one version this host
// writes is accepted, older or newer alike are refused.
void CheckSceneHeader(const std::uint8_t* bytes, std::size_t n, const WStr& path) {
  if (n < kSceneHeaderSize || std::memcmp(bytes, kSceneMagic, sizeof kSceneMagic) != 0)
    ThrowSceneFileError(path, L"not a scene file (wrong magic)");
  const std::uint32_t version = GetU32(bytes + sizeof kSceneMagic);
  if (version != kSceneFormatVersion)
    ThrowSceneFileError(path, Fmt(L"format version %lld is not supported (this host reads version %lld)", version,
                                  kSceneFormatVersion));
}

bool ParsedSceneFile::IsNode(int index) const { return SuperClassOf(index) == BASENODE_CLASS_ID; }

// Answers 0 for an index outside the table, so IsNode is false for it; inside it relies on every
// classIndex having been checked by ReadObject.
SClass_ID ParsedSceneFile::SuperClassOf(int index) const {
  if (index < 0 || index >= static_cast<int>(objects.size())) return 0;
  return classes[static_cast<std::size_t>(objects[static_cast<std::size_t>(index)].classIndex)].superClassID;
}

// No range check: index must be an object of the file.
const WStr& ParsedSceneFile::ClassNameOf(int index) const {
  return classes[static_cast<std::size_t>(objects[static_cast<std::size_t>(index)].classIndex)].name;
}

// Hands out ranges from large blocks: with 16384-int blocks, a request of 20000 gets a block of
// its own and leaves no room, so the next request starts a new block. Blocks are held by
// unique_ptr and never grow, so earlier pointers stay valid; room left in an older block is not
// reused.
int* ParsedSceneFile::KeepInts(std::size_t n) {
  constexpr std::size_t kBlockInts = std::size_t(1) << 14;
  if (n == 0) return nullptr;
  if (n > intRoom_) {
    const std::size_t size = std::max(n, kBlockInts);
    intBlocks_.push_back(std::make_unique_for_overwrite<int[]>(size));
    intNext_ = intBlocks_.back().get();
    intRoom_ = size;
  }
  int* at = intNext_;
  intNext_ += n;
  intRoom_ -= n;
  return at;
}

// The bytes are moved into f before the parser binds to them, since the reader and Payload point
// into f.bytes; the parsed lists are kept as indices and block-store pointers, which stay valid
// when f is returned.
ParsedSceneFile ParseSceneBytes(std::vector<std::uint8_t> bytes, const WStr& path) {
  ParsedSceneFile f;
  f.bytes = std::move(bytes);
  f.path = path;
  Parser(f).Run();
  return f;
}

// Reads the whole file first, then checks it; no notification or building happens here.
ParsedSceneFile ParseSceneFile(const WStr& path) { return ParseSceneBytes(ReadSceneFileBytes(path), path); }

}  // namespace host
