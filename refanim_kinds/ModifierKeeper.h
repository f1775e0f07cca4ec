// How the modifier records keep the user's modifier with what belongs to
// its application while the referenced content is out of the scene.
//
// A Modified record wraps the modifier into a derived object of its own
// when the application carries local data (the wrapper holds a copy of the
// whole context); otherwise it keeps a copy of the context's transform and
// box, which it saves with itself. A wrapper made for a save lives until
// the host's file post-save notification, one made for a duplicate until
// the duplicate ends (ReleaseTempState), one made for an unload or reload
// until the next override.
//
// The keeper holds the context copy and the record's one host
// registration (the post-save handler): registered at most once, removed
// by the handler and by the record's destructor, so no registration can
// outlive its record.
#pragma once

#include "Modifier.h"
#include "SceneIO.h"

class RefAnim;

// The chunk a modifier record keeps its context copy in: transform
// (52 bytes) then box (24 bytes).
constexpr ULONG MOD_CONTEXT_COPY_BYTES = 76;

class ModifierKeeper {
 public:
  ModifierKeeper() = default;
  ModifierKeeper(const ModifierKeeper&) = delete;
  ModifierKeeper& operator=(const ModifierKeeper&) = delete;
  // Deletes the context copy. The owning record calls Disarm first.
  ~ModifierKeeper();

  // Keeping after the record's base collect (record's path and root):
  // nothing unless the record is Modified, or when a persisted reference
  // is being saved. With withLocalData the record wraps the modifier only
  // when its context has local data (else keeps a context copy); without,
  // it always wraps and keeps no copy. The wrapper goes into the record's
  // reference wrapperRef. Then, for a save, the post-save handler is armed;
  // for a duplicate, the record joins the post-duplicate list.
  void Keep(RefAnim& record, Animatable* root, int wrapperRef, bool withLocalData);
  // Drops the record's wrapper reference when there is one.
  static void DropWrapper(RefAnim& record, int wrapperRef);

  ModContext* GetContextCopy() const { return copy_; }
  // A copy of source's transform and box (none: the copy goes).
  void CopyContextFrom(const ModContext* source);

  // Writes the copy into chunk id; nothing without a copy.
  IOResult Save(ISave* isave, USHORT id) const;
  // Reads the chunk the loader opened into a new copy, replacing any copy
  // read before.
  IOResult Load(ILoad* iload);

  // The post-save registration with the record as parameter.
  void Arm(RefAnim* record);
  void Disarm(RefAnim* record);
  bool IsArmed() const { return armed_; }

 private:
  static void OnPostSave(void* param, struct NotifyInfo* info);
  ModContext* copy_ = nullptr;
  bool armed_ = false;
};
