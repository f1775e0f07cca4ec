/*
 * Records a Morpher modifier channel by channel (whether a target is set, the progressive target
 * count, active state, name, tension, weights and the bits of what the user changed) and tells two
 * changes apart. A target added or a count changed marks the record Modified, and the whole
 * modifier is then kept and put back through the modifier family's path. A change of values only
 * marks it Toggled, and on reload the changed values are written onto the file's Morpher. Binding
 * the modifier captures the channels, structure messages check the targets, Collect checks and
 * compares, and Save writes only the channels that carry change bits.
 */
#include "refanim_kinds/RefAnimMorpher.h"

#include <cmath>

#include "MaxMorphModifier.h"
#include "RefMessages.h"
#include "core/OperationState.h"
#include "refanim_kinds/KindChunks.h"

namespace {

constexpr Class_ID kMorpherClassID(0x17BB6854, 0xA5CBA2A3);
constexpr USHORT kNameIndexSubChunk = 0;
constexpr USHORT kNameTextSubChunk = 1;

// NaN counts as different even from NaN, so a NaN value is always taken as a change and written
// again.
bool Differs(float a, float b) { return std::isnan(a) || std::isnan(b) || a != b; }

// The index is the first four bytes of every channel chunk and of the name's index subchunk.
IOResult ReadIndex(ILoad* iload, int& index) {
  ULONG read = 0;
  return iload->Read(&index, sizeof index, &read);
}

bool InRange(int index) { return index >= 0 && index < REFANIM_MORPHER_CHANNELS; }

// The chunk holds the int index followed by size bytes; with size 0 only the index is written. The
// chunk is closed even when a write fails.
IOResult WriteIndexed(ISave* isave, USHORT id, int index, const void* data, ULONG size) {
  ULONG written = 0;
  isave->BeginChunk(id);
  IOResult res = isave->Write(&index, sizeof index, &written);
  if (res == IO_OK && size > 0) res = isave->Write(data, size, &written);
  isave->EndChunk();
  return res;
}

}  // namespace

void RefAnimMorpher::SetReference(int i, RefTargetHandle rtarg) {
  RefAnimMod::SetReference(i, rtarg);
  // An undo or redo gives the record back the Morpher whose channels it
  // holds; a target may not be back in its channel yet (both deleted at
  // once), and read then its return would look like the user's new target.
  if (i == 0 && rtarg && !TestFlag(REFANIM_MODIFIED) && !IsUndoOrRedoing()) CaptureChannels();
}

// Overwrites every recorded value but leaves the change bits. The target count keeps only its low
// byte, so 300 targets are recorded as 44, and the weights are resized to that count.
void RefAnimMorpher::CaptureChannels() {
  MaxMorphModifier morph(dynamic_cast<Modifier*>(GetAnim()));
  if (!morph.IsValid()) return;
  for (int i = 0; i < REFANIM_MORPHER_CHANNELS; ++i) {
    MaxMorphChannel channel = morph.GetMorphChannel(i);
    MorphChannelRecord& c = channels_[static_cast<size_t>(i)];
    c.hasTarget = channel.GetMorphTarget() ? 1 : 0;
    c.targetCount = static_cast<std::uint8_t>(channel.NumProgressiveMorphTargets() & 0xFF);
    c.active = channel.IsActive() ? 1 : 0;
    c.name = channel.GetName(true);
    c.tension = channel.GetProgressiveMorphTension();
    c.weights.resize(c.targetCount);
    for (int j = 0; j < c.targetCount; ++j) c.weights[static_cast<size_t>(j)] = channel.GetProgressiveMorphWeight(j);
  }
}

// Follows the targets only, with no flag set; used while undoing or redoing.
void RefAnimMorpher::ReadHasTargets() {
  MaxMorphModifier morph(dynamic_cast<Modifier*>(GetAnim()));
  if (!morph.IsValid()) return;
  for (int i = 0; i < REFANIM_MORPHER_CHANNELS; ++i)
    channels_[static_cast<size_t>(i)].hasTarget = morph.GetMorphChannel(i).GetMorphTarget() ? 1 : 0;
}

