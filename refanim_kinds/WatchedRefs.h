// What the records that watch an animatable's references share: the bound
// on a reference count read from a scene file, reading such a count, and
// the question whether a reference is used by anyone besides the animatable
// (and the watching record itself, whose weak reference says nothing about
// the target's own life).
#pragma once

#include "DependentIterator.h"
#include "ReferenceTarget.h"
#include "SceneIO.h"

// More watched references than this in a file is damage, not a scene.
constexpr int REFANIM_MAX_WATCHED_REFS = 1048576;

// Reads one 32-bit int filling the open chunk's next bytes; IO_ERROR when
// the chunk is short.
inline IOResult ReadWatchedInt(ILoad* iload, int& value) {
  ULONG read = 0;
  IOResult res = iload->Read(&value, sizeof value, &read);
  if (res == IO_OK && read != sizeof value) return IO_ERROR;
  return res;
}

// Whether a count read from a file may size a table.
inline bool IsWatchedCountInRange(int count) { return count >= 0 && count <= REFANIM_MAX_WATCHED_REFS; }

// Whether target has a dependent other than anim and watcher.
inline bool HasOtherDependent(ReferenceTarget* target, ReferenceMaker* anim, ReferenceMaker* watcher) {
  if (!target) return false;
  DependentIterator it(target);
  for (ReferenceMaker* maker = it.Next(); maker; maker = it.Next())
    if (maker != anim && maker != watcher) return true;
  return false;
}
