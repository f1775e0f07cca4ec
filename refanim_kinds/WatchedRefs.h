// What the records that watch an animatable's references share: the bound
// on a reference count read from a scene file, reading such a count, and
// the question whether a reference is used by anyone besides the animatable
// (and the watching record itself, whose weak reference says nothing about
// the target's own life).
#pragma once

#include "DependentIterator.h"
#include "ReferenceTarget.h"
#include "SceneIO.h"
#include "Tab.h"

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

// Reference i of a watching record: the animatable at 0 (and below), the
// watched reference i - 1 from 1 on, nothing beyond the table.
inline RefTargetHandle WatchedReference(ReferenceTarget* anim, const Tab<ReferenceTarget*>& watched, int i) {
  if (i < 1) return anim;
  if (i <= watched.Count()) return watched[i - 1];
  return nullptr;
}

// Stores a watched reference i (from 1 on; beyond the table nothing is
// stored). Answers false for reference 0 and below, which the base record
// keeps.
inline bool StoreWatchedReference(Tab<ReferenceTarget*>& watched, int i, RefTargetHandle rtarg) {
  if (i < 1) return false;
  if (i <= watched.Count()) watched[i - 1] = rtarg;
  return true;
}

// Whether target has a dependent other than anim and watcher.
inline bool HasOtherDependent(ReferenceTarget* target, ReferenceMaker* anim, ReferenceMaker* watcher) {
  if (!target) return false;
  DependentIterator it(target);
  for (ReferenceMaker* maker = it.Next(); maker; maker = it.Next())
    if (maker != anim && maker != watcher) return true;
  return false;
}
