// Bringing a reference's file into the scene and tying what came in to the
// helper's records: a merged node pairs by name with a RefNode that waits
// for its node, a merged material with a RefMaterial; a paired record takes
// the new item and re-applies its overrides, anything else gets a fresh
// record. Nodes the user deleted are deleted again, and the layers that
// came in become the helper's layers. The one load routine of the plug-in.
#pragma once

#include "INodeTab.h"
#include "MAXException.h"
#include "Notify.h"
#include "WStr.h"

class CheckedMaster;
class VantorelHelper;

// Last-operation steps of a load (string-table ids).
constexpr int VT_STEP_LOAD_CLEANED = 81;
constexpr int VT_STEP_LOAD_MERGED = 82;
constexpr int VT_STEP_LOAD_LAYERS_COLLECTED = 83;
constexpr int VT_STEP_LOAD_LAYER_PARENTS_COLLECTED = 84;
constexpr int VT_STEP_LOAD_MATERIALS_MONITORED = 85;
constexpr int VT_STEP_LOAD_NODES_TO_DELETE_COLLECTED = 86;
constexpr int VT_STEP_LOAD_NODES_MONITORED = 87;
constexpr int VT_STEP_LOAD_MATERIALS_ADDED = 88;
constexpr int VT_STEP_LOAD_NODES_DELETED = 89;
constexpr int VT_STEP_LOAD_PRELOADED = 90;
constexpr int VT_STEP_LOAD_UNDO_CLEARED = 91;

// Answers 1 when the file was merged and the records rebuilt; 0 when
// nothing was loaded (loaded already, no parameter block, not Active, the
// merge brought nothing, the load failed and was reported, or the helper's
// last unload left nodes the host still would not delete).
//
// checked: what the check before a reload's unload found. When the file
// no longer reads as a scene file at the merge, the load merges a copy
// of what the check read instead, so the unloaded content comes back; the failure is
// reported and the load answers 0 with the reference loaded.
int LoadReference(VantorelHelper* helper, CheckedMaster* checked = nullptr);

// The file a load of the helper merges now: the proxy file when the proxy
// is in use for the viewport (or, while rendering, for the render), else
// the main file.
WStr GetLoadFilePath(VantorelHelper* helper);

// Drop the records that carry no override (the others wait for their
// items); the tables keep the order of the records that stay. A material
// record without override stays while a kept record has its name, so that
// same-named materials keep pairing with their own records by order.
void ClearUnkeptRefNodes(VantorelHelper* helper);
void ClearUnkeptRefMaterials(VantorelHelper* helper);

// The error path of a load: reports (unloading and closing the bracket as
// asked) and deletes the merged nodes still in the scene that no record of
// the helper holds.
void AbortLoad(VantorelHelper* helper, WStr text, const INodeTab& mergedNodes, BOOL unload, BOOL closeBracket, int step,
               const MAXException* exception);
