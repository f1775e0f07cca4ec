// The syntax tree of a script. Every node keeps the line and column of its
// first token for error messages, and its depth, which the parser bounds so
// that evaluating or freeing a tree never runs out of stack.
#pragma once

#include <memory>
#include <vector>

#include "ScriptValue.h"

namespace host::script {

enum class NodeKind {
  Literal,   // value
  Ident,     // text
  Path,      // text ($name)
  ArrayLit,  // kids: elements
  PointLit,  // kids: x, y[, z]
  Block,     // kids: statements
  Property,  // kids[0] object, text: property name
  Index,     // kids[0] object, kids[1] index
  Call,      // kids[0] callee, then positional arguments, then keyword values (names)
  Negate,    // kids[0]
  Not,       // kids[0]
  And,       // kids[0], kids[1]
  Or,        // kids[0], kids[1]
  Binary,    // text: operator; kids[0], kids[1]
  As,        // kids[0]; text: class name
  Assign,    // text: "=", "+=" ...; kids[0] target, kids[1] value
  If,        // kids: condition, then [, else]
  ForIn,     // text: variable; kids: sequence, body; flag: collect
  ForRange,  // text: variable; kids: from, to, by (or null), body; flag: collect
  While,     // kids: condition, body
  DoWhile,   // kids: body, condition
  Undo,      // kids: mode, body [, label]
  FnDef,     // text: name; names: parameters; kids: keyword defaults (null = none) ..., body last
  Declare,   // flag: global; names; kids: initial values (null = none)
  Return,    // kids: value (or null)
};

struct Node {
  NodeKind kind = NodeKind::Literal;
  int line = 0;
  int column = 0;
  int depth = 1;
  WStr text;
  ScriptValue value;
  std::vector<std::unique_ptr<Node>> kids;
  std::vector<WStr> names;  // keyword argument names of a Call, parameters of a FnDef, names of a Declare
  int positional = 0;       // Call: positional argument count; FnDef: positional parameter count
  bool flag = false;
};

using NodePtr = std::unique_ptr<Node>;

// A parsed script. Functions a script defines keep their program alive.
struct Program {
  NodePtr root;
  WStr sourceName;
};

}  // namespace host::script