// Stops at the first channel that marks Modified. A count that differs (low bytes compared) or a
// target set where none was recorded marks it. A target that is gone only clears hasTarget, so if
// channel 3 loses its target and the user later sets one again, that later pick marks Modified.
void RefAnimMorpher::CheckTargets() {
  MaxMorphModifier morph(dynamic_cast<Modifier*>(GetAnim()));
  if (!morph.IsValid()) return;
  for (int i = 0; i < REFANIM_MORPHER_CHANNELS; ++i) {
    MaxMorphChannel channel = morph.GetMorphChannel(i);
    MorphChannelRecord& c = channels_[static_cast<size_t>(i)];
    bool mark = static_cast<std::uint8_t>(channel.NumProgressiveMorphTargets() & 0xFF) != c.targetCount;
    if (!mark && c.hasTarget && !channel.GetMorphTarget()) {
      c.hasTarget = 0;
      continue;
    }
    if (!mark && !c.hasTarget && channel.GetMorphTarget()) mark = true;
    if (mark) {
      SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
      return;
    }
  }
}

// Takes each current value into the record and ORs in its bit; bits add up and are never cleared
// here. Weights are compared only up to the smaller of the recorded size and the current count, so
// a channel with no progressive targets compares none.
void RefAnimMorpher::CompareChannels() {
  MaxMorphModifier morph(dynamic_cast<Modifier*>(GetAnim()));
  if (!morph.IsValid()) return;
  bool any = false;
  for (int i = 0; i < REFANIM_MORPHER_CHANNELS; ++i) {
    MaxMorphChannel channel = morph.GetMorphChannel(i);
    MorphChannelRecord& c = channels_[static_cast<size_t>(i)];
    const std::uint8_t active = channel.IsActive() ? 1 : 0;
    if (active != c.active) {
      c.active = active;
      c.changed |= MORPH_CHANGED_ACTIVE;
      any = true;
    }
    WStr name = channel.GetName(true);
    if (!(name == c.name)) {
      c.name = name;
      c.changed |= MORPH_CHANGED_NAME;
      any = true;
    }
    const float tension = channel.GetProgressiveMorphTension();
    if (Differs(tension, c.tension)) {
      c.tension = tension;
      c.changed |= MORPH_CHANGED_TENSION;
      any = true;
    }
    const int count = channel.NumProgressiveMorphTargets();
    if (count >= 1) {
      for (int j = 0; j < static_cast<int>(c.weights.size()) && j < count; ++j) {
        const float w = channel.GetProgressiveMorphWeight(j);
        if (Differs(w, c.weights[static_cast<size_t>(j)])) {
          c.weights[static_cast<size_t>(j)] = w;
          c.changed |= MORPH_CHANGED_WEIGHTS;
          any = true;
        }
      }
    }
  }
  if (any) SetFlag(REFANIM_TOGGLED, TRUE, TRUE);
}

// The target check runs first because it can switch the record to Modified. Without that, the
// plain base collect runs and the values are compared; once Modified, the modifier family's
// keeping collect runs instead.
void RefAnimMorpher::Collect(Animatable* root) {
  if (!TestFlag(REFANIM_MODIFIED)) CheckTargets();
  if (!TestFlag(REFANIM_MODIFIED)) {
    RefAnim::Collect(root);
    CompareChannels();
    return;
  }
  RefAnimMod::Collect(root);
}

RefResult RefAnimMorpher::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                           BOOL) {
  // Only structure changes of the recorded Morpher are looked at.
  if (message != REFMSG_SUBANIM_STRUCTURE_CHANGED || !hTarget || hTarget != GetAnim()) return REF_STOP;
  if (GetOperationPhase() != VT_PHASE_NONE || TestFlag(REFANIM_MODIFIED)) return REF_STOP;
  // An undo or redo brings targets back that the user did not pick, so only hasTarget is refreshed
  // and nothing is marked.
  if (IsUndoOrRedoing())
    ReadHasTargets();
  else
    CheckTargets();
  return REF_STOP;
}

