/*
 * Records a biped's root controller. The record mirrors the biped's reference 0 and, once
 * Modified, the reference 1 of the transform controllers of the parts in kKeptParts. Collect saves
 * the biped and its mixer into temporary files and keeps their bytes together with the layer, two
 * settings and the root's pose; Save and Load carry all of these. After a reload, Override writes
 * the bytes back into the found biped, puts back the mixer mode and settings, and queues
 * PostOverride, which restores the parts of the root pose whose tracks have no keys.
 * NotifyRefChanged sets the Modified and Toggled flags that decide what Collect and Override do.
 */
#include "refanim_kinds/RefAnimBip.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <new>

#include "BipedControl.h"
#include "INode.h"
#include "Interface.h"
#include "MaxScript.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "UIRecorder.h"
#include "core/ErrorReport.h"
#include "core/LastSavedPath.h"
#include "core/OperationState.h"
#include "core/PathUtils.h"
#include "core/PrivateTempFile.h"
#include "core/Settings.h"
#include "core/StringLoader.h"
#include "refanim/ReferenceServices.h"
#include "refanim_kinds/BipRedrawCallback.h"
#include "refanim_kinds/BipedPose.h"

namespace {

constexpr int kTypeNameString = 34;
constexpr int kBipedFileString = 35;
constexpr int kMixerFileString = 162;

// Reference 0 is the base's; reference 1 mirrors the biped's reference 0; from kFirstPartRef on
// come the kept parts in kKeptParts order.
constexpr int kRootRef = 1;
constexpr int kFirstPartRef = 2;
// The parts whose transform controller's reference 1 is kept, in the order
// of the part references.
constexpr int kKeptParts[REFANIM_BIP_NUM_PART_REFS] = {0, 1, 4, 5, 10};
constexpr int kPartControllerRef = 1;

// The root controller's tracks whose keys decide whether the root's own
// pose is the user's: vertical and horizontal (its position) and turning
// (its rotation).
constexpr int kVerticalTrack = 0;
constexpr int kHorizontalTrack = 1;
constexpr int kTurningTrack = 2;
constexpr int kNumRootTracks = 3;

// The root's three tracks; false unless all three exist.
bool RootTracks(Animatable* anim, Animatable* (&tracks)[kNumRootTracks]) {
  if (!anim) return false;
  for (int i = 0; i < kNumRootTracks; ++i) {
    tracks[i] = i < anim->NumSubs() ? anim->SubAnim(i) : nullptr;
    if (!tracks[i]) return false;
  }
  return true;
}

// A single key is enough.
bool Keyed(Animatable* track) { return track->NumKeys() > 0; }

const MCHAR* const kFigureModeText = L"External Reference Biped cannot be edited in figure mode.";
const MCHAR* const kFigureModeCaption = L"Biped Message";

WStr StringOr(int id, const MCHAR* fallback) {
  const MCHAR* text = GetString(id);
  return text ? WStr(text) : WStr(fallback);
}

void Report(const MCHAR* text) { ListenerPrint(WStr(text)); }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// TRUE when path names a file outside the ".max" format written straight
// into the system's temporary folder: a save of that kind is a temporary
// copy made by some tool, for which the biped files are not written.
bool IsTemporaryNonSceneSave(const WStr& path) {
  const std::wstring s(path.data());
  size_t cut = s.size();
  while (cut > 0 && !IsSeparator(s[cut - 1])) --cut;
  const std::wstring folder = s.substr(0, cut);
  const std::wstring name = s.substr(cut);
  const size_t dot = name.rfind(L'.');
  std::wstring ext = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
  const WStr temp = GetTempDir();
  return ext != L".max" && !temp.isNull() && folder == std::wstring(temp.data());
}

// Reads the file the biped wrote into data; reports with prefix and the
// three failure texts. FALSE on any failure (data then as the texts say).
bool ReadExchangeFile(const PrivateTempFile& file, std::vector<BYTE>& data, const MCHAR* streamError,
                      const MCHAR* allocError) {
  // Reading into a local first leaves data untouched when the read fails; only an allocation
  // failure clears it.
  std::vector<BYTE> bytes;
  try {
    if (!file.ReadAll(bytes)) {
      Report(streamError);
      return false;
    }
  } catch (const std::bad_alloc&) {
    data.clear();
    Report(allocError);
    return false;
  }
  data.swap(bytes);
  return true;
}

}  // namespace

RefAnimBip::RefAnimBip() = default;

