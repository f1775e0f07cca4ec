// A CAT rig record in the scene file, its copy, and its description texts.
// The header's counts only reserve room (bounded): the records themselves
// come from their own chunks, so a count cannot make the tables larger than
// what the file holds.
#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "INode.h"
#include "MaxScript.h"
#include "RemapDir.h"
#include "SceneIO.h"
#include "refanim_kinds/RefAnimCAT.h"

namespace {

// Caps the room reserved from any count read from the file; a count above it still loads, growing
// the table one chunk at a time.
constexpr size_t kMaxReserve = 1024;
// Must equal the bytes Save packs into the header: 2 (bits) + 3×4 (layer count, index A, index B)
// + 1 + 1 + 4 (units) + 1 + 1 + 4 (optional node) + 3×4 (limb, IK and up-node counts) = 38.
constexpr size_t kHeaderBytes = 38;
// Bytes of a layer's values: enabled 4, three colour floats 12, removeDisp 4, transformNodeOn 4,
// type 1 = 25; the same order as the Put calls in Save.
constexpr size_t kLayerValueBytes = 25;
// Bytes of the CATMotion values: sub-layers 4, walk mode 1, step masks 4, branch count 4 = 13.
constexpr size_t kMotionValueBytes = 13;
// Bytes of a limb's two flags, each written as a 32-bit integer.
constexpr size_t kLimbValueBytes = 8;
// Bytes of the rig node count and the bone count, 4 each.
constexpr size_t kNodeCountBytes = 8;
constexpr size_t kLayerWeightBytes = 4;

// Pairs an overridden-settings bit with the words that describe it.
struct Labels {
  std::uint16_t bit;
  const MCHAR* label;
};
// The description walks this table in order, so an override of both the layers and CATUnits prints
// "layers, CATUnits, " with the trailing comma kept.
constexpr Labels kLabels[] = {
    {CAT_OVR_LAYERS, L"layers, "},
    {CAT_OVR_COLOUR_MODE, L"rigColoringMode, "},
    {CAT_OVR_CAT_MODE, L"CATMode, "},
    {CAT_OVR_CAT_UNITS, L"CATUnits, "},
    {CAT_OVR_TRACK_DISPLAY, L"TrackDisplay, "},
    {CAT_OVR_LENGTH_AXIS, L"LengthAxis, "},
    {CAT_OVR_OPTIONAL_NODE, L"optionalNode, "},
};

// Little-endian packing of the fixed records.
class Packer {
 public:
  // Appends the raw bytes of v with no padding or length prefix, and returns the packer so that
  // the calls of Save can be chained in field order.
  template <class T>
  Packer& Put(T v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    bytes.insert(bytes.end(), b, b + sizeof(T));
    return *this;
  }
  std::vector<unsigned char> bytes;
};

// Reads fields back in the order they were packed; a read past the end gives a zeroed value but
// still moves on, so later fields read as zero too.
class Unpacker {
 public:
  explicit Unpacker(const std::vector<unsigned char>& b) : bytes_(b) {}
  template <class T>
  T Get() {
    T v{};
    if (pos_ + sizeof(T) <= bytes_.size()) std::memcpy(&v, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }

 private:
  // Held by reference, so the buffer must outlive the unpacker; a temporary unpacker is used only
  // within one expression.
  const std::vector<unsigned char>& bytes_;
  size_t pos_ = 0;
};

// EndChunk runs even when the write fails, so the chunk nesting of the file stays balanced; the
// caller sees only the write's result, and the count of bytes written is not checked.
IOResult WriteChunk(ISave* isave, USHORT id, const Packer& p) {
  isave->BeginChunk(id);
  ULONG n = 0;
  IOResult res = isave->Write(p.bytes.data(), static_cast<ULONG>(p.bytes.size()), &n);
  isave->EndChunk();
  return res;
}

// A text in a chunk of its own, so that Load can read it whole with ReadWStringChunk.
IOResult WriteText(ISave* isave, USHORT id, const WStr& text) {
  isave->BeginChunk(id);
  IOResult res = isave->WriteWString(text.data());
  isave->EndChunk();
  return res;
}

// The buffer starts zeroed at the expected size, so a shorter chunk leaves its missing fields as
// zero; only the result of the read is checked.
IOResult ReadBytes(ILoad* iload, size_t n, std::vector<unsigned char>& out) {
  out.assign(n, 0);
  ULONG read = 0;
  return iload->Read(out.data(), static_cast<ULONG>(n), &read);
}

// A count from the file: negative is an error, a large one only reserves
// up to the cap.
IOResult CheckCount(int count) { return count < 0 ? IO_ERROR : IO_OK; }

// A text of the description; a part longer than the buffer is cut.
WStr Format(const wchar_t* fmt, ...) {
  // Any one formatted part is limited to 4095 characters plus the terminator.
  wchar_t buf[4096];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vswprintf(buf, sizeof buf / sizeof buf[0], fmt, ap);
  va_end(ap);
  // vswprintf returns a negative value when the text does not fit; ending the last slot with a
  // terminator stops WStr from reading past the buffer.
  if (n < 0) buf[sizeof buf / sizeof buf[0] - 1] = L'\0';
  return WStr(buf);
}

// An address as a number, whatever the width of a pointer.
std::uintptr_t AddressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

}  // namespace

// ---------------------------------------------------------------- save

IOResult RefAnimCAT::Save(ISave* isave) {
  // The base class's data goes in a chunk of its own, so that Load finds it by its ID whatever the
  // order of the other chunks.
  isave->BeginChunk(REFANIM_CHUNK_BASE);
  IOResult res = RefAnim::Save(isave);
  isave->EndChunk();
  if (res != IO_OK) return res;
  // The field order here must match the reads in Load and the 38 bytes of kHeaderBytes.
  Packer header;
  header.Put<std::uint16_t>(overriddenParams_)
      .Put<std::int32_t>(static_cast<std::int32_t>(layers_.size()))
      .Put<std::int32_t>(layerIndexA_)
      .Put<std::int32_t>(layerIndexB_)
      .Put<std::uint8_t>(rigColoringMode_)
      .Put<std::uint8_t>(catMode_)
      .Put<float>(catUnits_)
      .Put<std::uint8_t>(trackDisplay_)
      .Put<std::uint8_t>(lengthAxis_)
      .Put<std::int32_t>(hasOptionalNode_)
      .Put<std::int32_t>(static_cast<std::int32_t>(limbs_.size()))
      .Put<std::int32_t>(createdIKTargets_.Count())
      .Put<std::int32_t>(createdUpNodes_.Count());
  if ((res = WriteChunk(isave, CAT_CHUNK_HEADER, header)) != IO_OK) return res;
  Packer counts;
  // Kept apart from the header, so a file without this chunk loads with both counts at zero.
  counts.Put<std::int32_t>(rigNodeCount_).Put<std::int32_t>(boneCount_);
  if ((res = WriteChunk(isave, CAT_CHUNK_NODE_COUNTS, counts)) != IO_OK) return res;
  // Layers are written in table order, and that order fixes their references: layer j is reference
  // 2 + j.
  for (const CATLayer& layer : layers_) {
    isave->BeginChunk(CAT_CHUNK_LAYER);
    // Each step runs only while res stays IO_OK, but the layer's chunk is still closed before the
    // error is returned.
    res = WriteText(isave, CAT_CHUNK_LAYER_NAME, layer.name);
    Packer values;
    values.Put<std::int32_t>(layer.enabled)
        .Put<float>(layer.color.r)
        .Put<float>(layer.color.g)
        .Put<float>(layer.color.b)
        .Put<std::int32_t>(layer.removeDisp)
        .Put<std::int32_t>(layer.transformNodeOn)
        .Put<std::uint8_t>(layer.type);
    if (res == IO_OK) res = WriteChunk(isave, CAT_CHUNK_LAYER_VALUES, values);
    // Only CATMotion layers carry walk settings and not-welded branches.
    if (res == IO_OK && layer.type == CAT_LAYER_TYPE_CATMOTION) {
      Packer motion;
      motion.Put<std::int32_t>(layer.numSubLayers)
          .Put<std::uint8_t>(layer.walkMode)
          .Put<std::int32_t>(layer.stepMasks)
          .Put<std::int32_t>(static_cast<std::int32_t>(layer.notWeldedBranches.size()));
      res = WriteChunk(isave, CAT_CHUNK_LAYER_MOTION, motion);
      // Each branch is a chunk holding its name count first and then one chunk per name;
      // LoadBranch depends on that order.
      for (const CATBranch& branch : layer.notWeldedBranches) {
        if (res != IO_OK) break;
        isave->BeginChunk(CAT_CHUNK_BRANCH);
        Packer count;
        count.Put<std::int32_t>(static_cast<std::int32_t>(branch.size()));
        res = WriteChunk(isave, CAT_CHUNK_BRANCH_COUNT, count);
        for (const WStr& name : branch)
          if (res == IO_OK) res = WriteText(isave, CAT_CHUNK_BRANCH_NAME, name);
        isave->EndChunk();
      }
    }
    if (res == IO_OK && (overriddenParams_ & CAT_OVR_LAYERS) && layer.weight != CAT_LAYER_NEW_WEIGHT) {
      Packer weight;
      weight.Put<float>(layer.weight);
      res = WriteChunk(isave, CAT_CHUNK_LAYER_WEIGHT, weight);
    }
    isave->EndChunk();
    if (res != IO_OK) return res;
  }
  // Only the two flags of a limb are written here; its controller is one of the record's
  // references.
  for (const CATLimb& limb : limbs_) {
    isave->BeginChunk(CAT_CHUNK_LIMB);
    Packer values;
    values.Put<std::int32_t>(limb.hasIKTarget).Put<std::int32_t>(limb.hasUpNode);
    res = WriteChunk(isave, CAT_CHUNK_LIMB_VALUES, values);
    isave->EndChunk();
    if (res != IO_OK) return res;
  }
  // An empty slot is saved as an empty key, so the saved table keeps its length.
  for (WStr* key : createdIKTargets_)
    if ((res = WriteText(isave, CAT_CHUNK_IK_TARGET, key ? *key : WStr())) != IO_OK) return res;
  for (WStr* key : createdUpNodes_)
    if ((res = WriteText(isave, CAT_CHUNK_UP_NODE, key ? *key : WStr())) != IO_OK) return res;
  return IO_OK;
}

// ---------------------------------------------------------------- load

IOResult RefAnimCAT::LoadBranch(ILoad* iload, CATBranch& branch) {
  // The first sub-chunk is taken as the count whatever its ID, and every later one as a name.
  IOResult res;
  bool first = true;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (first) {
      std::vector<unsigned char> b;
      res = ReadBytes(iload, sizeof(std::int32_t), b);
      if (res == IO_OK) {
        const std::int32_t count = Unpacker(b).Get<std::int32_t>();
        res = CheckCount(count);
        // The count only reserves room (at most 1024); the names read below decide the branch's
        // length.
        if (res == IO_OK) branch.reserve(std::min(static_cast<size_t>(count), kMaxReserve));
      }
      first = false;
    } else {
      WStr name;
      res = iload->ReadWStringChunk(name);
      if (res == IO_OK) branch.push_back(name);
    }
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) return res;
  }
  // IO_END from OpenChunk marks the end of the branch; any other result is a real error.
  return res == IO_END ? IO_OK : res;
}

