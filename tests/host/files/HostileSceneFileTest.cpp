// Scene files that are well-formed chunk by chunk but were written to harm:
// slots naming the wrong kind of object, reference cycles, layer parents
// outside the table, paths that are not files, repeated chunks. Every such
// file is refused with a clear error, and the scene is left as it was, for
// open and for merge alike.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "Control.h"
#include "CreateInstance.h"
#include "DerivedObject.h"
#include "HostFixture.h"
#include "Interface.h"
#include "KeptScene.h"
#include "LayerController.h"
#include "MAXException.h"
#include "SceneDump.h"
#include "SceneFile.h"
#include "SceneFileBytes.h"
#include "StdObjects.h"

namespace {

using filetest::FindObject;
using filetest::ObjectInFile;
using Bytes = std::vector<std::uint8_t>;

class HostileSceneFile : public HostFixture {
 protected:
  // Saves a scene with a modified box, a node aimed by a look-at
  // controller, and a node whose visibility track is a layer controller;
  // then builds another scene that every refused file must leave alone.
  void SetUp() override {
    HostFixture::SetUp();
    ip = GetCOREInterface();
    ILayerManager* lm = ip->GetLayerManager();
    ILayer* house = lm->CreateLayer(L"House");
    ILayer* walls = lm->CreateLayer(L"Walls");
    walls->SetParentLayer(house);
    INode* bent = Box(L"Bent");
    ip->AddModifier(*bent, *static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID)));
    walls->AddToLayer(bent);
    INode* goal = Box(L"Goal");
    INode* aimed = Box(L"Aimed");
    auto* lookAt = static_cast<Control*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, LOOKAT_CONTROL_CLASS_ID));
    aimed->SetTMController(lookAt);
    lookAt->SetTarget(goal);
    Box(L"Layered")->SetVisController(new FloatLayerControl(false));
    good = PathOf("good.vtscene");
    host::SaveScene(good);
    goodBytes = filetest::ReadBytes(good.ToUTF8());
    objects = filetest::ObjectsOf(goodBytes);

    host::ResetScene(false);
    kept.Keep(Box(L"Survivor"));
  }

  WStr PathOf(const std::string& name) const { return WStr::FromUTF8(host::TestTempFolder() + "/" + name); }

  INode* Box(const MCHAR* name) {
    return ip->CreateObjectNode(static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)), name);
  }

  // The index of the first object of a class in the good file.
  int Index(SClass_ID sc, Class_ID cid) const {
    int i = FindObject(objects, sc, cid);
    EXPECT_GE(i, 0) << "no such object in the file";
    return i;
  }
  const ObjectInFile& At(int index) const { return objects[static_cast<std::size_t>(index)]; }
  // The object whose slot `slot` holds object `target`.
  int HolderOf(int target, int slot) const {
    for (int i = 0; i < static_cast<int>(objects.size()); ++i)
      if (At(i).NumSlots(goodBytes) > slot && At(i).Slot(goodBytes, slot) == target) return i;
    ADD_FAILURE() << "no holder of object " << target;
    return -1;
  }

  void ExpectRefused(const Bytes& bytes, const std::string& error, const std::string& label) {
    WStr bad = PathOf("bad.vtscene");
    filetest::WriteBytes(bad.ToUTF8(), bytes);
    kept.ExpectRefused(bad, error, label);
  }

  struct SlotCase {
    std::string name;
    std::function<void(Bytes&)> patch;
    std::string error;
  };
  void ExpectAllRefused(const std::vector<SlotCase>& cases) {
    for (const SlotCase& c : cases) {
      Bytes b = goodBytes;
      c.patch(b);
      ExpectRefused(b, c.error, c.name);
    }
  }
  void PutSlot(Bytes& b, int object, int slot, int value) const { filetest::SetSlot(b, At(object), slot, value); }

  int DerivedObject() const { return Index(GEN_DERIVOB_CLASS_ID, DERIVOB_CLASS_ID); }
  int LookAt() const { return Index(CTRL_MATRIX3_CLASS_ID, LOOKAT_CONTROL_CLASS_ID); }
  int Prs() const { return Index(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID); }
  int Layers() const { return Index(CTRL_FLOAT_CLASS_ID, FLOAT_LAYER_CONTROL_CLASS_ID); }

  Interface* ip = nullptr;
  WStr good;
  Bytes goodBytes;
  std::vector<ObjectInFile> objects;
  filetest::KeptScene kept;
};