RefAnimBip::~RefAnimBip() {
  // Pending callbacks must not run for a record that is gone.
  for (auto& callback : callbacks_) UnRegisterRedrawViewsCallback(callback.get());
  callbacks_.clear();
}

// The root mirror cannot be transferred; index 0 is the base's decision and every other reference
// may be.
BOOL RefAnimBip::CanTransferReference(int i) {
  if (i == 0) return RefAnim::CanTransferReference(i);
  return i == kRootRef ? FALSE : TRUE;
}

// Every i up to 0 answers reference 0; i equal to kFirstPartRef gives partRefs_[0].
RefTargetHandle RefAnimBip::GetReference(int i) {
  if (i <= 0) return RefAnim::GetReference(0);
  if (i == kRootRef) return rootRef_;
  if (i < NumRefs()) return partRefs_[i - kFirstPartRef];
  return nullptr;
}

void RefAnimBip::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0) RefAnim::SetReference(0, rtarg);
  else if (i == kRootRef) rootRef_ = rtarg;
  else if (i < NumRefs()) partRefs_[i - kFirstPartRef] = rtarg;
}

// Only the part mirrors count as real dependencies.
BOOL RefAnimBip::IsRealDependency(ReferenceTarget* rtarg) {
  return rtarg && rtarg != GetAnim() && rtarg != rootRef_ ? TRUE : FALSE;
}

IBipMaster* RefAnimBip::BipMaster() {
  ReferenceTarget* anim = GetAnim();
  return anim ? static_cast<IBipMaster*>(anim->GetInterface(I_BIPMASTER)) : nullptr;
}

// The REFANIM_LOCDEP flag is never changed for this record.
void RefAnimBip::SetFlag(BYTE mask, BOOL on, BOOL undoable) {
  if (mask == REFANIM_LOCDEP) return;
  RefAnim::SetFlag(mask, on, undoable);
}

// Figure mode is ended before the root is mirrored, and only the mixer bit of the modes is kept.
// An anim without the biped interface goes to the base alone.
void RefAnimBip::SetAnim(ReferenceTarget* anim) {
  auto* bip = anim ? static_cast<IBipMaster*>(anim->GetInterface(I_BIPMASTER)) : nullptr;
  if (bip) {
    const DWORD modes = bip->GetActiveModes();
    if (modes & BMODE_FIGURE) bip->EndModes(BMODE_FIGURE, FALSE);
    ReplaceReference(kRootRef, anim->NumRefs() > 0 ? anim->GetReference(0) : nullptr);
    mixerMode_ = static_cast<int>(modes & BMODE_MIXER);
  }
  RefAnim::SetAnim(anim);
}

// The record owns each callback; ForgetCallback only erases the owning entry, which destroys the
// callback.
void RefAnimBip::RegisterCallback(std::unique_ptr<BipRedrawCallback> callback) {
  RegisterRedrawViewsCallback(callback.get());
  callbacks_.push_back(std::move(callback));
}

void RefAnimBip::ForgetCallback(BipRedrawCallback* callback) {
  auto it = std::find_if(callbacks_.begin(), callbacks_.end(), [callback](const auto& c) { return c.get() == callback; });
  if (it != callbacks_.end()) callbacks_.erase(it);
}

void RefAnimBip::LeaveFigureMode(IBipMaster* bip) {
  ReferenceServices* helper = GetHelper();
  // A biped of a reference inside another scene (an XRef scene) is that
  // scene's business.
  if (!helper || helper->GetHelperSceneRoot() != GetCOREInterface()->GetRootNode()) return;
  bip->EndModes(BMODE_FIGURE, FALSE);
  if (IsInteractive())
    MessageBox(GetCOREInterface()->GetMAXHWnd(), kFigureModeText, kFigureModeCaption, MB_OK | MB_ICONWARNING);
  RegisterCallback(std::make_unique<BipFigCallback>(this, GetAnim()));
}

