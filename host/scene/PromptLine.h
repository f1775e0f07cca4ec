// The prompt line's core interface ("PromptLine", GetCOREInterface(
// PROMPTLINE_INTERFACE)): what scripts and plug-ins show on the host's
// prompt line. Function 0 "displayTempPrompt" (text) shows a text for the
// host's usual time, as Interface::DisplayTempPrompt does with its default
// duration (nothing is displayed; the prompt line keeps the text).
#pragma once

#include "FunctionPublishing.h"

constexpr Interface_ID PROMPTLINE_INTERFACE(0x77ff1709, 0x19186e96);

class HOST_API IPromptLine : public FPStaticInterface {
 public:
  enum : FunctionID { kDisplayTempPrompt = 0 };
  // The host's prompt line, registered for the process.
  static IPromptLine* GetInstance();
  void DisplayTempPrompt(const MCHAR* text);
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

 private:
  IPromptLine();
};