TEST_F(HostileSceneFile, TheUnpatchedFileOpensAndMerges) {
  host::MergeScene(good);
  EXPECT_NE(host::DumpScene().ToUTF8().find("Float Layer"), std::string::npos);
  host::OpenScene(good);
  EXPECT_NE(host::DumpScene().ToUTF8().find("LookAt"), std::string::npos);
}

// Layers are listed as (layer, parent) pairs; "0", House, Walls (parent
// House). House is pointed at Walls, whose parent then leaves the table.
TEST_F(HostileSceneFile, LayerParentsOutsideTheTableAreRefused) {
  std::size_t at = filetest::FindChunk(goodBytes, host::kChunkLayers);
  ASSERT_EQ(host::GetU32(goodBytes.data() + at), 3u);
  auto layerEntry = [&](int k) { return at + 4 + 8 * static_cast<std::size_t>(k); };
  const std::uint32_t walls = host::GetU32(goodBytes.data() + layerEntry(2));
  for (std::int32_t parent : {static_cast<std::int32_t>(objects.size()), 99999, -5, -1000000, INT32_MIN}) {
    Bytes b = goodBytes;
    filetest::PutU32At(b, layerEntry(1) + 4, walls);
    filetest::PutU32At(b, layerEntry(2) + 4, static_cast<std::uint32_t>(parent));
    ExpectRefused(b, "parent layer", "parent " + std::to_string(parent));
  }
}

TEST_F(HostileSceneFile, ReferenceCyclesAreRefusedNamingTheObject) {
  ExpectAllRefused({
      {"DerivedObjectOnItself", [&](Bytes& b) { PutSlot(b, DerivedObject(), 0, DerivedObject()); },
       "\"Derived Object\" object"},
      {"LayerWeightIsTheLayerController", [&](Bytes& b) { PutSlot(b, Layers(), 0, Layers()); }, "\"Float Layer\" object"},
      {"LayerTrackIsTheLayerController", [&](Bytes& b) { PutSlot(b, Layers(), 1, Layers()); }, "\"Float Layer\" object"},
      {"LookAtAimsAtItsOwnNode",
       [&](Bytes& b) { PutSlot(b, LookAt(), 0, HolderOf(LookAt(), NODE_REF_TM)); },
       "reference cycle"},
  });
}

// Slots that take one kind of target: a file naming another kind is
// refused, whatever the slot would have done with it.
TEST_F(HostileSceneFile, SlotsNamingAnotherKindOfObjectAreRefused) {
  const int bend = Index(OSM_CLASS_ID, BENDOSM_CLASS_ID);
  const int box = Index(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID);
  ExpectAllRefused({
      {"ModifierSlotHoldsTheModifier", [&](Bytes& b) { PutSlot(b, DerivedObject(), 1, bend); }, "cannot hold"},
      {"ModifierSlotHoldsAnObject", [&](Bytes& b) { PutSlot(b, DerivedObject(), 1, box); }, "cannot hold"},
      {"ObjectSlotHoldsAController", [&](Bytes& b) { PutSlot(b, DerivedObject(), 0, Layers()); }, "cannot hold"},
      {"ApplicationHoldsAnObject",
       [&](Bytes& b) { PutSlot(b, At(DerivedObject()).Slot(goodBytes, 1), 0, box); }, "cannot hold"},
      {"LayerTrackIsAPositionController",
       [&](Bytes& b) { PutSlot(b, Layers(), 1, At(Prs()).Slot(goodBytes, 0)); }, "cannot hold"},
      {"LayerWeightIsATransform", [&](Bytes& b) { PutSlot(b, Layers(), 0, Prs()); }, "cannot hold"},
      {"LookAtRollIsAPositionController",
       [&](Bytes& b) { PutSlot(b, LookAt(), 2, At(LookAt()).Slot(goodBytes, 1)); }, "cannot hold"},
      {"LookAtPositionIsAFloat",
       [&](Bytes& b) { PutSlot(b, LookAt(), 1, At(LookAt()).Slot(goodBytes, 2)); }, "cannot hold"},
      {"LookAtScaleIsAFloat", [&](Bytes& b) { PutSlot(b, LookAt(), 3, At(LookAt()).Slot(goodBytes, 2)); }, "cannot hold"},
      {"LookAtTargetIsAnObject", [&](Bytes& b) { PutSlot(b, LookAt(), 0, box); }, "cannot hold"},
      {"PositionSlotIsTheTransformItself", [&](Bytes& b) { PutSlot(b, Prs(), 0, Prs()); }, "cannot hold"},
      {"RotationSlotIsAScale", [&](Bytes& b) { PutSlot(b, Prs(), 1, At(Prs()).Slot(goodBytes, 2)); }, "cannot hold"},
      {"NodeTransformIsAFloat", [&](Bytes& b) { PutSlot(b, HolderOf(Prs(), NODE_REF_TM), NODE_REF_TM, Layers()); },
       "cannot hold"},
      {"NodeVisibilityIsATransform",
       [&](Bytes& b) { PutSlot(b, HolderOf(Layers(), NODE_REF_VISIBILITY), NODE_REF_VISIBILITY, Prs()); }, "cannot hold"},
      {"NodeObjectIsAController",
       [&](Bytes& b) { PutSlot(b, HolderOf(DerivedObject(), NODE_REF_OBJECT), NODE_REF_OBJECT, Prs()); }, "cannot hold"},
      {"NodeLayerIsAnObject",
       [&](Bytes& b) { PutSlot(b, HolderOf(DerivedObject(), NODE_REF_OBJECT), NODE_REF_LAYER, box); }, "cannot hold"},
  });
}