// A change of the root mirror only sets Modified. A change of the controller in figure mode, for a
// biped outside this scene's root, returns before the keys and the mixer are looked at.
RefResult RefAnimBip::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                       BOOL) {
  if (GetOperationPhase() != VT_PHASE_NONE || IsUndoOrRedoing()) return REF_STOP;
  if (message != REFMSG_CHANGE || !hTarget) return REF_STOP;
  if (hTarget == rootRef_) {
    if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
    return REF_STOP;
  }
  if (hTarget != GetAnim()) return REF_STOP;
  IBipMaster* bip = BipMaster();
  if (bip && (bip->GetActiveModes() & BMODE_FIGURE)) {
    ReferenceServices* helper = GetHelper();
    if (!helper || helper->GetHelperSceneRoot() != GetCOREInterface()->GetRootNode()) return REF_STOP;
    LeaveFigureMode(bip);
  }
  FollowRootKeys();
  if (partID == REFANIM_NOTIFY_PART_ID && bip) {
    const int m = static_cast<int>(bip->GetActiveModes() & BMODE_MIXER);
    // Turning the mixer on stores the bit, sets Toggled and mixerRecorded_; turning it off sets
    // Toggled and stores 0, while mixerRecorded_ keeps its value.
    if (m != mixerMode_) {
      if (!TestFlag(REFANIM_TOGGLED)) SetFlag(REFANIM_TOGGLED, TRUE, TRUE);
      mixerMode_ = m;
    }
    if (m) {
      if (!TestFlag(REFANIM_TOGGLED)) SetFlag(REFANIM_TOGGLED, TRUE, TRUE);
      mixerRecorded_ = 1;
    }
  }
  return REF_STOP;
}

// Toggled is set while any of the three tracks lacks keys and cleared once all have keys; keys on
// vertical and horizontal but none on turning set it.
void RefAnimBip::FollowRootKeys() {
  Animatable* tracks[kNumRootTracks];
  if (!RootTracks(GetAnim(), tracks)) return;
  const bool allKeyed = Keyed(tracks[kVerticalTrack]) && Keyed(tracks[kHorizontalTrack]) && Keyed(tracks[kTurningTrack]);
  if (!allKeyed && !TestFlag(REFANIM_TOGGLED)) SetFlag(REFANIM_TOGGLED, TRUE, TRUE);
  if (allKeyed && TestFlag(REFANIM_TOGGLED)) SetFlag(REFANIM_TOGGLED, FALSE, TRUE);
}

void RefAnimBip::Collect(Animatable*) {
  // Only the collect of the save that writes such a temporary copy skips;
  // later collects (unload, reload, duplicate) must not.
  if (GetOperationPhase() == VT_PHASE_PRESAVE && IsTemporaryNonSceneSave(GetLastSavedPath())) return;
  ReferenceTarget* anim = GetAnim();
  if (!anim) return;
  // Without an owner node the pose falls back to default-constructed values.
  if (TestFlag(REFANIM_TOGGLED)) {
    if (INode* node = GetOwnerNode()) {
      rootRotation_ = GetBipedPartRotation(node);
      rootPosition_ = GetBipedPartPosition(node);
    } else {
      rootRotation_ = Quat();
      rootPosition_ = Point3();
    }
  }
  // The part mirrors, layer, settings and files are taken only for a Modified record.
  if (!TestFlag(REFANIM_MODIFIED)) return;
  const bool timing = GetPrintTimes() != 0;
  const auto start = std::chrono::steady_clock::now();
  IBipMaster* bip = BipMaster();
  if (!bip) {
    Report(L"\nError Collecting Refed Biped - bipMaster error.");
    return;
  }
  // A missing node or controller, or one with too few references, mirrors null for that part.
  for (int k = 0; k < REFANIM_BIP_NUM_PART_REFS; ++k) {
    INode* node = bip->GetNode(kKeptParts[k], 0);
    Control* ctrl = node ? node->GetTMController() : nullptr;
    ReferenceTarget* ref = ctrl && ctrl->NumRefs() > kPartControllerRef ? ctrl->GetReference(kPartControllerRef) : nullptr;
    ReplaceReference(kFirstPartRef + k, ref);
  }
  // Stored one above the biped's layer; Override registers the layer callback only when this is
  // not 0.
  activeLayer_ = bip->GetCurrentLayer() + 1;
  // Only the low byte of each setting is kept.
  setting1_ = bip->GetInPlaceMode() & 0xFF;
  setting2_ = bip->GetShowFootsteps() & 0xFF;
  CollectFiles(bip);
  if (timing) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    WStr line;
    line.printf(L"\nBipCollect Time: %f\n", seconds);
    ListenerPrint(line);
  }
}

