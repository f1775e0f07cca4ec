// Making objects by class, and registering the host's own classes when the
// host library loads.
#include "CreateInstance.h"

#include "PluginLoader.h"
#include "StdClassDesc.h"

void* CreateInstance(SClass_ID superID, Class_ID classID) {
  host::RegisterStdClasses();
  const host::ClassEntry* e = host::FindClass(superID, classID);
  return e && e->desc ? e->desc->Create(FALSE) : nullptr;
}

namespace host {

void RegisterStdClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterDerivedObjectClasses();
  RegisterControlClasses();
  RegisterParamBlockClasses();
  RegisterParamBlockV1Class();
  RegisterStdObjectClasses();
}

}  // namespace host

namespace {
// At library load, so that scene files find the classes from the start.
const bool g_registered = (host::RegisterStdClasses(), true);
}  // namespace
