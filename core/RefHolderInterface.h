// The function-published face of RefHolder ("RefHolder" in scripts): one
// function, SetNumRefs, that sets the holder's number of reference slots.
#pragma once

#include "FunctionPublishing.h"

class RefHolderInterface : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override;
  // Function 0 sets the slot count from the first argument; any other id
  // answers FPS_NO_SUCH_FUNCTION. A call without an argument throws the
  // host's argument-index exception; a count the holder refuses throws a
  // MAXException and leaves the count as it was.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

  // Implemented by the holder: answers FALSE and changes nothing for a
  // count it refuses.
  virtual BOOL SetNumRefs(int count) = 0;
  // The interface for its own id, otherwise whatever the holder answers.
  virtual FPInterface* GetInterface(Interface_ID id) = 0;
};