// Mixer and footstep modes are ended for the save and begun again afterwards. When the biped save
// fails, bipedData_ keeps the bytes of the previous collect, and the mixer is saved only after the
// biped data was read.
void RefAnimBip::CollectFiles(IBipMaster* bip) {
  const DWORD modes = bip->GetActiveModes();
  PrivateTempFile bipFile(StringOr(kBipedFileString, L"VantorelBipData.bip"));
  DisableRefMsgs();
  if (modes & BMODE_MIXER) bip->EndModes(BMODE_MIXER, FALSE);
  if (modes & BMODE_FOOTSTEP) bip->EndModes(BMODE_FOOTSTEP, FALSE);
  const BOOL saved = bipFile.IsOpen() ? bip->SaveBipFile(bipFile.Path()) : FALSE;
  if (modes & BMODE_MIXER) bip->BeginModes(BMODE_MIXER, FALSE);
  if (modes & BMODE_FOOTSTEP) bip->BeginModes(BMODE_FOOTSTEP, FALSE);
  EnableRefMsgs();
  if (!saved) {
    Report(L"\nError Collecting Refed Biped - Stream error.");
    return;
  }
  if (!ReadExchangeFile(bipFile, bipedData_, L"\nError Collecting Refed Biped - Stream error.",
                        L"\nError Collecting Refed Biped - Allocating Buffer."))
    return;
  IBipedMixer* mixer = bip->GetMixer();
  if (!mixer) return;
  PrivateTempFile mixFile(StringOr(kMixerFileString, L"VantorelBipMixerData.mix"));
  DisableRefMsgs();
  const BOOL mixSaved = mixFile.IsOpen() ? mixer->SaveMixFile(mixFile.Path()) : FALSE;
  EnableRefMsgs();
  if (!mixSaved) {
    Report(L"\nError Collecting Refed Biped Mixer Data - Stream error.");
    return;
  }
  ReadExchangeFile(mixFile, mixerData_, L"\nError Collecting Refed Biped Mixer Data - Stream error.",
                   L"\nError Collecting Refed Biped Mixer Data - Allocating Buffer.");
}

// Nothing happens unless the path leads to a biped root controller.
void RefAnimBip::Override(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  if (!GetAnimByPath(root, &found, &owner, &subNum, &paramIndex, &numbers)) return;
  auto* ctrl = dynamic_cast<ReferenceTarget*>(found);
  if (!ctrl || ctrl->ClassID() != BIPED_ROOT_CONTROL_CLASS_ID) return;
  auto* bip = static_cast<IBipMaster*>(ctrl->GetInterface(I_BIPMASTER));
  if (TestFlag(REFANIM_MODIFIED) && !bipedData_.empty() && bip) {
    for (int k = 0; k < REFANIM_BIP_NUM_PART_REFS; ++k) {
      INode* node = bip->GetNode(kKeptParts[k], 0);
      Control* partCtrl = node ? node->GetTMController() : nullptr;
      if (partCtrl && partCtrl->NumRefs() > kPartControllerRef)
        partCtrl->ReplaceReference(kPartControllerRef, partRefs_[k]);
    }
    {
      PrivateTempFile bipFile(StringOr(kBipedFileString, L"VantorelBipData.bip"));
      // A file that was not written whole is not loaded: the biped would
      // take a cut animation for the user's.
      if (bipFile.WriteAll(bipedData_.data(), bipedData_.size())) {
        // Mixer and footstep modes are ended before loading and not begun again here; the mixer
        // mode is set below from mixerMode_.
        const DWORD modes = bip->GetActiveModes();
        if (modes & BMODE_MIXER) bip->EndModes(BMODE_MIXER, FALSE);
        if (modes & BMODE_FOOTSTEP) bip->EndModes(BMODE_FOOTSTEP, FALSE);
        if (!bip->LoadBipFile(bipFile.Path())) Report(L"\nError Overriding Refed Biped.");
      } else {
        Report(L"\nError Overriding Refed Biped.");
      }
    }
    bip->SetInPlaceMode(setting1_ != 0);
    bip->SetShowFootsteps(setting2_ != 0);
    if (activeLayer_ != 0) RegisterCallback(std::make_unique<BipLayerCallback>(this, ctrl, activeLayer_));
    const bool mixerOn = (bip->GetActiveModes() & BMODE_MIXER) != 0;
    // mixerMode_ holds 0 or the mixer bit alone, as SetAnim, NotifyRefChanged and Load store it.
    if (mixerMode_ == static_cast<int>(BMODE_MIXER) && !mixerOn) bip->BeginModes(BMODE_MIXER, FALSE);
    if (mixerMode_ == 0 && mixerOn) bip->EndModes(BMODE_MIXER, FALSE);
    // The mixer file is loaded only once the user used the mixer, i.e. mixerRecorded_ is 1.
    if (mixerRecorded_ == 1) {
      PrivateTempFile mixFile(StringOr(kMixerFileString, L"VantorelBipMixerData.mix"));
      IBipedMixer* mixer = bip->GetMixer();
      const bool loaded =
          mixer && mixFile.WriteAll(mixerData_.data(), mixerData_.size()) && mixer->LoadMixFile(mixFile.Path(), 0);
      if (!loaded) Report(L"\nError Overriding Refed Biped.");
    }
  } else if (bip) {
    // An unmodified record takes the biped's current mixer mode.
    mixerMode_ = static_cast<int>(bip->GetActiveModes() & BMODE_MIXER);
  }
  if (TestFlag(REFANIM_TOGGLED)) QueuePostOverride();
  // The callback registered above holds ctrl, which SetAnim makes the
  // record's controller.
  SetAnim(ctrl);
  FinishOverride(numbers);
}

