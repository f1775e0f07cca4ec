// Taking a loaded reference's content out of the scene while its records
// stay: every record first keeps the user's current overrides, then the
// referenced nodes are deleted. A node that something outside the
// reference still depends on stays as a light shell (placeholder object,
// a transform controller holding its last transform, no material), or,
// when its transform controller cannot be swapped, a shell node of the
// same name takes its place and its dependents.
#pragma once

#include "INode.h"
#include "Notify.h"

class VantorelHelper;

// Last-operation steps of an unload (string-table ids).
constexpr int VT_STEP_UNLOAD_UNDO_CLEARED = 92;
constexpr int VT_STEP_UNLOAD_HOLD_CHECKED = 93;
constexpr int VT_STEP_UNLOAD_REMEMBERED = 94;
constexpr int VT_STEP_UNLOAD_LIGHTENED = 95;
constexpr int VT_STEP_UNLOAD_NODES_DELETED = 96;
constexpr int VT_STEP_UNLOAD_LIGHTING = 97;
constexpr int VT_STEP_UNLOAD_LIGHTING_NORMAL = 98;

// Answers the number of nodes the host deleted; 0 after a failure (which
// is reported) and for a helper that is not loaded... or loaded with
// nothing to delete. failed, when given, tells a failure from an unload
// that had nothing to delete: after a failure the records still hold the
// nodes the host did not delete.
int UnloadReference(VantorelHelper* helper, bool* failed = nullptr);
// True while an unloaded helper's record still holds a node the unload
// deletes (the host refused the deletion): the unload is not finished.
bool HasUnfinishedUnload(VantorelHelper* helper);
// Every record keeps the user's current edits; the user's renames of the
// helper's layers are noted. The collect generation advances. Throws
// HelperGoneError when code it calls out to deleted the helper.
void RememberOverrides(VantorelHelper* helper);
// What a lightened node's stand-in transform does with a move: ignores it
// (a shell that stays), or takes and notes it (a save's write, see
// WriteStandInController.h).
enum class StandInMoves { kIgnored, kTaken };
// Turns node into a light shell in place: with reference messages off, a
// placeholder object (when the node allows it), an EmptyController
// holding transform and no material. During an unload a selected node is
// deselected.
void LightenNode(INode* node, const Matrix3& transform, StandInMoves moves = StandInMoves::kIgnored);
// FALSE for a node without object and for Particle Flow sources, events
// and actions, whose objects must stay.
BOOL CanLightenNode(INode* node);
// Host notification 68 while an unload deletes: a node of the shell list
// (param) taken along with another node gets a shell node instead.
void OnUnloadNodePreDelete(void* param, NotifyInfo* info);