// ---------------------------------------------------------------- paths

TEST_F(HostileSceneFile, PathsThatAreNotRegularFilesAreRefusedAtOnce) {
  namespace fs = std::filesystem;
  const std::string folder = host::TestTempFolder() + "/a-folder.vtscene";
  fs::create_directories(folder);
  kept.ExpectRefused(WStr::FromUTF8(folder), "not a regular file", "folder");
  kept.ExpectRefused(L"/dev/null", "not a regular file", "device");

  // A FIFO without a writer: reading it would wait for one. A guard
  // writer comes after a while, so a reader that waits ends anyway.
  const std::string fifo = host::TestTempFolder() + "/a-fifo.vtscene";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread guard([&] {
    std::unique_lock<std::mutex> lock(m);
    for (int round = 0; round < 2 && !done; ++round) {
      if (cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) break;
      int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  kept.ExpectRefused(WStr::FromUTF8(fifo), "not a regular file", "FIFO");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "the reader waited for a writer";
  {
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_all();
  guard.join();
}

TEST_F(HostileSceneFile, FileLargerThanTheFormatCanHoldIsRefusedUnread) {
  // A sparse file: its size is what counts, its bytes are never read.
  const std::string big = host::TestTempFolder() + "/huge.vtscene";
  {
    int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    std::memcpy(goodBytes.data(), host::kSceneMagic, sizeof host::kSceneMagic);
    ASSERT_EQ(write(fd, goodBytes.data(), 12), 12);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(host::kMaxSceneFileSize + 1)), 0);
    close(fd);
  }
  const auto start = std::chrono::steady_clock::now();
  kept.ExpectRefused(WStr::FromUTF8(big), "too large", "huge");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  std::filesystem::remove(big);
}

// A file under the format's bound whose sections do not say what its bytes
// are: refused from its section headers, before its bytes are read. A
// section this host does not know is skipped without being read. Both
// files are sparse, so only a reader that reads them whole is slow and
// large.
TEST_F(HostileSceneFile, SectionsAreCheckedAgainstTheSizeBeforeTheFileIsRead) {
  constexpr off_t kBigFile = off_t{3} << 30;
  constexpr std::uint64_t kUnknownSection = std::uint64_t{1} << 30;
  constexpr USHORT kUnknownSectionId = 0x0700;
  constexpr long kMostGrowthKiB = 64 * 1024;
  const std::size_t endMark = goodBytes.size() - host::kChunkHeaderSize;
  ASSERT_EQ(host::GetU16(goodBytes.data() + endMark), host::kChunkEnd);
  // The good file, then zeros up to 3 GB.
  const std::string trailing = host::TestTempFolder() + "/trailing.vtscene";
  // The good file with a 1 GB section of an unknown kind before its end mark.
  const std::string unknown = host::TestTempFolder() + "/unknown.vtscene";
  {
    int fd = open(trailing.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, goodBytes.data(), goodBytes.size()), static_cast<ssize_t>(goodBytes.size()));
    ASSERT_EQ(ftruncate(fd, kBigFile), 0);
    close(fd);
    Bytes head(goodBytes.begin(), goodBytes.begin() + static_cast<std::ptrdiff_t>(endMark));
    const std::size_t sectionAt = head.size();
    head.resize(sectionAt + host::kChunkHeaderSize);
    head[sectionAt] = static_cast<std::uint8_t>(kUnknownSectionId & 0xff);
    head[sectionAt + 1] = static_cast<std::uint8_t>(kUnknownSectionId >> 8);
    filetest::PutU32At(head, sectionAt + 2, static_cast<std::uint32_t>(kUnknownSection));
    fd = open(unknown.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    const off_t tail = static_cast<off_t>(sectionAt + kUnknownSection);
    ASSERT_EQ(pwrite(fd, goodBytes.data() + endMark, host::kChunkHeaderSize, tail),
              static_cast<ssize_t>(host::kChunkHeaderSize));
    close(fd);
  }
  auto peakKiB = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  const long peakBefore = peakKiB();
  const auto start = std::chrono::steady_clock::now();
  kept.ExpectRefused(WStr::FromUTF8(trailing), "damaged or cut short", "zeros after the end mark");
  host::OpenScene(WStr::FromUTF8(unknown));
  EXPECT_NE(ip->GetINodeByName(L"Bent"), nullptr) << "the file with an unknown section did not open";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_LT(peakKiB() - peakBefore, kMostGrowthKiB) << "a file was read whole";
  std::filesystem::remove(trailing);
  std::filesystem::remove(unknown);
}

// Files whose read sections declare the largest length a chunk can have
// while their chunks account for far less: the rest is a sparse file's
// zeros. Each is refused from its chunk headers, before a section is read,
// so refusing it takes neither long nor much memory.
TEST_F(HostileSceneFile, SectionsDeclaringMoreThanTheirChunksHoldAreRefusedUnread) {
  constexpr std::uint32_t kDeclared = host::kChunkMaxLength;
  constexpr long kMostGrowthKiB = 64 * 1024;
  // The good file's sections: where each starts and how long it is.
  struct Section {
    USHORT id;
    std::size_t pos;
    std::size_t length;
  };
  std::vector<Section> sections;
  for (std::size_t pos = host::kSceneHeaderSize; pos < goodBytes.size();) {
    const std::size_t length = host::GetU32(goodBytes.data() + pos + 2) & host::kChunkMaxLength;
    sections.push_back({host::GetU16(goodBytes.data() + pos), pos, length});
    pos += length;
  }
  // The first object's class chunk, made to run past its object.
  const std::size_t firstObject = filetest::FindChunk(goodBytes, host::kChunkObject) - host::kChunkHeaderSize;
  const std::size_t classChunk = firstObject + host::kChunkHeaderSize;
  ASSERT_EQ(host::GetU16(goodBytes.data() + classChunk), host::kChunkObjectClass);
  const std::uint32_t objectLength = host::GetU32(goodBytes.data() + firstObject + 2) & host::kChunkMaxLength;

  struct Case {
    const char* name;
    std::vector<USHORT> inflated;  // sections that declare kDeclared
    bool nested;                   // the first object's class chunk runs past its object
  };
  const Case cases[] = {
      {"object table", {host::kChunkObjects}, false},
      {"sub-chunk of the object table", {host::kChunkObjects}, true},
      {"every section", {host::kChunkClasses, host::kChunkObjects, host::kChunkScene}, false},
  };
  auto peakKiB = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  for (const Case& c : cases) {
    Bytes patched = goodBytes;
    if (c.nested) filetest::PutU32At(patched, classChunk + 2, objectLength);
    const std::string path = host::TestTempFolder() + "/declares-more.vtscene";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, patched.data(), host::kSceneHeaderSize, 0), static_cast<ssize_t>(host::kSceneHeaderSize));
    // Where the file's first damaged chunk starts.
    std::uint64_t firstDamage = 0;
    std::uint64_t at = host::kSceneHeaderSize;
    for (const Section& section : sections) {
      Bytes chunk(patched.begin() + static_cast<std::ptrdiff_t>(section.pos),
                  patched.begin() + static_cast<std::ptrdiff_t>(section.pos + section.length));
      std::uint64_t declared = section.length;
      if (std::find(c.inflated.begin(), c.inflated.end(), section.id) != c.inflated.end()) {
        declared = kDeclared;
        filetest::PutU32At(chunk, 2, kDeclared | host::kChunkContainerBit);
        if (!firstDamage) firstDamage = at + section.length;
      }
      if (c.nested && section.id == host::kChunkObjects) firstDamage = at + (classChunk - section.pos);
      ASSERT_EQ(pwrite(fd, chunk.data(), chunk.size(), static_cast<off_t>(at)), static_cast<ssize_t>(chunk.size()));
      at += declared;
    }
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(at)), 0);
    close(fd);

    const long peakBefore = peakKiB();
    const auto start = std::chrono::steady_clock::now();
    kept.ExpectRefused(WStr::FromUTF8(path),
                       "chunk at byte " + std::to_string(firstDamage) + " runs past its end", c.name);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
    EXPECT_LT(peakKiB() - peakBefore, kMostGrowthKiB) << c.name << ": a section was read whole";
    std::filesystem::remove(path);
  }
}

