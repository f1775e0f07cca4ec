// Class descriptors: how the host learns a plug-in class's name, ids and
// factory. The host copies ClassName/Category at once: a plug-in may answer
// them from one shared text buffer that its next string load overwrites.
#pragma once

#include <vector>

#include "HostTypes.h"

class ReferenceMaker;
class FPInterface;

class HOST_API ClassDesc {
 public:
  virtual ~ClassDesc();
  virtual int IsPublic() = 0;
  virtual void* Create(BOOL loading = FALSE) = 0;
  virtual const MCHAR* ClassName() = 0;
  virtual const MCHAR* NonLocalizedClassName() { return ClassName(); }
  virtual SClass_ID SuperClassID() = 0;
  virtual Class_ID ClassID() = 0;
  virtual const MCHAR* Category() = 0;
  virtual HINSTANCE HInstance() { return nullptr; }
  virtual const MCHAR* InternalName() { return nullptr; }

  // Function-publishing interfaces bound to this class.
  int NumInterfaces() const { return static_cast<int>(interfaces_.size()); }
  FPInterface* GetInterfaceAt(int i) const;
  FPInterface* GetInterface(Interface_ID id) const;
  void AddInterface(FPInterface* fpi);
  void RemoveInterface(FPInterface* fpi);

 private:
  std::vector<FPInterface*> interfaces_;
};

class HOST_API ClassDesc2 : public ClassDesc {
 public:
  // Builds the class's automatic parameter blocks for a new object.
  virtual void MakeAutoParamBlocks(ReferenceMaker* owner);
};
