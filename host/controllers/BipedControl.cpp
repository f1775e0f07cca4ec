/*
 * Implements the root and part transform controllers of a biped, plus the IBipMaster, IBipPose and
 * mixer calls on them. A root owns a BipedMaster (reference 0) with its key tracks; a part owns
 * one BipedTrack (reference 1). Biped-wide state (modes, layer, in-place, footsteps, mixer clip)
 * lives on the root, and parts reach it through Root(), which climbs the owner node's parents.
 * Every pose or state edit records a PutRestore carrying both the old and new values, and the
 * controller persists through host chunks as well as through text biped and mixer files.
 */
#include "BipedControl.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "AnimateMode.h"
#include "ChunkIO.h"
#include "DependentIterator.h"
#include "FunctionRestore.h"
#include "INode.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

constexpr USHORT kPartChunk = 0x0100;     // root flag, part id, link, keys
constexpr USHORT kPoseChunk = 0x0110;     // position, rotation, figure rotation
constexpr USHORT kRootChunk = 0x0120;     // modes, layer, in-place, footsteps
constexpr USHORT kMixerChunk = 0x0130;    // the mixer's clip text
constexpr USHORT kTwistChunk = 0x0140;    // the twist

// Each file's first line must match exactly, or loading refuses the file.
constexpr const char* kBipedFileHeader = "VantorelHostBiped 1";
constexpr const char* kMixerFileHeader = "VantorelHostMixer 1";

// Save and Load move this struct as one value per chunk, so both sides must change together.
struct PartState {
  int root = 0, partId = 0, link = 0, keys = 0;
};
struct PoseState {
  Point3 pos;
  Quat rot, figureRot;
};
struct RootState {
  DWORD modes = 0;
  int layer = 0;
  BOOL inPlace = FALSE, footsteps = TRUE;
};

// Rows are the rotated axes of a unit quaternion, with p as the translation row; the identity
// quaternion gives identity rows.
Matrix3 PoseMatrix(const Point3& p, const Quat& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  return Matrix3(Point3(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)),
                 Point3(2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)),
                 Point3(2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)), p);
}

Quat RotationOf(const Matrix3& m) {
  // The unit quaternion of a row-vector rotation matrix (the inverse of
  // PoseMatrix).
  Quat q;
  // The branch is picked by the largest of trace and diagonal, so s stays well away from zero; for
  // the identity, trace 3 gives s = 4, w = 1 and x, y, z = 0.
  const float trace = m[0][0] + m[1][1] + m[2][2];
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2;
    q.w = 0.25f * s;
    q.x = (m[1][2] - m[2][1]) / s;
    q.y = (m[2][0] - m[0][2]) / s;
    q.z = (m[0][1] - m[1][0]) / s;
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
    q.w = (m[1][2] - m[2][1]) / s;
    q.x = 0.25f * s;
    q.y = (m[1][0] + m[0][1]) / s;
    q.z = (m[2][0] + m[0][2]) / s;
  } else if (m[1][1] > m[2][2]) {
    const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
    q.w = (m[2][0] - m[0][2]) / s;
    q.x = (m[1][0] + m[0][1]) / s;
    q.y = 0.25f * s;
    q.z = (m[2][1] + m[1][2]) / s;
  } else {
    const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
    q.w = (m[0][1] - m[1][0]) / s;
    q.x = (m[2][0] + m[0][2]) / s;
    q.y = (m[2][1] + m[1][2]) / s;
    q.z = 0.25f * s;
  }
  return q;
}

// For a unit quaternion this is the inverse rotation.
Quat Conjugate(const Quat& q) { return Quat{-q.x, -q.y, -q.z, q.w}; }

