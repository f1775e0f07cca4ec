// The class descriptor of the host's own classes: ids, names and a factory
// given as data. The host's classes register theirs through
// RegisterHostClass (see CreateInstance.h, host::RegisterStdClasses).
#pragma once

#include <functional>
#include <utility>

#include "ClassDesc.h"
#include "WStr.h"

namespace host {

class StdClassDesc : public ClassDesc2 {
 public:
  StdClassDesc(SClass_ID sc, Class_ID cid, const MCHAR* name, const MCHAR* category,
               std::function<void*(BOOL loading)> create, bool isPublic = true)
      : sc_(sc), cid_(cid), name_(name), category_(category), create_(std::move(create)), public_(isPublic) {}

  int IsPublic() override { return public_ ? 1 : 0; }
  void* Create(BOOL loading = FALSE) override { return create_(loading); }
  const MCHAR* ClassName() override { return name_.data(); }
  SClass_ID SuperClassID() override { return sc_; }
  Class_ID ClassID() override { return cid_; }
  const MCHAR* Category() override { return category_.data(); }
  const MCHAR* InternalName() override { return name_.data(); }

 private:
  SClass_ID sc_;
  Class_ID cid_;
  WStr name_;
  WStr category_;
  std::function<void*(BOOL)> create_;
  bool public_;
};

// Registration of the host's own classes, one function per area; called
// once by RegisterStdClasses.
void RegisterDerivedObjectClasses();
void RegisterControlClasses();
void RegisterParamBlockClasses();
void RegisterParamBlockV1Class();
void RegisterStdObjectClasses();

}  // namespace host