void RefAnimMorpher::Override(Animatable* root) {
  // A kept or replaced modifier goes back whole through the modifier family's override.
  if (TestFlag(REFANIM_MODIFIED) || TestFlag(REFANIM_REPLACED)) {
    RefAnimMod::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  GetAnimByPath(root, &found, &owner, &subNum, &paramIndex, &numbers);
  // With no animatable at the path, or one that is not a Morpher, the record is left bound to what
  // it had, and FinishOverride does not run.
  if (!found || found->ClassID() != kMorpherClassID) return;
  // Only channels with change bits are written. Active state and tension are set only when they
  // differ, the name is always set when its bit is on, and each recorded weight is set where it
  // differs.
  if (TestFlag(REFANIM_TOGGLED)) {
    MaxMorphModifier morph(dynamic_cast<Modifier*>(found));
    for (int i = 0; morph.IsValid() && i < REFANIM_MORPHER_CHANNELS; ++i) {
      const MorphChannelRecord& c = channels_[static_cast<size_t>(i)];
      if (!c.changed) continue;
      MaxMorphChannel channel = morph.GetMorphChannel(i);
      if ((c.changed & MORPH_CHANGED_ACTIVE) && (channel.IsActive() ? 1 : 0) != c.active)
        channel.SetActive(c.active != 0);
      if (c.changed & MORPH_CHANGED_NAME) channel.SetName(c.name, true);
      if ((c.changed & MORPH_CHANGED_TENSION) && Differs(channel.GetProgressiveMorphTension(), c.tension))
        channel.SetProgressiveMorphTension(c.tension);
      if (c.changed & MORPH_CHANGED_WEIGHTS)
        for (int j = 0; j < static_cast<int>(c.weights.size()); ++j)
          if (Differs(channel.GetProgressiveMorphWeight(j), c.weights[static_cast<size_t>(j)]))
            channel.SetProgressiveMorphWeight(j, c.weights[static_cast<size_t>(j)]);
    }
  }
  // The record then watches the reloaded Morpher and finishes with the path numbers found above.
  SetAnim(dynamic_cast<ReferenceTarget*>(found));
  FinishOverride(numbers);
}

BOOL RefAnimMorpher::IsRealDependency(ReferenceTarget*) {
  // The argument is not looked at: any of Modified, Replaced or LocDep makes every target a real
  // dependency.
  return TestFlag(REFANIM_MODIFIED | REFANIM_REPLACED | REFANIM_LOCDEP);
}

RefTargetHandle RefAnimMorpher::Clone(RemapDir& remap) {
  auto* copy = new RefAnimMorpher;
  BaseClone(this, copy, remap);
  // The clone's reference 0 may have read the channels again: the recorded
  // values and change bits are the user's overrides and go over whole.
  copy->channels_ = channels_;
  return copy;
}

// ---- scene files ----

IOResult RefAnimMorpher::Save(ISave* isave) {
  // The base data is wrapped in its own chunk so that Load can tell it from the channel chunks.
  isave->BeginChunk(REFANIM_CHUNK_BASE);
  IOResult res = RefAnim::Save(isave);
  isave->EndChunk();
  for (int i = 0; i < REFANIM_MORPHER_CHANNELS && res == IO_OK; ++i) {
    const MorphChannelRecord& c = channels_[static_cast<size_t>(i)];
    // A channel without change bits writes nothing, and on load its record keeps whatever values
    // it already has.
    if (!c.changed) continue;
    res = WriteIndexed(isave, REFANIM_MORPHER_CHUNK_BITS, i, &c.changed, 1);
    if (res == IO_OK && (c.changed & MORPH_CHANGED_ACTIVE))
      res = WriteIndexed(isave, REFANIM_MORPHER_CHUNK_ACTIVE, i, &c.active, 1);
    if (res == IO_OK && (c.changed & MORPH_CHANGED_NAME)) {
      // The name chunk nests two subchunks, first the index and then the text.
      isave->BeginChunk(REFANIM_MORPHER_CHUNK_NAME);
      res = WriteIndexed(isave, kNameIndexSubChunk, i, nullptr, 0);
      isave->BeginChunk(kNameTextSubChunk);
      if (res == IO_OK) res = isave->WriteWString(c.name.data());
      isave->EndChunk();
      isave->EndChunk();
    }
    if (res == IO_OK && (c.changed & MORPH_CHANGED_TENSION))
      res = WriteIndexed(isave, REFANIM_MORPHER_CHUNK_TENSION, i, &c.tension, sizeof c.tension);
    if (res == IO_OK && (c.changed & MORPH_CHANGED_WEIGHTS)) {
      // Weights are written here rather than through WriteIndexed because their count goes between
      // the index and the floats.
      ULONG written = 0;
      int n = static_cast<int>(c.weights.size());
      isave->BeginChunk(REFANIM_MORPHER_CHUNK_WEIGHTS);
      res = isave->Write(&i, sizeof i, &written);
      if (res == IO_OK) res = isave->Write(&n, sizeof n, &written);
      if (res == IO_OK && n > 0)
        res = isave->Write(c.weights.data(), static_cast<ULONG>(c.weights.size() * sizeof(float)), &written);
      isave->EndChunk();
    }
  }
  return res;
}

IOResult RefAnimMorpher::LoadChannelChunk(ILoad* iload) {
  const USHORT id = iload->CurChunkID();
  int index = -1;
  ULONG read = 0;
  if (id == REFANIM_MORPHER_CHUNK_NAME) {
    IOResult res = IO_OK;
    WStr name;
    bool gotIndex = false;
    bool gotName = false;
    IOResult sub;
    // Subchunks are read until none is left; subchunks of other ids are skipped. The name is taken
    // only when both the index and the text were read and the index is in range.
    while (res == IO_OK && (sub = iload->OpenChunk()) == IO_OK) {
      if (iload->CurChunkID() == kNameIndexSubChunk) {
        res = ReadIndex(iload, index);
        gotIndex = res == IO_OK;
      } else if (iload->CurChunkID() == kNameTextSubChunk) {
        res = iload->ReadWStringChunk(name);
        gotName = res == IO_OK;
      }
      IOResult closed = iload->CloseChunk();
      if (res == IO_OK) res = closed;
    }
    if (res != IO_OK) return res;
    if (gotIndex && gotName && InRange(index)) channels_[static_cast<size_t>(index)].name = name;
    return IO_OK;
  }
  IOResult res = ReadIndex(iload, index);
  if (res != IO_OK) return res;
  // A channel the record does not have: the chunk is passed over whole.
  if (!InRange(index)) return IO_OK;
  MorphChannelRecord& c = channels_[static_cast<size_t>(index)];
  switch (id) {
    case REFANIM_MORPHER_CHUNK_BITS:
      return iload->Read(&c.changed, 1, &read);
    case REFANIM_MORPHER_CHUNK_ACTIVE:
      return iload->Read(&c.active, 1, &read);
    case REFANIM_MORPHER_CHUNK_TENSION:
      return iload->Read(&c.tension, sizeof c.tension, &read);
    case REFANIM_MORPHER_CHUNK_WEIGHTS: {
      int n = 0;
      res = iload->Read(&n, sizeof n, &read);
      if (res != IO_OK) return res;
      // The bytes left after the index and the count bound n: a chunk length of 20 leaves 12, so n
      // may be at most 3; a larger or negative n is a load error.
      const ULONG left = iload->CurChunkLength() - 2 * sizeof(int);
      if (n < 0 || static_cast<ULONG>(n) > left / sizeof(float)) return IO_ERROR;
      std::vector<float> weights(static_cast<size_t>(n));
      if (n > 0) res = iload->Read(weights.data(), static_cast<ULONG>(n * sizeof(float)), &read);
      // The recorded weights are replaced only after the whole read succeeded.
      if (res == IO_OK) c.weights = std::move(weights);
      return res;
    }
    default:
      return IO_OK;
  }
}

IOResult RefAnimMorpher::Load(ILoad* iload) {
  // Each chunk id goes to the base load or to the channel reader; ids of neither kind are passed
  // over as success.
  return ReadKindChunks(iload, [this](ILoad* in, USHORT id) -> IOResult {
    switch (id) {
      case REFANIM_CHUNK_BASE:
        return RefAnim::Load(in);
      case REFANIM_MORPHER_CHUNK_BITS:
      case REFANIM_MORPHER_CHUNK_ACTIVE:
      case REFANIM_MORPHER_CHUNK_NAME:
      case REFANIM_MORPHER_CHUNK_TENSION:
      case REFANIM_MORPHER_CHUNK_WEIGHTS:
        return LoadChannelChunk(in);
      default:
        return IO_OK;
    }
  });
}

void* CreateRefAnimMorpherObject(BOOL) { return static_cast<Animatable*>(new RefAnimMorpher); }