// The Hamilton product a b: b's turn in a's frame.
Quat Product(const Quat& a, const Quat& b) {
  return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The key times written after a part's pose in a biped file.
void WriteTimes(std::ostream& out, const BipedTrack* track) {
  // A null track writes nothing, and every time is preceded by a space, so the line stays
  // separable into words.
  if (track)
    for (TimeValue t : track->KeyTimes()) out << ' ' << t;
}

// Stops at the first word that is not an integer, or at the end of the line.
std::vector<TimeValue> ReadTimes(std::istream& in) {
  std::vector<TimeValue> times;
  TimeValue t = 0;
  while (in >> t) times.push_back(t);
  return times;
}

// The factory's loading flag reaches the constructor, so a loaded root gets its master back from
// the file instead of a new one.
host::StdClassDesc& RootDesc() {
  static host::StdClassDesc desc(CTRL_MATRIX3_CLASS_ID, BIPED_ROOT_CONTROL_CLASS_ID, L"Biped", L"Controllers",
                                 [](BOOL loading) -> void* {
                                   return static_cast<Animatable*>(
                                       new BipedControl(true, BIPED_ROOT_PART_ID, 0, loading != FALSE));
                                 });
  return desc;
}

// Part id and link start at 0 until Load reads the part chunk.
host::StdClassDesc& PartDesc() {
  static host::StdClassDesc desc(
      CTRL_MATRIX3_CLASS_ID, BIPED_PART_CONTROL_CLASS_ID, L"Biped Part", L"Controllers",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new BipedControl(false, 0, 0, loading != FALSE)); });
  return desc;
}

// Depth-first, parent before children; it also reaches parts of bipeds nested below, so callers
// filter by Root().
void CollectParts(INode* node, std::vector<BipedControl*>& out) {
  if (!node) return;
  if (auto* c = dynamic_cast<BipedControl*>(node->GetTMController())) out.push_back(c);
  for (int i = 0; i < node->NumberOfChildren(); ++i) CollectParts(node->GetChildNode(i), out);
}

}  // namespace

// When loading or cloning, no master or track is made here; the reference is restored or cloned
// into place afterwards.
BipedControl::BipedControl(bool root, int partId, int link, bool loading)
    : root_(root), partId_(partId), link_(link) {
  if (loading) return;
  if (root_) ReplaceReference(0, new BipedMaster);
  else ReplaceReference(1, new BipedTrack);
}

// A root answers only index 0 and a part only index 1; any other index gives null.
RefTargetHandle BipedControl::GetReference(int i) {
  if (root_) return i == 0 ? master_ : nullptr;
  return i == 1 ? track_ : nullptr;
}

// A target of the wrong type is stored as null.
void BipedControl::SetReference(int i, RefTargetHandle rtarg) {
  if (root_ && i == 0) master_ = dynamic_cast<BipedMaster*>(rtarg);
  else if (!root_ && i == 1) track_ = dynamic_cast<BipedTrack*>(rtarg);
}

int BipedControl::NumSubs() { return root_ ? BIPED_NUM_ROOT_TRACKS : 0; }

Animatable* BipedControl::SubAnim(int i) { return root_ && master_ ? master_->SubAnim(i) : nullptr; }

WStr BipedControl::SubAnimName(int i, bool localized) {
  return root_ && master_ ? master_->SubAnimName(i, localized) : WStr();
}

// A part ignores i and answers its single track.
BipedTrack* BipedControl::KeyTrack(int i) {
  if (!root_) return track_;
  return master_ ? master_->Track(i) : nullptr;
}

int BipedControl::NumKeys() {
  if (!root_) return track_ ? track_->NumKeys() : 0;
  int keys = 0;
  for (int i = 0; i < BIPED_NUM_ROOT_TRACKS; ++i)
    if (BipedTrack* track = KeyTrack(i)) keys += track->NumKeys();
  return keys;
}

// The node's rotation is the pose rotation with the twist applied in its frame; SetValue and
// SetNodeRotation strip the twist back off.
Quat BipedControl::NodeRot() const { return Product(rot_, twist_); }

// The undo and redo closures each hold a copy of apply, which captures this, along with the old or
// the new twist.
void BipedControl::SetTwist(const Quat& q) {
  const Quat old = twist_;
  auto apply = [this](const Quat& t) {
    twist_ = t;
    Changed();
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, q] { apply(q); });
  apply(q);
}

// Position edits key the tracks from BIPED_TRACK_VERTICAL through BIPED_TRACK_HORIZONTAL, which
// relies on those constants being consecutive; rotation edits key only the turning track.
void BipedControl::KeyWhileAnimating(TimeValue t, bool position) {
  if (!Animating()) return;
  if (!root_) {
    if (track_) track_->AddKey(t);
    return;
  }
  const int first = position ? BIPED_TRACK_VERTICAL : BIPED_TRACK_TURNING;
  const int last = position ? BIPED_TRACK_HORIZONTAL : BIPED_TRACK_TURNING;
  for (int i = first; i <= last; ++i)
    if (BipedTrack* track = KeyTrack(i)) track->AddKey(t);
}

void BipedControl::GetClassName(WStr& s, bool) const { s = root_ ? L"Biped" : L"Biped Part"; }

