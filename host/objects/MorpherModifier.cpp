/*
 * Implements the Morpher modifier: a fixed set of channels, each with a parameter block holding
 * its animated value (references 0 up to MORPHER_NUM_CHANNELS), an optional target node
 * (references from MORPHER_TARGET_REF_BASE), and plain state in channels_ (active switch, name,
 * tension, extra progressive targets and weights). Each setter copies a channel's state, changes
 * the copy and hands it to Edit, which records the undo step and notifies dependents. Save writes
 * only channels that differ from a new one, as nested index, name and values chunks, and Load
 * reads them back with size checks. MaxMorphChannel forwards to these methods and answers empty
 * values when it wraps no Morpher.
 */
#include "MorpherModifier.h"

#include <cstring>

#include "Control.h"
#include "CreateInstance.h"
#include "FunctionRestore.h"
#include "MaxMorphModifier.h"
#include "ParamBlock.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// These ids differ from the modifier's own chunk ids 0x4100 and 0x4101, which LoadModifierChunk
// takes before any channel chunk is looked at.
constexpr USHORT kChannelChunk = 0x0100;
constexpr USHORT kChannelIndexChunk = 0x0101;
constexpr USHORT kChannelNameChunk = 0x0102;
constexpr USHORT kChannelValuesChunk = 0x0103;
// A channel of a file never has more progressive targets than this.
constexpr int kMaxExtraTargets = 1000;

// Written and read as raw bytes, so this layout is the file format: reordering the fields or
// changing their types changes what existing files mean.
struct ChannelValues {
  int active;
  float tension;
  int extraTargets;
  int numWeights;
};

// The version of the channel blocks' layout.
constexpr DWORD kChannelBlockVersion = 1;
// One float parameter per channel block, read and set through MORPHER_CHANNEL_VALUE_PARAM.
const ParamBlockDescID kChannelBlockDesc[] = {{TYPE_FLOAT, nullptr, TRUE, 0}};

bool ValidChannel(int i) { return i >= 0 && i < MORPHER_NUM_CHANNELS; }

}  // namespace

MorpherModifier::MorpherModifier(bool loading) {
  // With loading true the block slots stay null; Clone passes true and fills them itself through
  // ReplaceReference.
  if (loading) return;
  for (int i = 0; i < MORPHER_NUM_CHANNELS; ++i) {
    // Each channel gets its own block and its own new float controller, so channels animate
    // independently.
    IParamBlock* block = CreateParameterBlock(kChannelBlockDesc, 1, kChannelBlockVersion);
    block->SetController(MORPHER_CHANNEL_VALUE_PARAM,
                         static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID)));
    ReplaceReference(i, block);
  }
}

MorpherModifier::~MorpherModifier() { DeleteAllRefsFromMe(); }

RefTargetHandle MorpherModifier::GetReference(int i) {
  if (ValidChannel(i)) return blocks_[static_cast<size_t>(i)];
  // Indices past the blocks map to targets: reference MORPHER_TARGET_REF_BASE + c is channel c's
  // target node; any other index answers null.
  const int c = i - MORPHER_TARGET_REF_BASE;
  return ValidChannel(c) ? targets_[static_cast<size_t>(c)] : nullptr;
}

void MorpherModifier::SetReference(int i, RefTargetHandle rtarg) {
  if (ValidChannel(i)) {
    // Only an older-form block fits a channel's slot.
    auto* block = dynamic_cast<IParamBlock*>(rtarg);
    // A target of the wrong type is ignored and the slot keeps its old value; null clears the
    // slot.
    if (!rtarg || block) blocks_[static_cast<size_t>(i)] = block;
    return;
  }
  const int c = i - MORPHER_TARGET_REF_BASE;
  auto* node = dynamic_cast<INode*>(rtarg);
  if (ValidChannel(c) && (!rtarg || node)) targets_[static_cast<size_t>(c)] = node;
}

Animatable* MorpherModifier::SubAnim(int i) { return ChannelBlock(i); }

