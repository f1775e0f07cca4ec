// Script built-ins of the Biped's Animation Workbench and the Track View
// selection set it shows:
//
//   openWorkbench()              opens the "Animation Workbench" window
//                                (or brings it to the front); answers ok
//   closeWorkbench()             closes it; false when it was not open
//   TrackViewNodes.selection_set_manager.MZWB_Track_Set
//                                the Workbench's track set (its tracks:
//                                .numsubs, set[i].controller)
//   deleteTrackViewController parent ctrl
//                                takes ctrl out of a track set; an error
//                                for another parent or a controller the
//                                set does not hold
#include "AnimationWorkbench.h"
#include "Control.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

ScriptValue DeleteTrackViewController(ScriptCall& call) {
  call.RequireArgs(2);
  Animatable* parent = call.args[0].AsHostObject();
  if (!parent || parent != WorkbenchTrackSet())
    throw ScriptError(L"Runtime error", call.args[0].ToPrintString() + L" is not a Track View node");
  auto* ctrl = dynamic_cast<Control*>(call.args[1].AsHostObject());
  if (!ctrl) throw ScriptError(L"Unable to convert", call.args[1].ToPrintString() + L" to type: Controller");
  if (!RemoveFromWorkbenchTrackSet(ctrl))
    throw ScriptError(L"Runtime error", L"the controller is not in " + call.args[0].ToPrintString());
  return ScriptValue::Ok();
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptFunction(L"openWorkbench", [](ScriptCall& call) {
    call.RequireArgs(0);
    OpenAnimationWorkbench();
    return ScriptValue::Ok();
  });
  RegisterScriptFunction(L"closeWorkbench", [](ScriptCall& call) {
    call.RequireArgs(0);
    return ScriptValue::Bool(CloseAnimationWorkbench() != FALSE);
  });
  RegisterScriptFunction(L"deleteTrackViewController", DeleteTrackViewController);

  auto manager = std::make_shared<ScriptStructObject>(L"<TrackViewNode:selection_set_manager>");
  manager->Property(kWorkbenchTrackSetName, [] { return ScriptValue::HostObject(WorkbenchTrackSet()); });
  auto trackView = std::make_shared<ScriptStructObject>(L"<TrackViewNode:TrackViewNodes>");
  trackView->Property(L"selection_set_manager", [manager] { return ScriptValue::Object(manager); });
  RegisterScriptGlobal(L"TrackViewNodes", [trackView] { return ScriptValue::Object(trackView); });
  return true;
}();

}  // namespace
}  // namespace host