void* BipedControl::GetInterface(ULONG id) {
  if (id == I_BIPMASTER) return static_cast<IBipMaster*>(this);
  if (id == I_BIPPOSE) return static_cast<IBipPose*>(this);
  return Control::GetInterface(id);
}

// Time is ignored: the controller answers the same matrix at every time, and the interval is left
// untouched.
void BipedControl::GetValue(TimeValue, void* val, Interval&, GetSetMethod) {
  *static_cast<Matrix3*>(val) = PoseMatrix(pos_, NodeRot());
}

void BipedControl::SetValue(TimeValue, void* val, int, GetSetMethod) {
  const Matrix3& m = *static_cast<Matrix3*>(val);
  // rot_ = R * conj(twist), so NodeRot gives back R for a unit twist; with an identity twist rot_
  // is just RotationOf(m).
  SetPose(m.GetTrans(), Product(RotationOf(m), Conjugate(twist_)));
}

void BipedControl::SetPose(const Point3& pos, const Quat& rot) {
  const Point3 oldPos = pos_;
  const Quat oldRot = rot_;
  auto apply = [this](const Point3& p, const Quat& q) {
    pos_ = p;
    rot_ = q;
    Changed();
  };
  host::PutRestore(
      this, [apply, oldPos, oldRot] { apply(oldPos, oldRot); }, [apply, pos, rot] { apply(pos, rot); });
  apply(pos, rot);
}

// A root keys every one of its tracks at t.
void BipedControl::AddKey(TimeValue t) {
  if (!root_) {
    if (track_) track_->AddKey(t);
    return;
  }
  for (int i = 0; i < BIPED_NUM_ROOT_TRACKS; ++i)
    if (BipedTrack* track = KeyTrack(i)) track->AddKey(t);
}

// A part forwards to its root; a part without a root falls back on its own field.
const std::string& BipedControl::MixerClip() {
  BipedControl* root = Root();
  return root && root != this ? root->MixerClip() : mixerClip_;
}

void BipedControl::SetMixerClip(const std::string& clip) {
  BipedControl* root = Root();
  if (root && root != this) return root->SetMixerClip(clip);
  const std::string old = mixerClip_;
  auto apply = [this](const std::string& text) {
    mixerClip_ = text;
    Changed();
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, clip] { apply(clip); });
  apply(clip);
}

// Built with loading set, so no default master or track is made. AddEntry comes before cloning the
// references, so any reference back to this controller maps to the clone.
RefTargetHandle BipedControl::Clone(RemapDir& remap) {
  auto* c = new BipedControl(root_, partId_, link_, true);
  remap.AddEntry(this, c);
  for (int i = 0; i < NumRefs(); ++i)
    if (ReferenceTarget* ref = GetReference(i)) c->ReplaceReference(i, remap.CloneRef(ref));
  c->pos_ = pos_;
  c->rot_ = rot_;
  c->figureRot_ = figureRot_;
  c->twist_ = twist_;
  c->modes_ = modes_;
  c->layer_ = layer_;
  c->inPlace_ = inPlace_;
  c->footsteps_ = footsteps_;
  c->mixerClip_ = mixerClip_;
  BaseClone(this, c, remap);
  return c;
}

// Part, pose and twist chunks are written for every controller, root and mixer chunks only for a
// root, and writing stops at the first failure.
IOResult BipedControl::Save(ISave* isave) {
  // The key count is written for readers of the chunk; the keys themselves
  // are the tracks'.
  const PartState part{root_ ? 1 : 0, partId_, link_, NumKeys()};
  const PoseState pose{pos_, rot_, figureRot_};
  IOResult res = host::WriteValueChunk(isave, kPartChunk, part);
  if (res == IO_OK) res = host::WriteValueChunk(isave, kPoseChunk, pose);
  if (res == IO_OK) res = host::WriteValueChunk(isave, kTwistChunk, twist_);
  if (res == IO_OK && root_) res = host::WriteValueChunk(isave, kRootChunk, RootState{modes_, layer_, inPlace_, footsteps_});
  // The clip is kept as UTF-8 and stored as a wide string.
  if (res == IO_OK && root_) res = host::WriteStringChunk(isave, kMixerChunk, WStr::FromUTF8(mixerClip_));
  return res;
}

