// Class descriptors keep the function-publishing interfaces bound to their
// class. The list does not own them: an interface description removes
// itself from its class when it is destroyed.
#include "ClassDesc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "ClassDescLife.h"
#include "FunctionPublishing.h"
#include "WStr.h"

namespace {

// Never destroyed: descriptors are destroyed at exit.
std::unordered_set<const ClassDesc*>& DestroyedDescs() {
  static auto* destroyed = new std::unordered_set<const ClassDesc*>();
  return *destroyed;
}

}  // namespace

ClassDesc::~ClassDesc() { DestroyedDescs().insert(this); }

bool host::IsClassDescDestroyed(const ClassDesc* cd) { return DestroyedDescs().count(cd) != 0; }

void host::NoteClassDescInUse(const ClassDesc* cd) { DestroyedDescs().erase(cd); }

void host::DescriptionOutlivedItsClass(const MCHAR* description) {
  std::fprintf(stderr, "host: the description \"%s\" was destroyed after the class descriptor it registered with\n",
               WStr(description ? description : L"").ToUTF8().c_str());
  std::abort();
}

FPInterface* ClassDesc::GetInterfaceAt(int i) const {
  if (i < 0 || i >= NumInterfaces()) return nullptr;
  return interfaces_[static_cast<size_t>(i)];
}

FPInterface* ClassDesc::GetInterface(Interface_ID id) const {
  for (FPInterface* fpi : interfaces_) {
    if (fpi->GetID() == id) return fpi;
  }
  return nullptr;
}

void ClassDesc::AddInterface(FPInterface* fpi) {
  if (!fpi || std::find(interfaces_.begin(), interfaces_.end(), fpi) != interfaces_.end()) return;
  interfaces_.push_back(fpi);
}

void ClassDesc::RemoveInterface(FPInterface* fpi) {
  interfaces_.erase(std::remove(interfaces_.begin(), interfaces_.end(), fpi), interfaces_.end());
}

// ClassDesc2's parameter-block descriptions and MakeAutoParamBlocks live
// with the parameter blocks (ParamBlock2.cpp).
