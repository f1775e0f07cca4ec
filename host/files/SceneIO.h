// Scene-file streams of the host: an object writes its own data through
// ISave and reads it back through ILoad as a tree of chunks. A chunk has a
// 16-bit id and holds either raw bytes or further chunks, never both. All
// numbers the host writes are little-endian; a plug-in writes its values as
// raw bytes of the machine (little-endian on every platform the host runs on).
//
// Reading never runs past the chunk that is open: a Read that asks for more
// bytes than the chunk has left reads nothing and answers IO_ERROR, and a
// chunk whose stated length does not fit in what is left of its parent is
// an error, never a partial success.
#pragma once

#include "HostTypes.h"
#include "WStr.h"

class ILoad;

// Results of ISave/ILoad calls and of Save/Load.
constexpr IOResult IO_OK = 0;
constexpr IOResult IO_END = 1;    // no more chunks at this level
constexpr IOResult IO_ERROR = 2;  // bad data or a read past the chunk

// Kinds of chunk, as CurChunkType answers them.
enum ChunkType { UNKNOWN_CHUNK = 0, DATA_CHUNK = 1, CONTAINER_CHUNK = 2 };

// Runs after every object of a file is created, loaded and has its
// references restored (see ILoad::RegisterPostLoadCallback).
class PostLoadCallback {
 public:
  virtual ~PostLoadCallback() = default;
  virtual void proc(ILoad* iload) = 0;
  // 0 runs first, 10 last; callbacks of equal priority run in the order
  // they were registered.
  virtual int Priority() { return 5; }
};

class HOST_API ISave {
 public:
  virtual ~ISave();

  // Opens a chunk inside the current one (or at the top of the object's
  // data). Chunks nest; each BeginChunk is closed by one EndChunk.
  virtual void BeginChunk(USHORT id) = 0;
  virtual void EndChunk() = 0;
  // Number of chunks open (0 at the top of the object's data).
  virtual int CurChunkDepth() = 0;

  // Appends nbytes from buf to the chunk that is open. Answers IO_OK and
  // sets *nwrit (when given) to nbytes; IO_ERROR when no chunk is open or
  // the chunk already holds sub-chunks.
  virtual IOResult Write(const void* buf, ULONG nbytes, ULONG* nwrit) = 0;
  // A wide string: UTF-16 little-endian code units and a terminating zero.
  virtual IOResult WriteWString(const MCHAR* str) = 0;
  virtual IOResult WriteWString(const char* utf8) = 0;
  // A narrow string: its bytes and a terminating zero.
  virtual IOResult WriteCString(const char* str) = 0;
  virtual IOResult WriteCString(const MCHAR* str) = 0;

  // The index under which target is written in this file; puts target (and
  // what it really depends on) into the file when it is not there yet.
  // -1 for null. ILoad::RecordBackpatch turns the index back into a pointer.
  virtual int GetRefID(void* target) = 0;

  // Full path of the file being written.
  virtual const MCHAR* FileName() = 0;
};

class HOST_API ILoad {
 public:
  virtual ~ILoad();

  // Opens the next chunk of the current level: IO_OK, IO_END when the level
  // has no more chunks, IO_ERROR when the next chunk is damaged (its length
  // runs past its parent) or the current chunk holds raw bytes.
  virtual IOResult OpenChunk() = 0;
  // The id of the chunk last opened and still open.
  virtual USHORT CurChunkID() = 0;
  virtual ChunkType CurChunkType() = 0;
  // Bytes of data (for a data chunk) or of sub-chunks of the open chunk.
  virtual ULONG CurChunkLength() = 0;
  virtual int CurChunkDepth() = 0;
  // Closes the open chunk, skipping whatever of it was not read (so an
  // unknown chunk is passed over by closing it).
  virtual IOResult CloseChunk() = 0;
  // The id of the next chunk of this level without opening it; 0 when
  // there is none.
  virtual USHORT PeekNextChunkID() = 0;

  // Reads nbytes of the open data chunk into buf. A read that asks for
  // more than the chunk has left reads nothing, sets *nread to 0 and
  // answers IO_ERROR.
  virtual IOResult Read(void* buf, ULONG nbytes, ULONG* nread) = 0;
  // Reads the rest of the open chunk as a string written by WriteWString /
  // WriteCString. The MCHAR*/char* forms answer a buffer that the loader
  // owns and keeps until the next string read or the end of the load.
  virtual IOResult ReadWStringChunk(MCHAR*& buf) = 0;
  virtual IOResult ReadWStringChunk(WStr& str) = 0;
  virtual IOResult ReadCStringChunk(char*& buf) = 0;

  // After every object of the file exists: *patchThis = the object written
  // under refID (ISave::GetRefID), as its ReferenceTarget* turned into a
  // void*; the file may name any object, so the loader converts it back
  // through ReferenceTarget* and checks its kind. Patches are applied after
  // all objects are loaded and before their reference slots are restored.
  virtual IOResult RecordBackpatch(int refID, void** patchThis) = 0;
  // Runs cb once the whole file is loaded and every reference restored,
  // before the host announces the end of the open or merge. The host does
  // not take ownership.
  virtual void RegisterPostLoadCallback(PostLoadCallback* cb) = 0;

  // Full path of the file being read.
  virtual const MCHAR* GetFileName() = 0;
  // TRUE while the file is being merged into the open scene (FALSE for an open).
  virtual BOOL IsMerging() = 0;
};
