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
      default:
        return IO_OK;
    }
  });
  if (res == IO_OK) return IO_OK;
  ClearStringTab(nodesToDelete_);
  for (RenamedLayer* renamed : renamedLayers_) delete renamed;
  renamedLayers_.ZeroCount();
  return res;
}
