// The helper's own data in a scene file: a flat list of chunks holding what
// the host does not save by itself (the file time, the sizes of the record
// tables that give the saved reference indices their meaning, the deleted
// node names, the layer renames and the layer names). The host restores the
// references by index after Load.
#include <cstring>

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

class FirstError {
 public:
  void Keep(IOResult r) {
    if (result_ == IO_OK && r != IO_OK) result_ = r;
  }
  IOResult Result() const { return result_; }

 private:
  IOResult result_ = IO_OK;
};

void WriteIntChunk(ISave* isave, USHORT id, int value, FirstError& err) {
  ULONG written = 0;
  isave->BeginChunk(id);
  err.Keep(isave->Write(&value, sizeof value, &written));
  isave->EndChunk();
}

void WriteStringChunk(ISave* isave, USHORT id, const WStr& text, FirstError& err) {
  isave->BeginChunk(id);
  err.Keep(isave->WriteWString(text.data()));
  isave->EndChunk();
}

IOResult ReadCount(ILoad* iload, int& count) {
  ULONG read = 0;
  IOResult res = iload->Read(&count, sizeof count, &read);
  if (res == IO_OK && (count < 0 || count > kMaxTableCount)) res = IO_ERROR;
  return res;
}

}  // namespace

IOResult VantorelHelper::Save(ISave* isave) {
  FirstError err;
  ULONG written = 0;
  float stamp = REFBASE_FILE_STAMP;
  isave->BeginChunk(kStampChunk);
  err.Keep(isave->Write(&stamp, sizeof stamp, &written));
  isave->EndChunk();
  std::uint32_t time[2] = {static_cast<std::uint32_t>(fileTime_ & 0xFFFFFFFFu),
                           static_cast<std::uint32_t>(fileTime_ >> 32)};
  isave->BeginChunk(kFileTimeChunk);
  err.Keep(isave->Write(time, sizeof time, &written));
  isave->EndChunk();
  WriteIntChunk(isave, kRefNodeCountChunk, refNodes_.Count(), err);
  WriteIntChunk(isave, kRefMaterialCountChunk, refMaterials_.Count(), err);
  WriteIntChunk(isave, kDeletedCountChunk, nodesToDelete_.Count(), err);
  for (WStr* name : nodesToDelete_) WriteStringChunk(isave, kDeletedNameChunk, name ? *name : WStr(), err);
  WriteIntChunk(isave, kRenamedCountChunk, renamedLayers_.Count(), err);
  for (RenamedLayer* renamed : renamedLayers_) {
    RenamedLayer empty;
    const RenamedLayer& r = renamed ? *renamed : empty;
    isave->BeginChunk(kRenamedLayerChunk);
    WriteStringChunk(isave, 0x0000, r.oldName, err);
    WriteStringChunk(isave, 0x0001, r.newName, err);
    WriteIntChunk(isave, 0x0001, r.full, err);
    isave->EndChunk();
  }
  WriteIntChunk(isave, kRefLayerCountChunk, refLayers_.Count(), err);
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

  while ((res = iload->OpenChunk()) == IO_OK) {
    int count = 0;
    switch (iload->CurChunkID()) {
      case kRefNodeCountChunk:
        res = ReadCount(iload, count);
        if (res == IO_OK) {
          refNodes_.SetCount(count);
          for (int i = 0; i < count; ++i) refNodes_[i] = nullptr;
        }
        break;
      case kRefMaterialCountChunk:
        res = ReadCount(iload, count);
        if (res == IO_OK) {
          refMaterials_.SetCount(count);
          for (int i = 0; i < count; ++i) refMaterials_[i] = nullptr;
        }
        break;
      // The three counts are only hints: entries arrive with their own
      // chunks, so a count never creates or reserves anything here.
      case kDeletedCountChunk:
      case kRenamedCountChunk:
      case kRefLayerCountChunk:
        res = ReadCount(iload, count);
        break;
      case kDeletedNameChunk: {
        WStr name;
        res = iload->ReadWStringChunk(name);
        if (res == IO_OK) nodesToDelete_.Append(new WStr(name));
        break;
      }
      case kRenamedLayerChunk: {
        auto* renamed = new RenamedLayer;
        res = ReadRenamedLayer(iload, *renamed);
        if (res == IO_OK)
          renamedLayers_.Append(renamed);
        else
          delete renamed;
        break;
      }
      case kRefLayerNameChunk: {
        auto* layer = new RefLayer;
        res = iload->ReadWStringChunk(layer->name);
        if (res == IO_OK)
          refLayers_.Append(layer);
        else
          delete layer;
        break;
      }
      case kFileTimeChunk: {
        std::uint32_t time[2] = {0, 0};
        res = iload->Read(time, sizeof time, &read);
        if (res == IO_OK) fileTime_ = (static_cast<std::uint64_t>(time[1]) << 32) | time[0];
        break;
      }
      default:
        break;
    }
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK && closed != IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  if (res == IO_END) return IO_OK;
  ClearStringTab(nodesToDelete_);
  for (RenamedLayer* renamed : renamedLayers_) delete renamed;
  renamedLayers_.ZeroCount();
  return res;
}
