/*
 * Gives scripts the sub-anims of host objects. SubAnimOf checks the parent, then checks that the
 * index is an integer from 1 to the sub-anim count. It wraps the parent value and the zero-based
 * slot in a SubAnimValue. That object keeps its parent only as a script value, so each property
 * access goes through Parent() and fails once the parent is deleted. numsubs is registered as a
 * read-only property handler that answers for any host object.
 */
#include "SubAnimValue.h"

#include <string>

#include "Animatable.h"
#include "Control.h"
#include "ScriptBuiltins.h"
#include "ScriptHostObjects.h"

namespace host::script {
namespace {

class SubAnimValue : public ScriptObject {
 public:
  // index is zero-based: SubAnimOf has already turned the script's 1-based index into a slot.
  SubAnimValue(ScriptValue parent, int index) : parent_(std::move(parent)), index_(index) {}

  WStr Describe() const override {
    Animatable* parent = parent_.AsHostObject();
    // Describe never throws; a deleted parent shows as <deleted> instead.
    return WStr(L"SubAnim:") + (parent ? parent->SubAnimName(index_) : WStr(L"<deleted>"));
  }

  bool GetProperty(const WStr& name, ScriptValue& out) override {
    Animatable* parent = Parent();
    if (SameScriptName(name, L"controller")) {
      // A sub-anim that is not a controller casts to null and so reads as undefined.
      out = ScriptValue::HostObject(dynamic_cast<Control*>(parent->SubAnim(index_)));
      return true;
    }
    if (SameScriptName(name, L"name")) {
      out = ScriptValue::String(parent->SubAnimName(index_));
      return true;
    }
    return false;
  }

  // Assigning a controller puts it in this slot through the parent's own
  // assignment, with the notifications and undo records that brings; a
  // slot that does not take it is an error and keeps what it holds.
  bool SetProperty(const WStr& name, const ScriptValue& value) override {
    if (!SameScriptName(name, L"controller")) return false;
    Animatable* parent = Parent();
    auto* ctrl = dynamic_cast<Control*>(value.AsHostObject());
    if (!ctrl) throw ScriptError(L"Unable to convert", value.ToPrintString() + L" to type: Controller");
    // The range is checked again because the parent's sub-anim count may have shrunk since this
    // value was made. The message shows the 1-based index, so slot 2 reads as 3.
    if (index_ >= parent->NumSubs())
      throw ScriptError(L"Runtime error", WStr(L"Subanim index out of range: ") + std::to_wstring(index_ + 1).c_str());
    if (!parent->AssignController(ctrl, index_))
      throw ScriptError(L"Runtime error", WStr(L"cannot assign a controller to ") + parent->SubAnimName(index_));
    return true;
  }

 private:
  Animatable* Parent() const {
    Animatable* parent = parent_.AsHostObject();
    if (!parent) ThrowDeletedObject();
    return parent;
  }

  ScriptValue parent_;
  int index_;
};

// Runs at static initialisation. Only a getter is registered, so numsubs cannot be set.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterHostObjectProperties(
      [](Animatable* anim, const WStr& name, ScriptValue& out) {
        if (!SameScriptName(name, L"numsubs")) return false;
        out = ScriptValue::Integer(anim->NumSubs());
        return true;
      },
      nullptr);
  return true;
}();

}  // namespace

ScriptValue SubAnimOf(const ScriptValue& parent, const ScriptValue& index) {
  Animatable* anim = parent.AsHostObject();
  if (!anim) ThrowDeletedObject();
  if (index.kind() != ScriptValue::Kind::Integer)
    throw ScriptError(L"Unable to convert", index.ToPrintString() + L" to type: Integer");
  const int i = index.AsInt();
  // With 3 sub-anims, indices 1 to 3 pass and 0 or 4 is an error. Index 2 is stored as slot 1.
  if (i < 1 || i > anim->NumSubs())
    throw ScriptError(L"Runtime error", L"Subanim index out of range: " + index.ToPrintString());
  return ScriptValue::Object(std::make_shared<SubAnimValue>(parent, i - 1));
}

}  // namespace host::script
