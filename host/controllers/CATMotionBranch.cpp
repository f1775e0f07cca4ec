/*
 * Builds a tree of named branches, each holding a parameter block at reference 0 and child
 * branches at references 1 onward. The name lives in a member rather than the block; it is saved
 * as a chunk together with the child count, and Load resizes the child slots to that count.
 * AppendChild and SetName put restore records so undo and redo both reapply the state and notify
 * dependents. MakeLayerTree assembles a default hierarchy out of group and leaf branches.
 */
#include "CATMotionBranch.h"

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

constexpr int kParamsRef = 0;
constexpr int kFirstChildRef = 1;
constexpr int kDefaultWelded = 1;
constexpr int kLeafLimbEntries = 1;
constexpr USHORT kNameChunk = 0x0100;
constexpr USHORT kChildCountChunk = 0x0110;
// A tree read from a file holds at most this many children per level.
constexpr int kMaxChildren = 4096;

// A function-local static, so the descriptor is built on first use; the creator passes the loading
// flag through.
host::StdClassDesc& BranchDesc() {
  static host::StdClassDesc desc(
      REF_TARGET_CLASS_ID, CAT_MOTION_BRANCH_CLASS_ID, L"CATMotion Branch", L"CAT",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new CATMotionBranch(loading != FALSE)); }, false);
  return desc;
}

// welded defaults to kDefaultWelded (1). The leafLimbs table starts empty, and only a new leaf
// sets its size.
ParamBlockDesc2& BranchParams() {
  // clang-format off
  static ParamBlockDesc2 params(0, L"CATMotionParams", 0, &BranchDesc(), P_AUTO_CONSTRUCT, kParamsRef,
      catmotion_path_node, L"pathNode", TYPE_INODE, 0, 0, p_end,
      catmotion_welded, L"welded", TYPE_INT, 0, 0, p_default, kDefaultWelded, p_end,
      catmotion_leaf_limbs, L"leafLimbs", TYPE_INT_TAB, 0, 0, 0, p_end,
      catmotion_walk_mode, L"walkMode", TYPE_INT, 0, 0, p_default, 0, p_end,
      p_end);
  // clang-format on
  return params;
}

}  // namespace

// A loading branch keeps only its name; the block and the children come from the file.
CATMotionBranch::CATMotionBranch(bool loading, const WStr& name, Kind kind) : name_(name) {
  if (loading) return;
  BranchDesc().MakeAutoParamBlocks(this);
  // A new leaf gets kLeafLimbEntries (1) entry in its leafLimbs table.
  if (kind == Kind::Leaf && params_) params_->SetCount(catmotion_leaf_limbs, kLeafLimbEntries);
}

RefTargetHandle CATMotionBranch::GetReference(int i) {
  if (i == kParamsRef) return params_;
  const int c = i - kFirstChildRef;
  return c >= 0 && c < NumSubs() ? children_[static_cast<size_t>(c)] : nullptr;
}

// A child index beyond the current slots is ignored, so the slots must exist first.
void CATMotionBranch::SetReference(int i, RefTargetHandle rtarg) {
  if (i == kParamsRef) {
    params_ = dynamic_cast<IParamBlock2*>(rtarg);
    return;
  }
  const int c = i - kFirstChildRef;
  if (c >= 0 && c < NumSubs()) children_[static_cast<size_t>(c)] = dynamic_cast<CATMotionBranch*>(rtarg);
}

Animatable* CATMotionBranch::SubAnim(int i) { return GetChild(i); }

WStr CATMotionBranch::SubAnimName(int i, bool) {
  CATMotionBranch* child = GetChild(i);
  return child ? child->GetName() : WStr();
}

RefResult CATMotionBranch::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_SUCCEED;
}

void CATMotionBranch::ResizeChildren(size_t n) { children_.resize(n, nullptr); }

// For n = 2, slot 2 is added and the child becomes reference 3. Redo regrows the slot, then the
// reference refills it, and the later record announces the structure last.
void CATMotionBranch::AppendChild(CATMotionBranch* child) {
  const size_t n = children_.size();
  // Put before the slot is filled: undo empties the slot first (the host's
  // own record), then drops it.
  host::PutRestore(
      this,
      [this, n] {
        ResizeChildren(n);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
      },
      [this, n] { ResizeChildren(n + 1); });
  ResizeChildren(n + 1);
  ReplaceReference(kFirstChildRef + static_cast<int>(n), child);
  host::PutRestore(
      this, [] {}, [this] { NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED); });
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