// All three tracks keyed clears Toggled and changes nothing. With turning keyed but vertical not,
// only the position is restored.
void RefAnimBip::PostOverride() {
  Animatable* tracks[kNumRootTracks];
  if (!TestFlag(REFANIM_TOGGLED) || !RootTracks(GetAnim(), tracks)) return;
  const bool positionKeyed = Keyed(tracks[kVerticalTrack]) && Keyed(tracks[kHorizontalTrack]);
  const bool rotationKeyed = Keyed(tracks[kTurningTrack]);
  if (positionKeyed && rotationKeyed) {
    SetFlag(REFANIM_TOGGLED, FALSE, TRUE);
    return;
  }
  INode* node = GetOwnerNode();
  if (!node) return;
  if (!rotationKeyed) SetBipedPartRotation(node, rootRotation_);
  if (!positionKeyed) SetBipedPartPosition(node, rootPosition_);
}

namespace {

// A zero length writes an empty chunk without calling Write.
IOResult WriteBytes(ISave* isave, USHORT id, const void* data, ULONG length) {
  isave->BeginChunk(id);
  ULONG written = 0;
  IOResult res = length ? isave->Write(data, length, &written) : IO_OK;
  isave->EndChunk();
  return res;
}

template <class T>
IOResult WriteValue(ISave* isave, USHORT id, const T& value) {
  return WriteBytes(isave, id, &value, sizeof value);
}

// These structs are written and read as raw bytes, so their field order is the file format.
struct RootPose {
  Point3 position;
  Quat rotation;
};
struct Settings {
  int first, second;
};
struct MixerState {
  int recorded, mode, length;
};

// Reads a buffer chunk of the length announced before it: the length must
// be known (its chunk came first) and match the chunk's data exactly.
IOResult ReadBuffer(ILoad* iload, int announced, std::vector<BYTE>& out) {
  if (announced < 0 || static_cast<ULONG>(announced) != iload->CurChunkLength()) return IO_ERROR;
  std::vector<BYTE> bytes(static_cast<size_t>(announced));
  ULONG read = 0;
  IOResult res = announced ? iload->Read(bytes.data(), static_cast<ULONG>(announced), &read) : IO_OK;
  if (res == IO_OK && read != static_cast<ULONG>(announced)) res = IO_ERROR;
  if (res == IO_OK) out.swap(bytes);
  return res;
}

constexpr int kLengthUnknown = -1;

}  // namespace

// Every chunk is written even after a failure; the first failing result is returned.
IOResult RefAnimBip::Save(ISave* isave) {
  IOResult first = IO_OK;
  auto keep = [&first](IOResult res) {
    if (first == IO_OK && res != IO_OK) first = res;
  };
  isave->BeginChunk(REFANIM_CHUNK_BASE);
  keep(RefAnim::Save(isave));
  isave->EndChunk();
  const int length = static_cast<int>(bipedData_.size());
  keep(WriteValue(isave, REFANIM_BIP_CHUNK_DATA_LENGTH, length));
  keep(WriteBytes(isave, REFANIM_BIP_CHUNK_DATA, bipedData_.data(), static_cast<ULONG>(length)));
  keep(WriteValue(isave, REFANIM_BIP_CHUNK_LAYER, activeLayer_));
  keep(WriteValue(isave, REFANIM_BIP_CHUNK_SETTINGS, Settings{setting1_, setting2_}));
  keep(WriteValue(isave, REFANIM_BIP_CHUNK_ROOT_POSE, RootPose{rootPosition_, rootRotation_}));
  const int mixerLength = static_cast<int>(mixerData_.size());
  keep(WriteValue(isave, REFANIM_BIP_CHUNK_MIXER, MixerState{mixerRecorded_, mixerMode_, mixerLength}));
  keep(WriteBytes(isave, REFANIM_BIP_CHUNK_MIXER_DATA, mixerData_.data(), static_cast<ULONG>(mixerLength)));
  return first;
}