// Chunks may come in any order, and unknown ids are skipped. Each chunk is closed before a read
// error is returned, and IO_END, the normal end of the chunks, counts as success.
IOResult BipedControl::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    switch (iload->CurChunkID()) {
      case kPartChunk: {
        PartState part;
        r = host::ReadValue(iload, part);
        if (r == IO_OK) {
          root_ = part.root != 0;
          partId_ = part.partId;
          link_ = part.link;
        }
        break;
      }
      case kPoseChunk: {
        PoseState pose;
        r = host::ReadValue(iload, pose);
        if (r == IO_OK) {
          pos_ = pose.pos;
          rot_ = pose.rot;
          figureRot_ = pose.figureRot;
        }
        break;
      }
      case kTwistChunk: {
        Quat twist;
        r = host::ReadValue(iload, twist);
        if (r == IO_OK) twist_ = twist;
        break;
      }
      case kRootChunk: {
        RootState state;
        r = host::ReadValue(iload, state);
        if (r == IO_OK) {
          modes_ = state.modes;
          // A negative stored layer loads as layer 0.
          layer_ = state.layer < 0 ? 0 : state.layer;
          inPlace_ = state.inPlace;
          footsteps_ = state.footsteps;
        }
        break;
      }
      case kMixerChunk: {
        WStr text;
        r = iload->ReadWStringChunk(text);
        if (r == IO_OK) mixerClip_ = text.ToUTF8();
        break;
      }
      default:
        break;
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}

// Only a dependent node whose transform controller is this controller counts; other nodes that
// reference it are passed over.
INode* BipedControl::OwnerNode() {
  DependentIterator dependents(this);
  while (ReferenceMaker* maker = dependents.Next())
    if (auto* node = dynamic_cast<INode*>(maker))
      if (node->GetTMController() == this) return node;
  return nullptr;
}

// The first root controller found walking up from the owner node wins; a controller in no node
// under a root answers null.
BipedControl* BipedControl::Root() {
  if (root_) return this;
  for (INode* node = OwnerNode(); node; node = node->GetParentNode()) {
    auto* c = dynamic_cast<BipedControl*>(node->GetTMController());
    if (c && c->root_) return c;
  }
  return nullptr;
}

BipedControl* BipedControl::PartOf(INode* node) {
  auto* c = node ? dynamic_cast<BipedControl*>(node->GetTMController()) : nullptr;
  return c && c->Root() == Root() ? c : nullptr;
}

DWORD BipedControl::GetActiveModes() {
  BipedControl* root = Root();
  return root ? root->modes_ : 0;
}

// All four root fields change as one undoable step, recorded on the root; with no root, nothing
// happens.
void BipedControl::SetRootState(DWORD modes, int layer, BOOL inPlace, BOOL footsteps) {
  BipedControl* root = Root();
  if (!root) return;
  const RootState old{root->modes_, root->layer_, root->inPlace_, root->footsteps_};
  const RootState now{modes, layer, inPlace, footsteps};
  auto apply = [root](const RootState& s) {
    root->modes_ = s.modes;
    root->layer_ = s.layer;
    root->inPlace_ = s.inPlace;
    root->footsteps_ = s.footsteps;
    root->Changed();
  };
  host::PutRestore(
      root, [apply, old] { apply(old); }, [apply, now] { apply(now); });
  apply(now);
}

// Nothing is recorded when the bits are already set: with mode 0x1 active, BeginModes(0x1) leaves
// the state and the undo stack as they are.
void BipedControl::BeginModes(DWORD modes, int) {
  const DWORD now = GetActiveModes() | modes;
  if (now != GetActiveModes()) SetRootState(now, GetCurrentLayer(), GetInPlaceMode(), GetShowFootsteps());
}

void BipedControl::EndModes(DWORD modes, int) {
  const DWORD now = GetActiveModes() & ~modes;
  if (now != GetActiveModes()) SetRootState(now, GetCurrentLayer(), GetInPlaceMode(), GetShowFootsteps());
}

