/*
 * Keeps the recorded command-panel rollouts in one process-wide list, along with a table of dialog
 * procedures waiting for a rollout of their description. BeginEditParams opens a rollout for each
 * P_AUTO_UI description whose block the object holds, then hands it any pending procedure.
 * EndEditParams and CloseAllParamMaps take a rollout out of the list before closing it. A rollout
 * counts the calls running into its procedure or block in busy_, so Close only marks it during
 * such a call, and the end of that call deletes it.
 */
#include "ParamMap2.h"

#include <algorithm>
#include <unordered_map>

#include "ClassDesc.h"
#include "HostReset.h"
#include "Interface.h"
#include "ReferenceMaker.h"

namespace {

// open keeps opening order, so the last entry with a given description is its most recently opened
// rollout.
struct MapState {
  std::vector<IParamMap2*> open;
  // Procedures installed while no rollout of their description was open.
  std::unordered_map<ParamBlockDesc2*, ParamMap2UserDlgProc*> pending;
};

MapState& State() {
  static MapState s;
  return s;
}

// The panel is cleared with the host's test reset, like the scene.
void EnsureResetHook() {
  // The static initializer runs once, so the reset hook is added a single time however many
  // rollouts open.
  static const bool added = (host::AddResetHook([] { host::CloseAllParamMaps(); }), true);
  (void)added;
}

// The map is erased from the list first because Close may delete it at once, and no dangling
// pointer may stay in open.
void CloseMap(IParamMap2* map) {
  auto& open = State().open;
  open.erase(std::remove(open.begin(), open.end(), map), open.end());
  map->Close();
}

// Scans the object's parameter blocks for the one made from desc; null when obj is not an
// Animatable or holds no block of desc.
IParamBlock2* BlockOf(ReferenceMaker* obj, ParamBlockDesc2* desc) {
  if (!obj || !desc) return nullptr;
  if (auto* owner = dynamic_cast<Animatable*>(obj)) {
    for (int i = 0; i < owner->NumParamBlocks(); ++i) {
      IParamBlock2* block = owner->GetParamBlock(i);
      if (block && block->GetDesc() == desc) return block;
    }
  }
  return nullptr;
}

}  // namespace

IParamMap2::IParamMap2(ParamBlockDesc2* desc, IParamBlock2* block) : desc_(desc), block_(block) {}

IParamMap2::~IParamMap2() {
  if (proc_) proc_->DeleteThis();
}

void IParamMap2::Close() {
  closed_ = true;
  // While a call still runs (busy_ above zero), the rollout only marks itself; the call that
  // brings busy_ back to zero deletes it.
  if (busy_ == 0) delete this;
}

void IParamMap2::SetUserDlgProc(ParamMap2UserDlgProc* proc) {
  if (proc_ == proc) return;
  if (proc_) proc_->DeleteThis();
  proc_ = proc;
  if (!proc_) return;
  // busy_ keeps the rollout alive if WM_INITDIALOG closes it; the deferred delete then happens
  // below.
  ++busy_;
  proc_->DlgProc(GetCOREInterface()->GetTime(), this, GetHWnd(), WM_INITDIALOG, 0, 0);
  if (--busy_ == 0 && closed_) delete this;
}

void IParamMap2::ClickControl(int controlId) {
  const TimeValue t = GetCOREInterface()->GetTime();
  // What the click starts may close the rollout (a merge removes the
  // object): the rollout stays until the click is done.
  ++busy_;
  if (block_ && desc_) {
    // The !closed_ test stops the scan once a SetValue, through the parameter's accessor, has
    // closed the rollout.
    for (int i = 0; i < desc_->Count() && !closed_; ++i) {
      ParamDef& def = desc_->GetParamDefByIndex(i);
      for (size_t k = 0; k < def.ctrl_IDs.size(); ++k) {
        if (def.ctrl_IDs[k] != controlId) continue;
        // A check box flips the current int between 0 and 1; a radio stores the position k of the
        // clicked id in ctrl_IDs, so the third radio id stores 2.
        if (def.ctrl_type == TYPE_SINGLECHECKBOX || def.ctrl_type == TYPE_CHECKBUTTON)
          block_->SetValue(def.ID, t, block_->GetInt(def.ID, t) ? 0 : 1);
        else if (def.ctrl_type == TYPE_RADIO)
          block_->SetValue(def.ID, t, static_cast<int>(k));
        break;
      }
    }
  }
  if (proc_ && !closed_)
    proc_->DlgProc(t, this, GetHWnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(controlId), BN_CLICKED), 0);
  if (--busy_ == 0 && closed_) delete this;
}

void ParamBlockDesc2::SetUserDlgProc(ParamMap2UserDlgProc* proc) {
  auto& open = State().open;
  // Searching from the back installs the procedure on the most recently opened rollout of this
  // description.
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if ((*it)->GetDesc() != this) continue;
    (*it)->SetUserDlgProc(proc);
    return;
  }
  auto& pending = State().pending;
  auto old = pending.find(this);
  // A pending procedure replaced by a different one is deleted; installing the same one again
  // keeps it.
  if (old != pending.end() && old->second && old->second != proc) old->second->DeleteThis();
  pending[this] = proc;
}

void ClassDesc2::BeginEditParams(IObjParam* /*ip*/, ReferenceMaker* obj, ULONG /*flags*/, Animatable* /*prev*/) {
  EnsureResetHook();
  for (int i = 0; i < NumParamBlockDescs(); ++i) {
    ParamBlockDesc2* desc = GetParamBlockDesc(i);
    if (!desc || !(desc->flags & P_AUTO_UI)) continue;
    IParamBlock2* block = BlockOf(obj, desc);
    // A block that already has a rollout is skipped, so a second BeginEditParams opens no
    // duplicate.
    if (!block || host::FindParamMap(block)) continue;
    auto* map = new IParamMap2(desc, block);
    State().open.push_back(map);
    auto pending = State().pending.find(desc);
    if (pending != State().pending.end()) {
      ParamMap2UserDlgProc* proc = pending->second;
      // The entry is erased first so that only the rollout owns the procedure when WM_INITDIALOG
      // reaches it.
      State().pending.erase(pending);
      map->SetUserDlgProc(proc);
    }
  }
}

void ClassDesc2::EndEditParams(IObjParam* /*ip*/, ReferenceMaker* obj, ULONG /*flags*/, Animatable* /*next*/) {
  for (int i = 0; i < NumParamBlockDescs(); ++i) {
    ParamBlockDesc2* desc = GetParamBlockDesc(i);
    if (IParamMap2* map = host::FindParamMap(BlockOf(obj, desc))) CloseMap(map);
  }
}

namespace host {

std::vector<IParamMap2*> OpenParamMaps() { return State().open; }

IParamMap2* FindParamMap(IParamBlock2* block) {
  if (!block) return nullptr;
  for (IParamMap2* map : State().open)
    if (map->GetParamBlock() == block) return map;
  return nullptr;
}

void CloseAllParamMaps() {
  while (!State().open.empty()) CloseMap(State().open.back());
  for (auto& [desc, proc] : State().pending)
    if (proc) proc->DeleteThis();
  State().pending.clear();
}

}  // namespace host
