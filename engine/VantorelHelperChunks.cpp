// The helper's own data in a scene file: a flat list of chunks holding what
// the host does not save by itself (the file time, the sizes of the record
// tables that give the saved reference indices their meaning, the deleted
// node names, the layer renames and the layer names). The host restores the
// references by index after Load.
#include <cstring>

#include "core/SceneChunks.h"
#include "engine/VantorelHelper.h"
#include "model/RefBase.h"

namespace {

constexpr USHORT kStampChunk = 0x0000;
constexpr USHORT kRefNodeCountChunk = 0x0001;
constexpr USHORT kRefMaterialCountChunk = 0x0002;
constexpr USHORT kDeletedCountChunk = 0x0003;
constexpr USHORT kDeletedNameChunk = 0x0004;
constexpr USHORT kRenamedCountChunk = 0x0005;
constexpr USHORT kRenamedLayerChunk = 0x0006;
constexpr USHORT kRefLayerCountChunk = 0x0025;
constexpr USHORT kRefLayerNameChunk = 0x0026;
constexpr USHORT kFileTimeChunk = 0x0027;
constexpr USHORT kSlateNodeChunk = 0x0028;

// Sub-chunks of a node-material editor node; the path's names and numbers
// come one per chunk, in path order.
constexpr USHORT kSlateViewSub = 0x0000;
constexpr USHORT kSlatePositionSub = 0x0001;
constexpr USHORT kSlateSelectedSub = 0x0002;
constexpr USHORT kSlateOwnerTableSub = 0x0003;
constexpr USHORT kSlateOwnerIndexSub = 0x0004;
constexpr USHORT kSlatePathNameSub = 0x0005;
constexpr USHORT kSlatePathNumberSub = 0x0006;
// Deeper than any record path; a longer one in a file is damage.
constexpr size_t kMaxSlatePathLength = 4096;

// More entries than any reference has; a larger count in a file is damage
// and is refused rather than allocated.
constexpr int kMaxTableCount = 1 << 20;

}  // namespace

IOResult VantorelHelper::Save(ISave* isave) {
  FirstIOError err;
  WriteValueChunk(isave, kStampChunk, REFBASE_FILE_STAMP, err);
  std::uint32_t time[2] = {static_cast<std::uint32_t>(fileTime_ & 0xFFFFFFFFu),
                           static_cast<std::uint32_t>(fileTime_ >> 32)};
  WriteValueChunk(isave, kFileTimeChunk, time, err);
  WriteValueChunk(isave, kRefNodeCountChunk, refNodes_.Count(), err);
  WriteValueChunk(isave, kRefMaterialCountChunk, refMaterials_.Count(), err);
  WriteValueChunk(isave, kDeletedCountChunk, nodesToDelete_.Count(), err);
  for (WStr* name : nodesToDelete_) WriteStringChunk(isave, kDeletedNameChunk, name ? *name : WStr(), err);
  WriteValueChunk(isave, kRenamedCountChunk, renamedLayers_.Count(), err);
  for (RenamedLayer* renamed : renamedLayers_) {
    RenamedLayer empty;
    const RenamedLayer& r = renamed ? *renamed : empty;
    isave->BeginChunk(kRenamedLayerChunk);
    WriteStringChunk(isave, 0x0000, r.oldName, err);
    WriteStringChunk(isave, 0x0001, r.newName, err);
    WriteValueChunk(isave, 0x0001, r.full, err);
    isave->EndChunk();
  }
  WriteValueChunk(isave, kRefLayerCountChunk, refLayers_.Count(), err);
  for (RefLayer* layer : refLayers_)
    if (layer && layer->layer) WriteStringChunk(isave, kRefLayerNameChunk, layer->name, err);
  // Only a save that left the editor's nodes of the reference's items out
  // has any; other files stay as they were.
  for (const SlateNodeOfItem& node : slateNodes_) {
    isave->BeginChunk(kSlateNodeChunk);
    WriteValueChunk(isave, kSlateViewSub, node.viewIndex, err);
    const float position[2] = {node.x, node.y};
    WriteValueChunk(isave, kSlatePositionSub, position, err);
    WriteValueChunk(isave, kSlateSelectedSub, node.selected, err);
    WriteValueChunk(isave, kSlateOwnerTableSub, node.ownerTable, err);
    WriteValueChunk(isave, kSlateOwnerIndexSub, node.ownerIndex, err);
    for (const WStr& name : node.pathNames) WriteStringChunk(isave, kSlatePathNameSub, name, err);
    for (int number : node.pathNumbers) WriteValueChunk(isave, kSlatePathNumberSub, number, err);
    isave->EndChunk();
  }
  return err.Result();
}

