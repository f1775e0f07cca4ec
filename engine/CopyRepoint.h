// A duplicated reference's content pointing at its own nodes. The copy's
// records carry clones of the objects the user changed; such an object was
// cloned together with the helper, before the copy had nodes of its own, so
// where it points at a node of the reference's content (a forest's area, a
// rail, a morph target) it still points at the original's node. Once the
// copy has loaded its file, those references move to the copy's node of the
// same record name, so that neither reference holds the other's content.
#pragma once

class VantorelHelper;

// Repoints what the copy's content (its nodes' objects and controllers and
// its records) references among the original's nodes to the copy's nodes
// that stand for them. Nothing the original's content also reaches is
// changed.
void RepointCopyAtItsOwnNodes(VantorelHelper* original, VantorelHelper* copy);