IOResult RefAnimCAT::LoadLayer(ILoad* iload, CATLayer& layer) {
  IOResult res;
  // A chunk with an unknown ID is skipped, which lets an older reader pass over the weight chunk.
  while ((res = iload->OpenChunk()) == IO_OK) {
    std::vector<unsigned char> b;
    switch (iload->CurChunkID()) {
      case CAT_CHUNK_LAYER_NAME:
        res = iload->ReadWStringChunk(layer.name);
        break;
      case CAT_CHUNK_LAYER_VALUES:
        res = ReadBytes(iload, kLayerValueBytes, b);
        if (res == IO_OK) {
          Unpacker u(b);
          layer.enabled = u.Get<std::int32_t>();
          layer.color.r = u.Get<float>();
          layer.color.g = u.Get<float>();
          layer.color.b = u.Get<float>();
          layer.removeDisp = u.Get<std::int32_t>();
          layer.transformNodeOn = u.Get<std::int32_t>();
          layer.type = u.Get<std::uint8_t>();
        }
        break;
      case CAT_CHUNK_LAYER_MOTION:
        res = ReadBytes(iload, kMotionValueBytes, b);
        if (res == IO_OK) {
          Unpacker u(b);
          layer.numSubLayers = u.Get<std::int32_t>();
          layer.walkMode = u.Get<std::uint8_t>();
          layer.stepMasks = u.Get<std::int32_t>();
          const std::int32_t branches = u.Get<std::int32_t>();
          res = CheckCount(branches);
          // The reserve is only a hint; the branch list grows from the CAT_CHUNK_BRANCH chunks
          // that follow.
          if (res == IO_OK) layer.notWeldedBranches.reserve(std::min(static_cast<size_t>(branches), kMaxReserve));
        }
        break;
      case CAT_CHUNK_LAYER_WEIGHT:
        res = ReadBytes(iload, kLayerWeightBytes, b);
        // A layer without this chunk keeps the weight CATLayer starts with.
        if (res == IO_OK) layer.weight = Unpacker(b).Get<float>();
        break;
      case CAT_CHUNK_BRANCH: {
        CATBranch branch;
        res = LoadBranch(iload, branch);
        if (res == IO_OK) layer.notWeldedBranches.push_back(std::move(branch));
        break;
      }
      default:
        break;
    }
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

// Chunks may come in any order, but limbs and keys are appended, so their order in the file
// becomes their order in the tables.
IOResult RefAnimCAT::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    std::vector<unsigned char> b;
    switch (iload->CurChunkID()) {
      case REFANIM_CHUNK_BASE:
        res = RefAnim::Load(iload);
        break;
      case CAT_CHUNK_HEADER:
        res = ReadBytes(iload, kHeaderBytes, b);
        if (res == IO_OK) {
          Unpacker u(b);
          overriddenParams_ = u.Get<std::uint16_t>();
          const std::int32_t layerCount = u.Get<std::int32_t>();
          layerIndexA_ = u.Get<std::int32_t>();
          layerIndexB_ = u.Get<std::int32_t>();
          rigColoringMode_ = u.Get<std::uint8_t>();
          catMode_ = u.Get<std::uint8_t>();
          catUnits_ = u.Get<float>();
          trackDisplay_ = u.Get<std::uint8_t>();
          lengthAxis_ = u.Get<std::uint8_t>();
          hasOptionalNode_ = u.Get<std::int32_t>();
          const std::int32_t limbCount = u.Get<std::int32_t>();
          const std::int32_t ikCount = u.Get<std::int32_t>();
          const std::int32_t upCount = u.Get<std::int32_t>();
          // The fields are assigned first, then all four counts are checked; one negative count
          // fails the whole header.
          for (std::int32_t count : {layerCount, limbCount, ikCount, upCount})
            if (CheckCount(count) != IO_OK) res = IO_ERROR;
          if (res == IO_OK) {
            layers_.reserve(std::min(static_cast<size_t>(layerCount), kMaxReserve));
            limbs_.reserve(std::min(static_cast<size_t>(limbCount), kMaxReserve));
            // Only room is set aside here; the keys themselves are appended from the IK target and
            // up-node chunks.
            createdIKTargets_.Resize(static_cast<int>(std::min(static_cast<size_t>(ikCount), kMaxReserve)));
            createdUpNodes_.Resize(static_cast<int>(std::min(static_cast<size_t>(upCount), kMaxReserve)));
          }
        }
        break;
      case CAT_CHUNK_NODE_COUNTS:
        res = ReadBytes(iload, kNodeCountBytes, b);
        if (res == IO_OK) {
          Unpacker u(b);
          rigNodeCount_ = u.Get<std::int32_t>();
          boneCount_ = u.Get<std::int32_t>();
        }
        break;
      case CAT_CHUNK_LAYER: {
        CATLayer layer;
        res = LoadLayer(iload, layer);
        // The layer takes its place whatever came of reading it, so that
        // the reference numbering stays the saved one.
        layers_.push_back(std::move(layer));
        break;
      }
      // A limb's chunk holds sub-chunks; only the values chunk is read, and the limb is appended
      // even when reading fails, before the error ends the load.
      case CAT_CHUNK_LIMB: {
        CATLimb limb;
        IOResult inner;
        while ((inner = iload->OpenChunk()) == IO_OK) {
          if (iload->CurChunkID() == CAT_CHUNK_LIMB_VALUES) {
            inner = ReadBytes(iload, kLimbValueBytes, b);
            if (inner == IO_OK) {
              Unpacker u(b);
              limb.hasIKTarget = u.Get<std::int32_t>();
              limb.hasUpNode = u.Get<std::int32_t>();
            }
          }
          IOResult closed = iload->CloseChunk();
          if (inner == IO_OK) inner = closed;
          if (inner != IO_OK) break;
        }
        // IO_END just means the limb has no more sub-chunks.
        res = inner == IO_END ? IO_OK : inner;
        limbs_.push_back(limb);
        break;
      }
      case CAT_CHUNK_IK_TARGET:
      case CAT_CHUNK_UP_NODE: {
        WStr key;
        res = iload->ReadWStringChunk(key);
        if (res == IO_OK)
          (iload->CurChunkID() == CAT_CHUNK_IK_TARGET ? createdIKTargets_ : createdUpNodes_).Append(new WStr(key));
        break;
      }
      default:
        break;
    }
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    // On any error the layer table is emptied before returning, so the record holds no layers from
    // a partly read file.
    if (res != IO_OK) {
      layers_.clear();
      return res;
    }
  }
  return res == IO_END ? IO_OK : res;
}