WStr MorpherModifier::SubAnimName(int i, bool) {
  if (!ValidChannel(i)) return WStr();
  WStr name;
  name.printf(L"Channel %d", i + 1);
  return name;
}

IParamBlock* MorpherModifier::ChannelBlock(int i) const {
  return ValidChannel(i) ? blocks_[static_cast<size_t>(i)] : nullptr;
}

float MorpherModifier::GetValue(int i, TimeValue t) const {
  IParamBlock* block = ChannelBlock(i);
  return block ? block->GetFloat(MORPHER_CHANNEL_VALUE_PARAM, t) : 0.0f;
}

BOOL MorpherModifier::SetValue(int i, float value, TimeValue t) {
  IParamBlock* block = ChannelBlock(i);
  return block ? block->SetValue(MORPHER_CHANNEL_VALUE_PARAM, t, value) : FALSE;
}

const MorphChannelState* MorpherModifier::Channel(int i) const {
  return ValidChannel(i) ? &channels_[static_cast<size_t>(i)] : nullptr;
}

INode* MorpherModifier::Target(int i) const { return ValidChannel(i) ? targets_[static_cast<size_t>(i)] : nullptr; }

int MorpherModifier::NumProgressive(int i) const {
  const MorphChannelState* c = Channel(i);
  // The main target counts as one progressive target when set: a channel with a target and two
  // extra targets answers 3, one with neither answers 0.
  return c ? (Target(i) ? 1 : 0) + c->extraTargets : 0;
}

void MorpherModifier::Resize(MorphChannelState& c, int i) const {
  // New weights start at 100 and shrinking drops weights from the end: a channel with a target,
  // one extra target and weights {100, 50} keeps {100} when its target is cleared.
  c.weights.resize(static_cast<size_t>((Target(i) ? 1 : 0) + c.extraTargets), 100.0f);
}

BOOL MorpherModifier::Edit(int i, const MorphChannelState& next, RefMessage msg) {
  // The whole channel state is captured before and after, so undo and redo swap states wholesale;
  // i must already be valid, which every caller checks.
  MorphChannelState before = channels_[static_cast<size_t>(i)];
  auto apply = [this, i, msg](const MorphChannelState& state) {
    channels_[static_cast<size_t>(i)] = state;
    NotifyDependents(FOREVER, PART_ALL, msg);
  };
  host::PutRestore(
      this, [apply, before] { apply(before); }, [apply, next] { apply(next); });
  apply(next);
  return TRUE;
}

