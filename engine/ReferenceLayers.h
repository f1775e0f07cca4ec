// The layers that belong to a reference. A layer the merge brought is
// renamed to carry the helper's name prefix (or the user's own name for
// it); a layer the scene had keeps its name, and the merged nodes move to a
// layer of the wanted name. Layers left empty are deleted. The helper
// references the resulting layers (its RefLayers), renames them when its
// node is renamed or the prefix option changes, notes the user's renames,
// and deletes them when the reference is dismissed.
#pragma once

#include "MAXException.h"
#include "Notify.h"
#include "engine/MergedLayer.h"

class VantorelHelper;

// Last-operation steps of MonitorLayers (string-table ids).
constexpr int VT_STEP_LAYERS_CLEANED = 107;
constexpr int VT_STEP_LAYERS_MONITORED = 108;
constexpr int VT_STEP_LAYERS_STORED = 109;
constexpr int VT_STEP_LAYERS_EXISTED_CHECK = 114;
constexpr int VT_STEP_LAYERS_NEW_NAME = 115;
constexpr int VT_STEP_LAYERS_RENAMING = 116;

// At the end of a load: turns the merged layers into the helper's layers.
// Throws "Error Monitoring Layers" on failure.
void MonitorLayers(VantorelHelper* helper, MergedLayerTab& mergedLayers);
// TRUE when the layer or one of its child layers (recursively) holds a node.
BOOL LayerHasNodes(ILayer* layer);
// Notes the user's renames of the helper's layers against prefix; renames
// nothing.
void ApplyLayerPrefix(VantorelHelper* helper, WStr prefix);
// Drops the RefLayers entries without a layer or without a name, keeping
// the order of the others.
void PruneRefLayers(VantorelHelper* helper);
// Gives layer the name newName for this helper's nodes: an existing layer
// of that name takes them (isNew 0), a layer shared with another helper or
// with other nodes leaves them to a new layer, otherwise the layer is
// renamed in place (null answer).
ILayer* RenameRefLayer(VantorelHelper* helper, ILayer* layer, const WStr& newName, int& isNew);
// The helper's node was renamed (only with UseNamePrefix on).
void ApplyHelperRename(VantorelHelper* helper, const WStr& newPrefix, const WStr& oldPrefix);
// UseNamePrefix was switched: the names follow, as one undoable step with
// the switch.
void ApplyNamePrefixChange(VantorelHelper* helper);
// Renames the reference's nodes, materials and layers from the prefix
// state was to the state now (the helper's cached state becomes now),
// noting first the user's renames of its layers against the old prefix.
// Puts no undo record.
void SwitchNamePrefix(VantorelHelper* helper, BOOL was, BOOL now);
// Deletes the child layers (last first) and then the layer when each could
// go; layer "0" becomes current first when the layer is current. Answers
// the layer manager's answer (0 for no layer or a child that stayed).
int DeleteLayerIfEmpty(ILayer* layer, ILayerManager* manager);
void DeleteRefLayers(VantorelHelper* helper);
[[noreturn]] void ThrowLayerError(WStr text, MergedLayer* record, int step, const MAXException* exception);
// Host notification 149 (param: the helper): the helper's entries of the
// layer about to be deleted lose their layer.
void OnHelperLayerDeleted(void* param, NotifyInfo* info);
// Every helper's entries without a layer leave its table before a scene
// is written, so saved layer slots and saved layer names stay in step.
void PruneAllRefLayers();