namespace {

// Reads the three sub-chunks of one layer rename, in order, whatever their
// ids.
IOResult ReadRenamedLayer(ILoad* iload, RenamedLayer& renamed) {
  IOResult res = iload->OpenChunk();
  if (res != IO_OK) return res == IO_END ? IO_ERROR : res;
  res = iload->ReadWStringChunk(renamed.oldName);
  iload->CloseChunk();
  if (res != IO_OK) return res;
  res = iload->OpenChunk();
  if (res != IO_OK) return res == IO_END ? IO_ERROR : res;
  res = iload->ReadWStringChunk(renamed.newName);
  iload->CloseChunk();
  if (res != IO_OK) return res;
  res = iload->OpenChunk();
  if (res != IO_OK) return res == IO_END ? IO_ERROR : res;
  ULONG read = 0;
  res = iload->Read(&renamed.full, sizeof renamed.full, &read);
  iload->CloseChunk();
  return res;
}

IOResult ReadSlateNode(ILoad* iload, SlateNodeOfItem& node) {
  return ReadChunkLevel(iload, [&](USHORT id) -> IOResult {
    switch (id) {
      case kSlateViewSub:
        return ReadValueChunk(iload, node.viewIndex);
      case kSlatePositionSub: {
        float position[2] = {0.0f, 0.0f};
        const IOResult r = ReadValueChunk(iload, position);
        node.x = position[0];
        node.y = position[1];
        return r;
      }
      case kSlateSelectedSub:
        return ReadValueChunk(iload, node.selected);
      case kSlateOwnerTableSub:
        return ReadValueChunk(iload, node.ownerTable);
      case kSlateOwnerIndexSub:
        return ReadValueChunk(iload, node.ownerIndex);
      case kSlatePathNameSub: {
        if (node.pathNames.size() >= kMaxSlatePathLength) return IO_ERROR;
        WStr name;
        const IOResult r = iload->ReadWStringChunk(name);
        if (r == IO_OK) node.pathNames.push_back(name);
        return r;
      }
      case kSlatePathNumberSub: {
        if (node.pathNumbers.size() >= kMaxSlatePathLength) return IO_ERROR;
        int number = 0;
        const IOResult r = ReadValueChunk(iload, number);
        if (r == IO_OK) node.pathNumbers.push_back(number);
        return r;
      }
      default:
        return IO_OK;
    }
  });
}

}  // namespace

IOResult VantorelHelper::Load(ILoad* iload) {
  IOResult res = iload->OpenChunk();
  if (res != IO_OK) return res;
  if (iload->CurChunkID() != kStampChunk) {
    iload->CloseChunk();
    return IO_ERROR;
  }
  ULONG read = 0;
  float stamp = 0.0f;
  res = iload->Read(&stamp, sizeof stamp, &read);
  iload->CloseChunk();
  if (res != IO_OK) return res;

  res = ReadChunkLevel(iload, [&](USHORT id) -> IOResult {
    int count = 0;
    IOResult r = IO_OK;
    switch (id) {
      case kRefNodeCountChunk:
        r = ReadBoundedCount(iload, count, kMaxTableCount);
        if (r == IO_OK) {
          refNodes_.SetCount(count);
          for (int i = 0; i < count; ++i) refNodes_[i] = nullptr;
        }
        return r;
      case kRefMaterialCountChunk:
        r = ReadBoundedCount(iload, count, kMaxTableCount);
        if (r == IO_OK) {
          refMaterials_.SetCount(count);
          for (int i = 0; i < count; ++i) refMaterials_[i] = nullptr;
        }
        return r;
      // The three counts are only hints: entries arrive with their own
      // chunks, so a count never creates or reserves anything here.
      case kDeletedCountChunk:
      case kRenamedCountChunk:
      case kRefLayerCountChunk:
        return ReadBoundedCount(iload, count, kMaxTableCount);
      case kDeletedNameChunk: {
        WStr name;
        r = iload->ReadWStringChunk(name);
        if (r == IO_OK) nodesToDelete_.Append(new WStr(name));
        return r;
      }
      case kRenamedLayerChunk: {
        auto* renamed = new RenamedLayer;
        r = ReadRenamedLayer(iload, *renamed);
        if (r == IO_OK)
          renamedLayers_.Append(renamed);
        else
          delete renamed;
        return r;
      }
      case kRefLayerNameChunk: {
        auto* layer = new RefLayer;
        r = iload->ReadWStringChunk(layer->name);
        if (r == IO_OK)
          refLayers_.Append(layer);
        else
          delete layer;
        return r;
      }
      case kFileTimeChunk: {
        std::uint32_t time[2] = {0, 0};
        r = iload->Read(time, sizeof time, &read);
        if (r == IO_OK) fileTime_ = (static_cast<std::uint64_t>(time[1]) << 32) | time[0];
        return r;
      }
      case kSlateNodeChunk: {
        SlateNodeOfItem node;
        r = ReadSlateNode(iload, node);
        if (r == IO_OK) slateNodes_.push_back(std::move(node));
        return r;
      }
      default:
        return IO_OK;
    }
  });
  if (res == IO_OK) return IO_OK;
  slateNodes_.clear();
  ClearStringTab(nodesToDelete_);
  for (RenamedLayer* renamed : renamedLayers_) delete renamed;
  renamedLayers_.ZeroCount();
  return res;
}
