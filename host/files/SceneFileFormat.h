// The layout of a scene file, and the reader that checks a whole file
// before anything is built from it.
//
//   magic "VTRSCENE", format version (u32)
//   0x0200 class directory: 0x0201 count, then per class 0x0202
//          (superclass, class id a, class id b, name)
//   0x0300 objects: 0x0301 count, then per object 0x0302 holding
//          0x0303 class index, 0x0304 the object's own chunks (its Save),
//          0x0305 reference slots (count, then an object index per slot),
//          0x0306 children of a node (count, indices, in child order),
//          0x0307 the object's custom attributes (count, indices, in the
//          order of its custom-attribute container)
//   0x0400 scene: 0x0401 top-level nodes, 0x0402 material library,
//          0x0403 layers (layer, parent layer pairs), 0x0404 current layer,
//          0x0405 a named selection set (count, node indices, name),
//          0x0406 material editor slots,
//          0x0407 dependents: for each object with more than one dependent
//          in the file, (object, n, the n dependents newest first), flat,
//          0x0408 a view of the node-material editor (count, then per node
//          the object it shows, x and y as 32-bit float bits, selected 0/1;
//          then the view's name), one chunk per view in view order
//   0x0500 end of file
//
// Object indices: 0..count-1 are objects of the file; -1 is none (an empty
// slot or a weak reference); -2 and below name a scene-wide object that is
// never written but stands for the one of the scene the file is read into
// (the root node, the material library, the layer manager).
// Counts are 32-bit signed; every count is checked against the bytes left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ChunkStream.h"
#include "PluginLoader.h"
#include "WStr.h"

namespace host {

constexpr char kSceneMagic[8] = {'V', 'T', 'R', 'S', 'C', 'E', 'N', 'E'};
constexpr std::uint32_t kSceneFormatVersion = 1;
constexpr std::size_t kSceneHeaderSize = sizeof kSceneMagic + sizeof(std::uint32_t);
// The sections a file holds: class directory, object table, scene table
// and end mark, each one chunk.
constexpr std::uint64_t kSceneSections = 4;
// The largest file the format can describe: the header and its sections,
// each at most as long as a chunk can be. A larger file is refused before
// a byte of it is read.
constexpr std::uint64_t kMaxSceneFileSize = kSceneHeaderSize + kSceneSections * kChunkMaxLength;

// How deep chunks may nest below a section; a deeper file is refused.
constexpr std::size_t kMaxSceneChunkDepth = 256;

enum SceneChunk : USHORT {
  kChunkClasses = 0x0200,
  kChunkClassCount = 0x0201,
  kChunkClass = 0x0202,
  kChunkObjects = 0x0300,
  kChunkObjectCount = 0x0301,
  kChunkObject = 0x0302,
  kChunkObjectClass = 0x0303,
  kChunkObjectData = 0x0304,
  kChunkObjectRefs = 0x0305,
  kChunkNodeChildren = 0x0306,
  kChunkCustAttribs = 0x0307,
  kChunkScene = 0x0400,
  kChunkTopNodes = 0x0401,
  kChunkMtlLibrary = 0x0402,
  kChunkLayers = 0x0403,
  kChunkCurrentLayer = 0x0404,
  kChunkSelectionSet = 0x0405,
  kChunkMeditSlots = 0x0406,
  kChunkDependents = 0x0407,
  kChunkSlateView = 0x0408,
  kChunkEnd = 0x0500,
};

// Scene-wide objects referenced by index -2 - k.
enum SceneSingleton : int { kSingletonRoot = 0, kSingletonMtlLibrary = 1, kSingletonLayerManager = 2, kNumSingletons = 3 };
constexpr int kNoObject = -1;
constexpr int SingletonIndex(int k) { return -2 - k; }

struct FileClass {
  SClass_ID superClassID = 0;
  Class_ID classID;
  WStr name;
  const ClassEntry* entry = nullptr;  // found in the class directory
};

// A list of object indices of a read file. The values live in the file's
// own store (ParsedSceneFile::KeepInts) for as long as the file does.
class FileInts {
 public:
  FileInts() = default;
  FileInts(const int* data, std::size_t size) : data_(data), size_(size) {}
  const int* begin() const { return data_; }
  const int* end() const { return data_ + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int operator[](std::size_t i) const { return data_[i]; }

 private:
  const int* data_ = nullptr;
  std::size_t size_ = 0;
};

struct FileObject {
  int classIndex = -1;
  std::size_t dataBegin = 0;  // the object's own chunks: file[dataBegin, dataEnd)
  std::size_t dataEnd = 0;
  FileInts refs;
  FileInts children;     // nodes only
  FileInts custAttribs;  // in container order; empty without attributes
  FileInts dependents;   // newest first; empty unless more than one
  int parent = -1;       // filled by the check of the hierarchy
};

struct FileLayer {
  int layer = -1;
  int parent = -1;
};

struct FileSelectionSet {
  WStr name;
  std::vector<int> nodes;
};

struct FileSlateNode {
  int object = -1;
  float x = 0;
  float y = 0;
  bool selected = false;
};

struct FileSlateView {
  WStr name;
  std::vector<FileSlateNode> nodes;
};

struct ParsedSceneFile {
  std::vector<std::uint8_t> bytes;
  WStr path;
  std::vector<FileClass> classes;
  std::vector<FileObject> objects;
  std::vector<int> topNodes;
  std::vector<int> library;
  std::vector<FileLayer> layers;
  int currentLayer = -1;
  std::vector<FileSelectionSet> sets;
  std::vector<int> meditSlots;
  std::vector<FileSlateView> slateViews;

  bool IsNode(int index) const;
  SClass_ID SuperClassOf(int index) const;
  const WStr& ClassNameOf(int index) const;

  // Room for n values that stay where they are for the life of the file:
  // the objects' lists are kept in a few large blocks rather than in a heap
  // block each.
  int* KeepInts(std::size_t n);

 private:
  std::vector<std::unique_ptr<int[]>> intBlocks_;
  int* intNext_ = nullptr;
  std::size_t intRoom_ = 0;
};

// Throws MAXException "Cannot read the scene file "<path>": <reason>".
[[noreturn]] void ThrowSceneFileError(const WStr& path, const WStr& reason);
// Checks the magic and the format version at the start of a file (n bytes
// of it at bytes); throws as ThrowSceneFileError.
void CheckSceneHeader(const std::uint8_t* bytes, std::size_t n, const WStr& path);

// Reads and checks a whole file: structure, counts, class directory (every
// class must be known to this host), indices and the node hierarchy. Throws
// MAXException with a text that names the file and the fault; builds
// nothing. ParseSceneFile reads the file as ReadSceneFileBytes does: only
// what its sections account for, checked against its size first.
ParsedSceneFile ParseSceneFile(const WStr& path);
ParsedSceneFile ParseSceneBytes(std::vector<std::uint8_t> bytes, const WStr& path);

}  // namespace host
