// Class descriptors: how the host learns a plug-in class's name, ids and
// factory. The host copies ClassName/Category at once: a plug-in may answer
// them from one shared text buffer that its next string load overwrites.
#pragma once

#include <vector>

#include "HostTypes.h"

class ReferenceMaker;
class FPInterface;
class ParamBlockDesc2;
class IObjParam;
class Animatable;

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
  // Builds the class's automatic parameter blocks for a new object: one
  // block of each P_AUTO_CONSTRUCT description, put in the owner's slot
  // the description names.
  virtual void MakeAutoParamBlocks(ReferenceMaker* owner);

  // The parameter-block descriptions of the class (a description adds
  // itself when it is built with this descriptor and removes itself when
  // it is destroyed). Kept by ParamBlock2.cpp.
  int NumParamBlockDescs();
  ParamBlockDesc2* GetParamBlockDesc(int i);
  ParamBlockDesc2* GetParamBlockDescByID(short id);
  void AddParamBlockDesc(ParamBlockDesc2* pbd);
  void RemoveParamBlockDesc(ParamBlockDesc2* pbd);

  // The command panel shows obj's parameters: one automatic rollout for
  // each P_AUTO_UI description of the class whose block obj has, and
  // closes them again (ParamMap2.cpp).
  virtual void BeginEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* prev);
  virtual void EndEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* next);
};
