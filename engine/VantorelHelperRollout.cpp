// The helper's rollout in the command panel: the class descriptor opens the
// automatic rollout of "VantorelHelper_Parameters", then the helper's own
// procedure is installed for its buttons; closing leaves it to the
// descriptor (the rollout deletes the procedure).
#include "core/ClassDescriptors.h"
#include "engine/VantorelHelper.h"
#include "engine/VantorelHelperDlgProc.h"

void VantorelHelper::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
  GetVantorelHelperDesc()->BeginEditParams(ip, this, flags, prev);
  GetVantorelHelperParamBlockDesc()->SetUserDlgProc(new VantorelHelperDlgProc(this));
}

void VantorelHelper::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
  GetVantorelHelperDesc()->EndEditParams(ip, this, flags, next);
}