// ---------------------------------------------------------------- repeated chunks

// Inserts bytes at `at`, growing every chunk that holds that offset.
void InsertIntoChunks(Bytes& b, std::size_t at, const Bytes& insert) {
  std::size_t pos = 12, end = b.size();
  while (pos + host::kChunkHeaderSize <= end) {
    std::uint32_t word = host::GetU32(b.data() + pos + 2);
    std::size_t len = word & host::kChunkMaxLength;
    if (at > pos + host::kChunkHeaderSize - 1 && at <= pos + len && (word & host::kChunkContainerBit)) {
      filetest::PutU32At(b, pos + 2, static_cast<std::uint32_t>(len + insert.size()) | host::kChunkContainerBit);
      end = pos + len;
      pos += host::kChunkHeaderSize;  // go in
      continue;
    }
    if (at <= pos) break;
    pos += len;
  }
  b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), insert.begin(), insert.end());
}

// A modifier application whose context transform appears twice: the last
// one counts and the first is not kept (nor lost in memory).
TEST_F(HostileSceneFile, RepeatedChunkOfAModifierApplicationKeepsTheLastValue) {
  const int app = At(DerivedObject()).Slot(goodBytes, 1);
  const ObjectInFile& o = At(app);
  ASSERT_LT(o.dataAt, o.dataEnd);
  // The first chunk of the application's data is its context transform;
  // its copy moves the context by (5, 6, 7).
  const std::size_t first = o.dataAt;
  const std::size_t len = host::GetU32(goodBytes.data() + first + 2) & host::kChunkMaxLength;
  Bytes copy(goodBytes.begin() + static_cast<std::ptrdiff_t>(first),
             goodBytes.begin() + static_cast<std::ptrdiff_t>(first + len));
  ASSERT_EQ(len, host::kChunkHeaderSize + sizeof(Matrix3));
  Matrix3 moved;
  moved.SetTrans(Point3(5, 6, 7));
  std::memcpy(copy.data() + host::kChunkHeaderSize, &moved, sizeof(Matrix3));
  Bytes b = goodBytes;
  InsertIntoChunks(b, o.dataEnd, copy);
  filetest::WriteBytes(PathOf("twice.vtscene").ToUTF8(), b);
  host::OpenScene(PathOf("twice.vtscene"));
  INode* bent = ip->GetINodeByName(L"Bent");
  ASSERT_NE(bent, nullptr);
  auto* derived = dynamic_cast<IDerivedObject*>(bent->GetObjectRef());
  ASSERT_NE(derived, nullptr);
  ASSERT_NE(derived->GetModContext(0), nullptr);
  ASSERT_NE(derived->GetModContext(0)->tm, nullptr);
  EXPECT_EQ(derived->GetModContext(0)->tm->GetTrans(), Point3(5, 6, 7));
}

}  // namespace