// ---------------------------------------------------------------- clone

RefTargetHandle RefAnimCAT::Clone(RemapDir& remap) {
  // BaseClone copies the base class's data and lets the remap directory follow the copy.
  auto* copy = new RefAnimCAT;
  BaseClone(this, copy, remap);
  copy->overriddenParams_ = overriddenParams_;
  copy->layerIndexA_ = layerIndexA_;
  copy->layerIndexB_ = layerIndexB_;
  copy->rigColoringMode_ = rigColoringMode_;
  copy->catMode_ = catMode_;
  copy->catUnits_ = catUnits_;
  copy->trackDisplay_ = trackDisplay_;
  copy->lengthAxis_ = lengthAxis_;
  copy->hasOptionalNode_ = hasOptionalNode_;
  copy->rigNodeCount_ = rigNodeCount_;
  copy->boneCount_ = boneCount_;
  copy->createdIKTargets_.Resize(createdIKTargets_.Count());
  for (WStr* key : createdIKTargets_) copy->createdIKTargets_.Append(new WStr(key ? *key : WStr()));
  for (WStr* key : createdUpNodes_) copy->createdUpNodes_.Append(new WStr(key ? *key : WStr()));
  // The tables first (with empty slots), then the references into them.
  copy->layers_ = layers_;
  // The copies of the tables still point at the source's nodes; clearing them leaves the slots
  // empty until ReplaceReference fills them through SetReference.
  for (CATLayer& layer : copy->layers_) layer.pathNode = nullptr;
  copy->limbs_ = limbs_;
  for (CATLimb& limb : copy->limbs_) limb.control = nullptr;
  for (size_t j = 0; j < layers_.size(); ++j)
    if (layers_[j].pathNode) copy->ReplaceReference(2 + static_cast<int>(j), layers_[j].pathNode);
  for (size_t i = 0; i < limbs_.size(); ++i)
    if (limbs_[i].control) copy->ReplaceReference(copy->FirstLimbRef() + static_cast<int>(i), limbs_[i].control);
  return copy;
}

