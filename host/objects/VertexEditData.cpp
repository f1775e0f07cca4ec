/*
 * Writes and reads the per-vertex value map as one chunk of fixed-size index/value records, and
 * registers a factory so scene loading can rebuild this local data by its kind number.
 */
#include "VertexEditData.h"

#include "LocalDataKinds.h"

namespace {

constexpr USHORT kValuesChunk = 0x0100;

struct Entry {
  int index;
  Point3 value;
};
// Save and Load move these raw 16-byte records directly, so the file format depends on this
// layout.
static_assert(sizeof(Entry) == 16);

}  // namespace

IOResult VertexEditData::Save(ISave* isave) {
  isave->BeginChunk(kValuesChunk);
  IOResult res = IO_OK;
  for (const auto& [index, value] : values) {
    Entry e{index, value};
    ULONG n = 0;
    // After the first failed write the remaining entries are skipped, but EndChunk still runs so
    // the chunk is closed.
    if (res == IO_OK) res = isave->Write(&e, sizeof e, &n);
  }
  isave->EndChunk();
  return res;
}

IOResult VertexEditData::Load(ILoad* iload) {
  values.clear();
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kValuesChunk) {
      ULONG len = iload->CurChunkLength();
      if (len % sizeof(Entry) != 0) r = IO_ERROR;
      for (ULONG k = 0; r == IO_OK && k < len / sizeof(Entry); ++k) {
        Entry e{};
        ULONG n = 0;
        r = iload->Read(&e, sizeof e, &n);
        // A repeated index overwrites the earlier value, so the last record wins.
        if (r == IO_OK) values[e.index] = e.value;
      }
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  // Running out of chunks (IO_END) is the normal end; any other status is passed back.
  return res == IO_END ? IO_OK : res;
}

namespace host {

void RegisterVertexEditDataKind() {
  RegisterLocalDataKind(VERTEX_EDIT_DATA_KIND, []() -> LocalModData* { return new VertexEditData; });
}

}  // namespace host
