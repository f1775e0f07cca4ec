/*
 * Checks a helper pointer by address against the table of all live helpers.
 */
#include "engine/HelperSnapshot.h"

#include "engine/VantorelHelper.h"

bool IsLiveHelper(VantorelHelper* helper) {
  for (VantorelHelper* live : GetAllHelpers())
    if (live == helper) return true;
  return false;
}