// Writes the header, then one part line per part of this biped in depth-first order (id, link, key
// count, position, rotation), then one track line per root track, then the layer. Figure rotation
// and twist are not written, and the root's part line carries no times. Answers FALSE if the file
// cannot be opened or a write fails.
BOOL BipedControl::SaveBipFile(const WStr& path) {
  BipedControl* root = Root();
  if (!root) return FALSE;
  std::vector<BipedControl*> parts;
  CollectParts(root->OwnerNode(), parts);
  std::ofstream out(path.ToUTF8(), std::ios::binary | std::ios::trunc);
  if (!out) return FALSE;
  out << kBipedFileHeader << '\n';
  for (BipedControl* c : parts) {
    // CollectParts also reaches nested bipeds, whose parts are skipped here.
    if (c->Root() != root) continue;
    out << "part " << c->partId_ << ' ' << c->link_ << ' ' << c->NumKeys() << ' ' << c->pos_.x << ' ' << c->pos_.y
        << ' ' << c->pos_.z << ' ' << c->rot_.x << ' ' << c->rot_.y << ' ' << c->rot_.z << ' ' << c->rot_.w;
    if (!c->root_) WriteTimes(out, c->track_);
    out << '\n';
  }
  for (int i = 0; i < BIPED_NUM_ROOT_TRACKS; ++i) {
    out << "track " << i;
    WriteTimes(out, root->KeyTrack(i));
    out << '\n';
  }
  out << "layer " << root->layer_ << '\n';
  out.flush();
  return out ? TRUE : FALSE;
}

// Lines apply one at a time, each edit with its own undo record, so a malformed part, track or
// layer line returns FALSE with the earlier lines already applied. Unknown line words are ignored,
// and the key count on part lines is read but not used.
BOOL BipedControl::LoadBipFile(const WStr& path) {
  BipedControl* root = Root();
  if (!root) return FALSE;
  std::ifstream in(path.ToUTF8(), std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line != kBipedFileHeader) return FALSE;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (what == "part") {
      int id = 0, link = 0, keys = 0;
      Point3 p;
      Quat q;
      if (!(words >> id >> link >> keys >> p.x >> p.y >> p.z >> q.x >> q.y >> q.z >> q.w)) return FALSE;
      INode* node = GetNode(id, link);
      BipedControl* c = PartOf(node);
      // A part line naming an id and link that this biped lacks is skipped.
      if (!c) continue;
      c->SetPose(p, q);
      // A part's key times follow its pose; the root's come in its track
      // lines.
      if (!c->root_ && c->track_) c->track_->SetKeyTimes(ReadTimes(words));
    } else if (what == "track") {
      int i = -1;
      if (!(words >> i)) return FALSE;
      if (BipedTrack* track = i >= 0 && i < BIPED_NUM_ROOT_TRACKS ? root->KeyTrack(i) : nullptr)
        track->SetKeyTimes(ReadTimes(words));
    } else if (what == "layer") {
      int layer = 0;
      if (!(words >> layer)) return FALSE;
      // The stored value is the zero-based layer index, unlike SetCurrentLayer's one-based number;
      // a negative value is ignored.
      if (layer >= 0) SetRootState(GetActiveModes(), layer, GetInPlaceMode(), GetShowFootsteps());
    }
  }
  return TRUE;
}

// The first match in depth-first order wins.
INode* BipedControl::GetNode(int id, int link) {
  BipedControl* root = Root();
  if (!root) return nullptr;
  std::vector<BipedControl*> parts;
  CollectParts(root->OwnerNode(), parts);
  for (BipedControl* c : parts)
    if (c->Root() == root && c->partId_ == id && c->link_ == link) return c->OwnerNode();
  return nullptr;
}

Point3 BipedControl::GetBipedPos(TimeValue, INode* node) {
  BipedControl* c = PartOf(node);
  return c ? c->pos_ : Point3();
}

// Refused while this biped is in mixer mode; when animating, the position tracks get a key at t.
void BipedControl::SetBipedPos(const Point3& p, TimeValue t, INode* node) {
  BipedControl* c = PartOf(node);
  if (!c || (GetActiveModes() & BMODE_MIXER)) return;
  c->SetPose(p, c->rot_);
  c->KeyWhileAnimating(t, true);
}

Quat BipedControl::GetBipedRot(TimeValue, INode* node) {
  BipedControl* c = PartOf(node);
  return c ? c->NodeRot() : Quat();
}

// Sets rot_ directly, while GetBipedRot answers rot_ with the twist applied, so reading back gives
// q only when the twist is the identity.
void BipedControl::SetBipedRot(const Quat& q, TimeValue t, INode* node) {
  BipedControl* c = PartOf(node);
  if (!c || (GetActiveModes() & BMODE_MIXER)) return;
  c->SetPose(c->pos_, q);
  c->KeyWhileAnimating(t, false);
}

void BipedControl::SetNodeRotation(const Quat& q, TimeValue t, INode* node) {
  BipedControl* c = PartOf(node);
  // Strips the twist first, so that the node's rotation reads q afterwards.
  if (c) SetBipedRot(Product(q, Conjugate(c->twist_)), t, node);
}

