// Values of the host's script language. A value is undefined, ok, a
// boolean, an integer (32 bits, wrapping as the language's integers do), a
// float, a string, a #name, an array, a point of two, three or four
// components, a colour, a matrix (four rows of three), a host object, a
// published interface, a function, or a host-defined script object
// (LayerManager, actionMan, a dialog). The reference system and the plug-in, not scripts, decide how
// long host objects and interfaces live: a value holds a host object by its
// handle, and an interface together with what keeps it alive (the object it
// belongs to, by handle, or its core registration), so a value whose
// object is gone answers null instead of a freed pointer.
// Arrays are shared (two variables may name one array) and never change
// after they are made, so they cannot hold themselves.
#pragma once

#include <memory>
#include <vector>

#include "Geometry.h"
#include "WStr.h"

class Animatable;
class FPInterface;

namespace host {

class ScriptValue;
class ScriptCallable;
class ScriptObject;

class HOST_API ScriptValue {
 public:
  enum class Kind {
    Undefined,
    Ok,
    Bool,
    Integer,
    Float,
    String,
    Name,
    Array,
    Point3,
    Color,
    HostObject,
    Interface,
    Function,
    Object,
    Point2,
    Point4,
    Matrix3
  };

  ScriptValue() = default;
  static ScriptValue Undefined() { return ScriptValue(); }
  static ScriptValue Ok();
  static ScriptValue Bool(bool b);
  static ScriptValue Integer(int i);
  static ScriptValue Float(double f);
  static ScriptValue String(const WStr& s);
  static ScriptValue Name(const WStr& s);
  // Fails (a runtime error) when an element nests arrays too deeply.
  static ScriptValue Array(std::vector<ScriptValue> items);
  static ScriptValue Point3(const ::Point3& p);
  static ScriptValue Point2(const ::Point2& p);
  static ScriptValue Point4(const ::Point4& p);
  static ScriptValue Matrix3(const ::Matrix3& m);
  // Components 0..255 as scripts write them.
  static ScriptValue Color(float r, float g, float b);
  static ScriptValue HostObject(Animatable* anim);  // null gives undefined
  // An interface of the object owner (a mixin): valid while owner lives.
  static ScriptValue Interface(FPInterface* fpi, Animatable* owner);
  // An interface found elsewhere (a core interface, a function's result):
  // a registered core interface is valid while it stays registered; an
  // interface that is itself an animatable, while that animatable lives.
  // Null, or an interface of which neither can be known, gives undefined.
  static ScriptValue Interface(FPInterface* fpi);
  static ScriptValue Function(std::shared_ptr<ScriptCallable> fn);
  static ScriptValue Object(std::shared_ptr<ScriptObject> obj);

  Kind kind() const { return kind_; }
  bool IsUndefined() const { return kind_ == Kind::Undefined; }
  bool IsNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Float; }

  bool AsBool() const { return kind_ == Kind::Bool && b_; }
  int AsInt() const { return kind_ == Kind::Integer ? i_ : 0; }
  double AsFloat() const {
    return kind_ == Kind::Integer ? static_cast<double>(i_) : (kind_ == Kind::Float ? f_ : 0.0);
  }
  const WStr& Text() const { return s_; }         // String and Name
  const std::vector<ScriptValue>& Items() const;  // Array (empty for others)
  // The x, y, z of a point or the r, g, b of a colour (zero for others).
  ::Point3 AsPoint3() const;
  // The components of a two- or four-component point (zero for others).
  ::Point2 AsPoint2() const;
  ::Point4 AsPoint4() const;
  // The rows of a matrix (the identity for others).
  ::Matrix3 AsMatrix3() const;
  // The object, or null when this is not a host object or its object has
  // been deleted since.
  Animatable* AsHostObject() const;
  // A host object whose object has been deleted.
  bool IsDeletedHostObject() const { return kind_ == Kind::HostObject && !AsHostObject(); }
  // The interface, or null when this is not one or what kept it alive (its
  // object, its core registration) is gone.
  FPInterface* AsInterface() const;
  // An interface whose object has been deleted (or that was unregistered).
  bool IsDeletedInterface() const { return kind_ == Kind::Interface && !AsInterface(); }
  std::shared_ptr<ScriptCallable> AsFunction() const;
  std::shared_ptr<ScriptObject> AsObject() const;

  // The text print shows (strings quoted, names with #).
  WStr ToPrintString() const;
  // The text format and "as string" give (strings and names bare).
  WStr ToDisplayString() const;
  // Equality as the language's == (strings case-sensitive, numbers by value).
  bool Equals(const ScriptValue& o) const;
  // The nesting depth of arrays (0 for a value that is not an array).
  int ArrayDepth() const { return depth_; }

 private:
  // Kept small: evaluation holds many values on the stack.
  Kind kind_ = Kind::Undefined;
  int depth_ = 0;
  union {
    double f_ = 0;
    bool b_;
    int i_;
    unsigned long long handle_;  // of a host object
  };
  WStr s_;
  // The array, point, colour, matrix, function, object or interface
  // binding.
  std::shared_ptr<const void> ptr_;
};

// A script error raised by a built-in: a category ("Runtime error", "Type
// error", "Argument count error" ...) and a message. The runner adds the
// line and column of the call.
class HOST_API ScriptError {
 public:
  ScriptError(WStr category, WStr message, int line = 0, int column = 0)
      : category(std::move(category)), message(std::move(message)), line(line), column(column) {}
  // "-- Category: message (line L, column C)".
  WStr Text() const;

  WStr category;
  WStr message;
  int line;
  int column;
};

// The language's conversion error: v cannot be taken as a value of type
// (a type name as scripts see it: "String", "Boolean", "Float" ...).
[[noreturn]] HOST_API void ThrowCannotConvert(const ScriptValue& v, const wchar_t* type);
// v's text; a conversion error unless v is a string.
HOST_API const WStr& AsScriptString(const ScriptValue& v);
// v as a boolean; a conversion error unless v is one.
HOST_API bool AsScriptBool(const ScriptValue& v);

// The arguments of one call: positional values, then name:value keywords.
struct HOST_API ScriptCall {
  WStr name;  // what is called, for messages
  std::vector<ScriptValue> args;
  std::vector<std::pair<WStr, ScriptValue>> keywords;

  // The keyword argument of this name (case-insensitive), or null.
  const ScriptValue* Keyword(const WStr& keyword) const;
  // Throws an argument count error unless exactly n positional arguments came.
  void RequireArgs(int n) const;
  // The text of argument i; throws a type error when it is not a string.
  const WStr& StringArg(int i) const;
  // Argument i as a boolean; throws a type error when it is not one.
  bool BoolArg(int i) const;
};

class HOST_API ScriptCallable {
 public:
  virtual ~ScriptCallable() = default;
  virtual ScriptValue Call(ScriptCall& call) = 0;
  virtual WStr Describe() const = 0;
};

// An object scripts reach by name, with properties and methods (a method
// is a property whose value is a function).
class HOST_API ScriptObject {
 public:
  virtual ~ScriptObject() = default;
  virtual WStr Describe() const = 0;
  // Answers false for a property the object does not have.
  virtual bool GetProperty(const WStr& name, ScriptValue& out);
  virtual bool SetProperty(const WStr& name, const ScriptValue& value);
  // DestroyDialog on this object; answers false when it is not a dialog.
  virtual bool DestroyDialog() { return false; }
};

// A name-case-insensitive comparison, as the language compares names.
HOST_API bool SameScriptName(const WStr& a, const WStr& b);

}  // namespace host
