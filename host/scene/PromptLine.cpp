/*
 * Publishes the host's prompt line as a core interface with one function, displayTempPrompt, which
 * passes its text to the core interface's DisplayTempPrompt. The singleton is built on first use
 * and never freed.
 */
#include "PromptLine.h"

#include "Interface.h"

IPromptLine* IPromptLine::GetInstance() {
  static IPromptLine* instance = new IPromptLine();  // registered for the process
  return instance;
}

IPromptLine::IPromptLine() {
  LoadDescriptor(PROMPTLINE_INTERFACE, L"PromptLine", 0, nullptr, FP_CORE,
                 kDisplayTempPrompt, L"displayTempPrompt", 0, TYPE_VOID, 0, 1,
                   L"text", 0, TYPE_STRING,
                 p_end);
}

void IPromptLine::DisplayTempPrompt(const MCHAR* text) { GetCOREInterface()->DisplayTempPrompt(text); }

FPStatus IPromptLine::_dispatch_fn(FunctionID fid, TimeValue, FPValue&, FPParams* p) {
  // Any other ID, a missing parameter block or a wrong argument count is reported as an unknown
  // function.
  if (fid != kDisplayTempPrompt || !p || p->Count() != 1) return FPS_NO_SUCH_FUNCTION;
  DisplayTempPrompt(p->params[0].GetText().data());
  return FPS_OK;
}
