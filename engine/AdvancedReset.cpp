/*
 * Turns the chosen category and parameter bits into reset flags. It then resets overrides either
 * on whole helpers (by index, or by selection in the manager) or on single nodes and their
 * materials. Each helper touched is collected once, and those helpers are reloaded between
 * PreProcess and PostProcess before the undo history is cleared. A helper reset also drops its
 * layer records with the references they hold, and its deleted-name list, when the flags ask for
 * them.
 */
#include "engine/AdvancedReset.h"

#include "Hold.h"
#include "Interface.h"
#include "Mtl.h"
#include "core/OperationState.h"
#include "core/StringTabUtils.h"
#include "engine/HelperSnapshot.h"
#include "engine/OperationBracket.h"
#include "engine/OperationGuard.h"
#include "engine/VantorelHelper.h"
#include "engine/VantorelInterface.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"

namespace {

constexpr int kFirstRecordSlot = 2;

// Bit k of the array sets first << k: for the category array with bits 0 and 2 set, that gives 0x8
// | 0x20 = 0x28. A null array gives all.
int FlagsOf(const BitArray* bits, int count, int first, int all) {
  if (!bits) return all;
  int flags = 0;
  for (int k = 0; k < count; ++k)
    if (k < bits->GetSize() && (*bits)[k]) flags |= first << k;
  return flags;
}

// A node counts only when its record's owner is a helper. Its material is reset only under the
// material flag, and that can add a second helper to the reload list.
void ResetNode(INode* node, int flags, Tab<VantorelHelper*>& reload) {
  if (!node) return;
  RefNode* record = GetRefNodeFromAnim(node);
  if (VantorelHelper* helper = record ? AsVantorelHelper(record->GetOwner()) : nullptr) {
    AppendIfAbsent(reload, helper);
    record->ResetOverrides(flags);
  }
  if (!(flags & REFNODE_RESET_MATERIAL)) return;
  Mtl* material = node->GetMtl();
  RefMaterial* materialRecord = material ? GetRefMaterialFromMtl(material) : nullptr;
  if (VantorelHelper* helper = materialRecord ? AsVantorelHelper(materialRecord->GetOwner()) : nullptr) {
    AppendIfAbsent(reload, helper);
    materialRecord->ResetOverrides(flags);
  }
}

}  // namespace

int BuildResetFlags(const BitArray* category, const BitArray* parameters) {
  // The ninth parameter bit, 0x800 << 8, is 0x80000, the same bit ResetHelperOverrides reads as
  // REFNODE_RESET_DELETED_NAMES.
  return FlagsOf(category, kResetCategoryBits, REFNODE_RESET_CATEGORY_FIRST, REFNODE_RESET_ALL_CATEGORIES) |
         FlagsOf(parameters, kResetParameterBits, REFNODE_RESET_PARAMETER_FIRST, REFNODE_RESET_ALL_PARAMETERS);
}

BOOL AppendIfAbsent(Tab<VantorelHelper*>& list, VantorelHelper* helper) {
  for (VantorelHelper* entry : list)
    if (entry == helper) return FALSE;
  list.Append(helper);
  return TRUE;
}

BOOL ResetHelperOverrides(VantorelHelper* helper, int flags) {
  ForEachRecord(helper->RefNodes(), [&](RefNode* record) { record->ResetOverrides(flags); });
  if (flags & REFNODE_RESET_MATERIAL)
    ForEachRecord(helper->RefMaterials(), [&](RefMaterial* record) { record->ResetOverrides(flags); });
  if (flags & REFNODE_RESET_LAYER) {
    for (RenamedLayer* renamed : helper->RenamedLayers()) delete renamed;
    helper->RenamedLayers().ZeroCount();
    Tab<RefLayer*>& layers = helper->RefLayers();
    // Layer references sit after two fixed slots, the node records and the material records: with
    // 3 nodes and 1 material, layer 0 is in slot 6.
    const int layerBase = kFirstRecordSlot + helper->NumRefNodes() + helper->NumRefMaterials();
    for (int k = 0; k < layers.Count(); ++k)
      if (layers[k] && layers[k]->layer) helper->DeleteReference(layerBase + k);
    for (RefLayer* layer : layers) delete layer;
    layers.ZeroCount();
  }
  if (flags & REFNODE_RESET_DELETED_NAMES) ClearStringTab(helper->NodesToDelete());
  return TRUE;
}

void AdvancedReset(int selection, const BitArray* category, const BitArray* parameters, const Tab<int>* references,
                   const INodeTab* nodes) {
  const OperationGuard guard;
  const int flags = BuildResetFlags(category, parameters);
  OperationPhaseScope phase(VT_PHASE_ADVANCED_RESET);
  constexpr int kSelectedInManager = 1;
  constexpr int kSelectedNodes = 2;
  Tab<VantorelHelper*> reload;
  // References win over nodes, and a given node list overrides selection 1: selection 1 with a
  // node list takes the node branch.
  const bool helperPath = references || (!nodes && selection == kSelectedInManager);
  if (helperPath) {
    const INodeTab helperNodes = GetAllReferenceHelperNodes();
    Tab<VantorelHelper*> taken;
    if (references) {
      for (int index : *references)
        if (index >= 0 && index < helperNodes.Count())
          if (VantorelHelper* helper = GetHelperOfNode(helperNodes[index])) taken.Append(helper);
    } else {
      for (INode* node : helperNodes) {
        VantorelHelper* helper = GetHelperOfNode(node);
        // Without a list, a helper is taken when its selected-in-manager parameter is nonzero.
        if (helper && helper->GetParamInt(VH_SELECTED_IN_MANAGER)) taken.Append(helper);
      }
    }
    for (VantorelHelper* helper : taken) {
      ResetHelperOverrides(helper, flags | REFNODE_RESET_THROUGH_HELPER);
      // Reset records show nothing until their reference is loaded again.
      AppendIfAbsent(reload, helper);
    }
  } else if (nodes || selection == kSelectedNodes) {
    INodeTab chosen;
    if (nodes) {
      chosen = *nodes;
    } else {
      Interface* ip = GetCOREInterface();
      // The host's current selection is copied first, so the resets below walk a fixed list.
      for (int i = 0; i < ip->GetSelNodeCount(); ++i) chosen.Append(ip->GetSelNode(i));
    }
    for (INode* node : chosen) ResetNode(node, flags | REFNODE_RESET_SKIP_KIND, reload);
  } else {
    // A selection other than 1 or 2, with no lists given, resets nothing and leaves the undo
    // history alone.
    return;
  }
  // When nothing was reset, there is no reload and no undo clear.
  if (reload.Count() == 0) return;
  PreProcess();
  // A reload's notifications may take other helpers of the list away.
  ForEachLiveHelper(reload, [](VantorelHelper* helper) { helper->Reload(); });
  PostProcess();
  // The reset changed the records in ways an undo cannot take back in full
  // (table entries dropped, the file's material captured again); the
  // reload's load ends at a point no undo goes back past. A reload refused
  // because the file cannot be read ends nowhere: the reset ends there
  // itself, so that an undo never puts back half of it.
  GetSystemSetting(SYSSET_CLEAR_UNDO);
}
