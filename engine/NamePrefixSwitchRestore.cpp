#include "engine/NamePrefixSwitchRestore.h"

#include "engine/ReferenceLayers.h"
#include "engine/VantorelHelper.h"

NamePrefixSwitchRestore::NamePrefixSwitchRestore(VantorelHelper* helper, BOOL was, BOOL now)
    : helper_(helper), was_(was), now_(now) {}

// The names go from the state the helper last applied (its cached prefix
// state) to the recorded one, so that a pass that found them elsewhere
// still ends with names that match the setting.
void NamePrefixSwitchRestore::Restore(int /*isUndo*/) {
  if (VantorelHelper* helper = helper_.Get()) SwitchNamePrefix(helper, helper->GetCachedUseNamePrefix(), was_);
}

void NamePrefixSwitchRestore::Redo() {
  if (VantorelHelper* helper = helper_.Get()) SwitchNamePrefix(helper, helper->GetCachedUseNamePrefix(), now_);
}