BOOL BipedControl::GetIdLink(INode* node, int& id, int& link) {
  BipedControl* c = PartOf(node);
  if (!c) return FALSE;
  id = c->partId_;
  link = c->link_;
  return TRUE;
}

std::vector<BipedControl*> BipedControl::PartsOfBiped() {
  std::vector<BipedControl*> parts;
  BipedControl* root = Root();
  if (!root) return parts;
  CollectParts(root->OwnerNode(), parts);
  std::erase_if(parts, [root](BipedControl* c) { return c->Root() != root; });
  return parts;
}

// Highest part id plus one: parts with ids 0 and 2 give 3 limbs, and no parts give 0.
int BipedControl::NumLimbs() {
  int limbs = 0;
  for (BipedControl* c : PartsOfBiped()) limbs = std::max(limbs, c->partId_ + 1);
  return limbs;
}

int BipedControl::MaxLinks() {
  int links = 0;
  for (BipedControl* c : PartsOfBiped()) links = std::max(links, c->link_ + 1);
  return links;
}

int BipedControl::NumLinks(int limb) {
  int links = 0;
  for (BipedControl* c : PartsOfBiped())
    if (c->partId_ == limb) links = std::max(links, c->link_ + 1);
  return links;
}

// Time is ignored; an unknown id and link give the identity.
Quat BipedControl::GetBipedPartRot(int id, int link, TimeValue) {
  BipedControl* c = PartOf(GetNode(id, link));
  return c ? c->figureRot_ : Quat();
}

int BipedControl::GetCurrentLayer() {
  BipedControl* root = Root();
  return root ? root->layer_ : 0;
}

void BipedControl::SetCurrentLayer(int number) {
  // Layer numbers start at 1 and are stored one lower: number 1 is layer 0. Numbers below 1, and
  // the current layer, record nothing.
  if (number < 1 || number - 1 == GetCurrentLayer()) return;
  SetRootState(GetActiveModes(), number - 1, GetInPlaceMode(), GetShowFootsteps());
}

BOOL BipedControl::GetInPlaceMode() {
  BipedControl* root = Root();
  return root ? root->inPlace_ : FALSE;
}

void BipedControl::SetInPlaceMode(BOOL on) {
  // Compares truth values, so any nonzero counts as TRUE; the stored value is always TRUE or
  // FALSE.
  if ((on != FALSE) != (GetInPlaceMode() != FALSE))
    SetRootState(GetActiveModes(), GetCurrentLayer(), on ? TRUE : FALSE, GetShowFootsteps());
}

BOOL BipedControl::GetShowFootsteps() {
  BipedControl* root = Root();
  return root ? root->footsteps_ : FALSE;
}

void BipedControl::SetShowFootsteps(BOOL on) {
  if ((on != FALSE) != (GetShowFootsteps() != FALSE))
    SetRootState(GetActiveModes(), GetCurrentLayer(), GetInPlaceMode(), on ? TRUE : FALSE);
}

IBipedMixer* BipedControl::GetMixer() {
  BipedControl* root = Root();
  // The root itself serves as the mixer.
  return root ? static_cast<IBipedMixer*>(root) : nullptr;
}

BOOL BipedControl::SaveMixFile(const WStr& path) {
  std::ofstream out(path.ToUTF8(), std::ios::binary | std::ios::trunc);
  if (!out) return FALSE;
  // The clip follows the header line verbatim, with no newline added after it.
  out << kMixerFileHeader << '\n' << MixerClip();
  out.flush();
  return out ? TRUE : FALSE;
}

BOOL BipedControl::LoadMixFile(const WStr& path, int) {
  std::ifstream in(path.ToUTF8(), std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line != kMixerFileHeader) return FALSE;
  std::ostringstream rest;
  // Everything after the header line becomes the clip, so a file saved from clip "abc" loads back
  // "abc"; the second parameter is ignored.
  rest << in.rdbuf();
  SetMixerClip(rest.str());
  return TRUE;
}

namespace host {

void RegisterBipedControlClasses() {
  // Repeated calls register the two descriptors only once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&RootDesc());
  RegisterHostClass(&PartDesc());
}

}  // namespace host

namespace {
// Registers the classes during static initialisation, when the module is loaded.
const bool g_registered = (host::RegisterBipedControlClasses(), true);
}  // namespace