BOOL MorpherModifier::SetTarget(int i, INode* node) {
  if (!ValidChannel(i)) return FALSE;
  // The reference changes before Resize runs, so the weight count follows the new target.
  ReplaceReference(MORPHER_TARGET_REF_BASE + i, node);
  MorphChannelState next = channels_[static_cast<size_t>(i)];
  Resize(next, i);
  return Edit(i, next, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

BOOL MorpherModifier::AddProgressiveTarget(int i) {
  if (!ValidChannel(i)) return FALSE;
  MorphChannelState next = channels_[static_cast<size_t>(i)];
  ++next.extraTargets;
  Resize(next, i);
  return Edit(i, next, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

BOOL MorpherModifier::SetActive(int i, bool on) {
  if (!ValidChannel(i)) return FALSE;
  MorphChannelState next = channels_[static_cast<size_t>(i)];
  next.active = on;
  return Edit(i, next, REFMSG_CHANGE);
}

BOOL MorpherModifier::SetChannelName(int i, const WStr& name) {
  if (!ValidChannel(i)) return FALSE;
  MorphChannelState next = channels_[static_cast<size_t>(i)];
  next.name = name;
  return Edit(i, next, REFMSG_CHANGE);
}

BOOL MorpherModifier::SetTension(int i, float tension) {
  if (!ValidChannel(i)) return FALSE;
  MorphChannelState next = channels_[static_cast<size_t>(i)];
  next.tension = tension;
  return Edit(i, next, REFMSG_CHANGE);
}

BOOL MorpherModifier::SetWeight(int i, int j, float weight) {
  // j must index an existing weight; weights are added only through SetTarget,
  // AddProgressiveTarget or Load.
  if (!ValidChannel(i) || j < 0 || j >= static_cast<int>(channels_[static_cast<size_t>(i)].weights.size()))
    return FALSE;
  MorphChannelState next = channels_[static_cast<size_t>(i)];
  next.weights[static_cast<size_t>(j)] = weight;
  return Edit(i, next, REFMSG_CHANGE);
}

RefTargetHandle MorpherModifier::Clone(RemapDir& remap) {
  // Built with loading true, so no fresh blocks or controllers are made only to be replaced.
  auto* m = new MorpherModifier(true);
  remap.AddEntry(this, m);
  CopyModifierState(m);
  m->channels_ = channels_;
  for (int i = 0; i < MORPHER_NUM_CHANNELS; ++i)
    if (IParamBlock* block = blocks_[static_cast<size_t>(i)]) m->ReplaceReference(i, remap.CloneRef(block));
  // Targets are shared, unless they are copied along.
  for (int i = 0; i < MORPHER_NUM_CHANNELS; ++i)
    if (INode* t = targets_[static_cast<size_t>(i)]) host::ReferenceFollowingCopy(m, MORPHER_TARGET_REF_BASE + i, t, remap);
  BaseClone(this, m, remap);
  return m;
}

// One chunk per channel that differs from a new channel: its index, its
// name, then its values and weights.
IOResult MorpherModifier::Save(ISave* isave) {
  IOResult res = Modifier::Save(isave);
  // A default-constructed state is the measure of an unchanged channel; extra targets and weights
  // are compared against zero and empty.
  const MorphChannelState fresh;
  for (int i = 0; i < MORPHER_NUM_CHANNELS && res == IO_OK; ++i) {
    const MorphChannelState& c = channels_[static_cast<size_t>(i)];
    if (c.active == fresh.active && c.name == fresh.name && c.tension == fresh.tension && c.extraTargets == 0 &&
        c.weights.empty())
      continue;
    ULONG n = 0;
    isave->BeginChunk(kChannelChunk);
    isave->BeginChunk(kChannelIndexChunk);
    // Chunks are still opened and closed after a failed write so the nesting stays balanced; once
    // res fails, later writes are skipped.
    res = isave->Write(&i, sizeof i, &n);
    isave->EndChunk();
    isave->BeginChunk(kChannelNameChunk);
    if (res == IO_OK) res = isave->WriteWString(c.name.data());
    isave->EndChunk();
    // numWeights lets Load check the values chunk's length: with 4-byte int and float, three
    // weights make 16 + 3 * 4 = 28 bytes.
    ChannelValues v{c.active ? 1 : 0, c.tension, c.extraTargets, static_cast<int>(c.weights.size())};
    isave->BeginChunk(kChannelValuesChunk);
    if (res == IO_OK) res = isave->Write(&v, sizeof v, &n);
    if (res == IO_OK && !c.weights.empty())
      res = isave->Write(c.weights.data(), static_cast<ULONG>(c.weights.size() * sizeof(float)), &n);
    isave->EndChunk();
    isave->EndChunk();
  }
  return res;
}

IOResult MorpherModifier::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    // The modifier's own chunks are handled first; chunks that are neither those nor a channel
    // chunk are skipped.
    if (!LoadModifierChunk(iload, r) && iload->CurChunkID() == kChannelChunk) {
      int index = -1;
      MorphChannelState c;
      IOResult sub = IO_OK;
      // Sub-chunks are read until the first failure; sub-chunks with unknown ids are skipped.
      while (r == IO_OK && (sub = iload->OpenChunk()) == IO_OK) {
        ULONG n = 0;
        const USHORT id = iload->CurChunkID();
        if (id == kChannelIndexChunk) {
          r = iload->Read(&index, sizeof index, &n);
        } else if (id == kChannelNameChunk) {
          r = iload->ReadWStringChunk(c.name);
        } else if (id == kChannelValuesChunk) {
          ChannelValues v{};
          r = iload->Read(&v, sizeof v, &n);
          // A values chunk is rejected unless it is exactly the struct followed by numWeights
          // floats, and extraTargets must lie between 0 and kMaxExtraTargets.
          if (r == IO_OK && (v.extraTargets < 0 || v.extraTargets > kMaxExtraTargets || v.numWeights < 0 ||
                             static_cast<ULONG>(v.numWeights) * sizeof(float) != iload->CurChunkLength() - sizeof v))
            r = IO_ERROR;
          if (r == IO_OK) {
            c.active = v.active != 0;
            c.tension = v.tension;
            c.extraTargets = v.extraTargets;
            c.weights.resize(static_cast<size_t>(v.numWeights));
            if (v.numWeights > 0)
              r = iload->Read(c.weights.data(), static_cast<ULONG>(c.weights.size() * sizeof(float)), &n);
          }
        }
        iload->CloseChunk();
      }
      // The sub-chunk loop has to end at IO_END; stopping for any other reason is an error.
      if (r == IO_OK && sub != IO_END) r = IO_ERROR;
      // A channel without an index chunk keeps index -1 and fails here.
      if (r == IO_OK && !ValidChannel(index)) r = IO_ERROR;
      // A channel is stored only after all its parts have read well; a failed channel leaves the
      // current state untouched and stops the load.
      if (r == IO_OK) channels_[static_cast<size_t>(index)] = c;
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}

// ---- the library's view ----

bool MaxMorphChannel::IsActive() const { return mod_ && mod_->Channel(index_) && mod_->Channel(index_)->active; }

// The modifier returns FALSE for an index outside the channels; the setters here drop that result.
void MaxMorphChannel::SetActive(bool on) {
  if (mod_) mod_->SetActive(index_, on);
}

WStr MaxMorphChannel::GetName(bool) const {
  const MorphChannelState* c = mod_ ? mod_->Channel(index_) : nullptr;
  return c ? c->name : WStr();
}

void MaxMorphChannel::SetName(const WStr& name, bool) {
  if (mod_) mod_->SetChannelName(index_, name);
}

INode* MaxMorphChannel::GetMorphTarget() const { return mod_ ? mod_->Target(index_) : nullptr; }

int MaxMorphChannel::NumProgressiveMorphTargets() const { return mod_ ? mod_->NumProgressive(index_) : 0; }

float MaxMorphChannel::GetProgressiveMorphWeight(int j) const {
  const MorphChannelState* c = mod_ ? mod_->Channel(index_) : nullptr;
  // Answers 0 for a missing channel or a weight index out of range.
  if (!c || j < 0 || j >= static_cast<int>(c->weights.size())) return 0.0f;
  return c->weights[static_cast<size_t>(j)];
}

void MaxMorphChannel::SetProgressiveMorphWeight(int j, float weight) {
  if (mod_) mod_->SetWeight(index_, j, weight);
}

float MaxMorphChannel::GetProgressiveMorphTension() const {
  const MorphChannelState* c = mod_ ? mod_->Channel(index_) : nullptr;
  return c ? c->tension : 0.0f;
}

void MaxMorphChannel::SetProgressiveMorphTension(float tension) {
  if (mod_) mod_->SetTension(index_, tension);
}

namespace host {

// The static descriptor lasts for the whole process; its maker passes the loading flag on, so a
// loaded modifier starts with no channel blocks.
void RegisterMorpherClass() {
  static StdClassDesc desc(OSM_CLASS_ID, MORPHER_CLASS_ID, L"Morpher", L"Modifiers",
                           [](BOOL loading) -> void* { return new MorpherModifier(loading != FALSE); });
  RegisterHostClass(&desc);
}

}  // namespace host
