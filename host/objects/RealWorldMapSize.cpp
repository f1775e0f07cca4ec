/*
 * Publishes the interface's descriptor as one static, built on the first call.
 */
#include "RealWorldMapSize.h"

FPInterfaceDesc* IRealWorldMapSizeInterface::GetDesc() {
  static FPInterfaceDesc desc(RWMS_INTERFACE_ID, L"realWorldMapSizeInterface", 0, nullptr, FP_MIXIN, p_end);
  return &desc;
}
