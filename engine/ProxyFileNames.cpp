/*
 * Gives the watched helper's nodes and materials their records' names for this object's life, then
 * restores them. The constructor builds a forward and a reverse entry for each differing name,
 * applies the forward list at once and keeps the reverse list in back_. The destructor, and the
 * constructor on failure, apply back_. Apply finds each object again by handle and renames it only
 * while it still bears the entry's from name.
 */
#include "engine/ProxyFileNames.h"

#include "Hold.h"
#include "INode.h"
#include "Mtl.h"
#include "core/OperationState.h"
#include "engine/HelperWatch.h"
#include "engine/VantorelHelper.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"

ProxyFileNames::ProxyFileNames(const HelperWatch& watch, bool on) {
  VantorelHelper* helper = on ? watch.Get() : nullptr;
  if (!helper) return;
  std::vector<Renamed> fileNames;
  for (RefNode* record : helper->RefNodes()) {
    INode* node = record ? record->GetNode() : nullptr;
    // Objects already under their record's name get no entry, so back_ lists only names the write
    // changes.
    if (!node || record->GetNameRef() == WStr(node->GetName())) continue;
    const AnimHandle handle = Animatable::GetHandleByAnim(node);
    fileNames.push_back({handle, WStr(node->GetName()), record->GetNameRef()});
    // Each reverse entry exists before any rename starts. Restoring after a partial Apply is
    // harmless: objects not reached yet are skipped, because their name is not the entry's from.
    back_.push_back({handle, record->GetNameRef(), WStr(node->GetName())});
  }
  for (RefMaterial* record : helper->RefMaterials()) {
    Mtl* material = record ? record->GetMaterial() : nullptr;
    if (!material || record->GetName() == material->GetName()) continue;
    const AnimHandle handle = Animatable::GetHandleByAnim(material);
    fileNames.push_back({handle, material->GetName(), record->GetName()});
    back_.push_back({handle, record->GetName(), material->GetName()});
  }
  try {
    Apply(fileNames);
  } catch (...) {
    // No destructor runs for a constructor that throws: the names given
    // so far go back here.
    try {
      Apply(back_);
    } catch (...) {
    }
    throw;
  }
}

ProxyFileNames::~ProxyFileNames() {
  try {
    Apply(back_);
  } catch (...) {
  }
}

void ProxyFileNames::Apply(const std::vector<Renamed>& names) {
  if (names.empty()) return;
  // The write's own renames: with its phase set no record takes them for
  // the user's.
  const OperationPhaseScope phase(VT_PHASE_SAVEAS);
  const host::HoldSuspendScope off;
  for (const Renamed& entry : names) {
    Animatable* anim = Animatable::GetAnimByHandle(entry.anim);
    if (auto* node = dynamic_cast<INode*>(anim)) {
      if (entry.from == WStr(node->GetName())) node->SetName(entry.name.data());
    } else if (auto* material = dynamic_cast<Mtl*>(anim)) {
      if (entry.from == material->GetName()) material->SetName(entry.name);
    }
  }
}