// ---------------------------------------------------------------- texts

WStr RefAnimCAT::GetCATDataString() {
  // Builds the CAT part of the description: layers, limbs, created keys, then the overridden
  // settings.
  WStr text = L"\n\nCAT Layers: ";
  for (size_t i = 0; i < layers_.size(); ++i) {
    const CATLayer& l = layers_[i];
    text += Format(
        L"\n\nLayer #%d\n name:%ls\n enabled:%d\n type:%d\n color:(%f,%f,%f)\n removeDisp%d\n transformNodeOn:%d",
        static_cast<int>(i), l.name.data(), l.enabled, static_cast<int>(l.type), static_cast<double>(l.color.r),
        static_cast<double>(l.color.g), static_cast<double>(l.color.b), l.removeDisp, l.transformNodeOn);
    // Walk settings, path node and branches are shown only for CATMotion layers.
    if (l.type != CAT_LAYER_TYPE_CATMOTION) continue;
    // The path node's address is printed as an unsigned decimal number, so the text reads the same
    // whatever the width of a pointer.
    text += Format(L"\n numSubLayers:%d\n walkMode:%d\n PathNode:%" PRIuPTR "\n stepMasks:%d\n notWeldedBranches:\n",
                   l.numSubLayers, static_cast<int>(l.walkMode), AddressOf(l.pathNode), l.stepMasks);
    if (l.notWeldedBranches.empty()) text += L"  none\n";
    for (const CATBranch& branch : l.notWeldedBranches) {
      text += L"  ";
      for (const WStr& name : branch) text += name + L", ";
      text += L"\n";
    }
  }
  text += L"\n\nCAT Limbs: ";
  for (size_t i = 0; i < limbs_.size(); ++i) {
    const CATLimb& limb = limbs_[i];
    // A limb whose controller reference is empty is listed as Undefined, with no limb key.
    if (limb.control)
      text += Format(L"\nLimb #%d, control: %" PRIuPTR ", name: %ls, hasIKTarget: %d, hasUpNode: %d",
                     static_cast<int>(i), AddressOf(limb.control), GetLimbKey(limb.control).data(),
                     limb.hasIKTarget ? 1 : 0, limb.hasUpNode ? 1 : 0);
    else
      text += Format(L"\nLimb #%d, control: Undefined, name: None, hasIKTarget: %d, hasUpNode: %d", static_cast<int>(i),
                     limb.hasIKTarget ? 1 : 0, limb.hasUpNode ? 1 : 0);
  }
  text += L"\n\nCreated IKTargets: ";
  for (WStr* key : createdIKTargets_) text += WStr(L"\n") + (key ? *key : WStr());
  text += L"\n\nCreated UpNodes: ";
  for (WStr* key : createdUpNodes_) text += WStr(L"\n") + (key ? *key : WStr());
  text += L"\n\nOverridden Params: ";
  // With no bit set the list reads "none, ", matching the trailing comma of the labels.
  if (!overriddenParams_) text += L"none, ";
  for (const Labels& l : kLabels)
    if (overriddenParams_ & l.bit) text += l.label;
  return text;
}

// The base description comes first, then the CAT part.
WStr RefAnimCAT::GetDataString() { return RefAnim::GetDataString() + GetCATDataString(); }

// The base class prints its own data first; the CAT part follows on the listener, with a newline
// after it.
void RefAnimCAT::PrintData() {
  RefAnim::PrintData();
  // The listener of this host has no buffer to flush: what is printed shows.
  ListenerPrint(GetCATDataString() + L"\n");
}