// The loop ends on the first failure or when OpenChunk stops answering IO_OK; IO_END there means
// every chunk was read.
IOResult RefAnimBip::Load(ILoad* iload) {
  IOResult res;
  int bipedLength = kLengthUnknown;
  int mixerLength = kLengthUnknown;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG read = 0;
    switch (iload->CurChunkID()) {
      case REFANIM_CHUNK_BASE:
        res = RefAnim::Load(iload);
        break;
      case REFANIM_BIP_CHUNK_DATA_LENGTH:
        res = iload->Read(&bipedLength, sizeof bipedLength, &read);
        if (res == IO_OK && bipedLength < 0) res = IO_ERROR;
        break;
      case REFANIM_BIP_CHUNK_DATA:
        res = ReadBuffer(iload, bipedLength, bipedData_);
        break;
      case REFANIM_BIP_CHUNK_LAYER:
        res = iload->Read(&activeLayer_, sizeof activeLayer_, &read);
        break;
      case REFANIM_BIP_CHUNK_SETTINGS: {
        Settings s{};
        res = iload->Read(&s, sizeof s, &read);
        if (res == IO_OK) {
          setting1_ = s.first;
          setting2_ = s.second;
        }
        break;
      }
      case REFANIM_BIP_CHUNK_ROOT_POSE: {
        RootPose pose;
        res = iload->Read(&pose, sizeof pose, &read);
        if (res == IO_OK) {
          rootPosition_ = pose.position;
          rootRotation_ = pose.rotation;
        }
        break;
      }
      case REFANIM_BIP_CHUNK_MIXER: {
        MixerState m{};
        res = iload->Read(&m, sizeof m, &read);
        if (res == IO_OK && m.length < 0) res = IO_ERROR;
        if (res == IO_OK) {
          mixerRecorded_ = m.recorded;
          // Masked so only the mixer bit survives, matching the comparisons in Override.
          mixerMode_ = m.mode & static_cast<int>(BMODE_MIXER);
          mixerLength = m.length;
        }
        break;
      }
      case REFANIM_BIP_CHUNK_MIXER_DATA:
        res = ReadBuffer(iload, mixerLength, mixerData_);
        break;
      default:
        break;
    }
    IOResult closed = iload->CloseChunk();
    // A failed read keeps its own result even if the chunk then closes well.
    if (res == IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  if (res == IO_END) return IO_OK;
  // Any failure drops the biped bytes and their storage, so Override later finds no data to load;
  // the other fields keep what was read.
  std::vector<BYTE>().swap(bipedData_);
  return res;
}

RefTargetHandle RefAnimBip::Clone(RemapDir& remap) {
  auto* copy = new RefAnimBip;
  BaseClone(this, copy, remap);
  // The kept key tracks go into the parts of the copy's biped at its
  // reload: shared, a key set on one biped's part would show on the other's.
  for (int k = 0; k < REFANIM_BIP_NUM_PART_REFS; ++k)
    if (partRefs_[k]) copy->ReplaceReference(kFirstPartRef + k, remap.CloneRef(partRefs_[k]));
  // Both byte buffers are copied whole, so the copy writes the same files at its reload.
  copy->bipedData_ = bipedData_;
  copy->activeLayer_ = activeLayer_;
  copy->setting1_ = setting1_;
  copy->setting2_ = setting2_;
  copy->rootPosition_ = rootPosition_;
  copy->rootRotation_ = rootRotation_;
  copy->mixerRecorded_ = mixerRecorded_;
  copy->mixerMode_ = mixerMode_;
  copy->mixerData_ = mixerData_;
  return copy;
}

WStr RefAnimBip::GetTypeName() { return StringOr(kTypeNameString, L"RefAnimBip"); }

// Cast to Animatable* so the returned pointer is that of the Animatable base.
void* CreateRefAnimBipObject(BOOL) { return static_cast<Animatable*>(new RefAnimBip); }