// apply is copied into both records. Undo reapplies the old name and redo the new one, each
// announcing REFMSG_NODE_NAMECHANGE.
void CATMotionBranch::SetName(const WStr& name) {
  const WStr old = name_;
  auto apply = [this](const WStr& n) {
    name_ = n;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, name] { apply(name); });
  apply(name);
}

// Searches one level only, skips null slots, and returns the first match when names repeat.
CATMotionBranch* CATMotionBranch::FindChild(const WStr& name) {
  for (CATMotionBranch* child : children_)
    if (child && child->GetName() == name) return child;
  return nullptr;
}

// Each AppendChild puts its records and references the child. Names such as "Weights", "Motion"
// and "Lift" repeat under different parents, which FindChild's single-level search keeps apart.
// The returned top branch is held by no reference yet.
CATMotionBranch* CATMotionBranch::MakeLayerTree() {
  using K = Kind;
  auto group = [](const MCHAR* name) { return new CATMotionBranch(false, name, K::Group); };
  auto leaf = [](const MCHAR* name) { return new CATMotionBranch(false, name, K::Leaf); };
  CATMotionBranch* top = group(L"CATMotion Hub");
  CATMotionBranch* globals = group(L"Globals");
  CATMotionBranch* sublayers = group(L"Sublayers");
  sublayers->AppendChild(group(L"Sublayer1"));
  globals->AppendChild(sublayers);
  top->AppendChild(globals);
  top->AppendChild(group(L"LimbPhases"));
  top->AppendChild(group(L"Footsteps"));
  CATMotionBranch* pelvis = group(L"Pelvis");
  pelvis->AppendChild(group(L"Weights"));
  CATMotionBranch* pelvisMotion = group(L"Motion");
  pelvisMotion->AppendChild(leaf(L"Twist"));
  pelvisMotion->AppendChild(leaf(L"Lift"));
  pelvis->AppendChild(pelvisMotion);
  top->AppendChild(pelvis);
  CATMotionBranch* legs = group(L"Legs");
  legs->AppendChild(group(L"Weights"));
  CATMotionBranch* legMotion = group(L"Motion");
  legMotion->AppendChild(leaf(L"Lift"));
  CATMotionBranch* toes = group(L"Toes");
  toes->AppendChild(leaf(L"Toe1"));
  toes->AppendChild(leaf(L"Toe2"));
  legMotion->AppendChild(toes);
  legs->AppendChild(legMotion);
  top->AppendChild(legs);
  return top;
}

// Slots are sized before ReplaceReference, since SetReference drops any index beyond them.
RefTargetHandle CATMotionBranch::Clone(RemapDir& remap) {
  auto* c = new CATMotionBranch(true, name_);
  remap.AddEntry(this, c);
  c->ResizeChildren(children_.size());
  c->ReplaceReference(kParamsRef, remap.CloneRef(params_));
  for (size_t i = 0; i < children_.size(); ++i)
    c->ReplaceReference(kFirstChildRef + static_cast<int>(i), remap.CloneRef(children_[i]));
  BaseClone(this, c, remap);
  return c;
}

// Writes the name first, then the child count, and stops at the first failure.
IOResult CATMotionBranch::Save(ISave* isave) {
  IOResult r = host::WriteStringChunk(isave, kNameChunk, name_);
  if (r != IO_OK) return r;
  return host::WriteValueChunk(isave, kChildCountChunk, static_cast<int>(children_.size()));
}

// Reads chunks until the end and skips unknown ones. The child count is capped at kMaxChildren.
// The first failing chunk stops the load, and reaching IO_END counts as success.
IOResult CATMotionBranch::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kNameChunk) {
      r = iload->ReadWStringChunk(name_);
    } else if (iload->CurChunkID() == kChildCountChunk) {
      int n = 0;
      r = host::ReadCount(iload, kMaxChildren, n);
      if (r == IO_OK) ResizeChildren(static_cast<size_t>(n));
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}

namespace host {

// Repeated calls do nothing; the block descriptor is built before the class is registered.
void RegisterCATMotionBranchClass() {
  static bool done = false;
  if (done) return;
  done = true;
  BranchParams();
  RegisterHostClass(&BranchDesc());
}

}  // namespace host

namespace {
// Registration runs during static initialization of this file.
const bool g_registered = (host::RegisterCATMotionBranchClass(), true);
}  // namespace
