// The parser of the script language: tokens to a syntax tree.
//
// Grammar (names and keywords case-insensitive; ";" and newlines end
// expressions; a newline inside parentheses of an array, after an operator,
// "then", "else", "do" and similar words continues the expression):
//   expr     := if expr then expr [else expr] | if expr do expr
//             | for v in expr (do|collect) expr | for v = expr to expr [by expr] (do|collect) expr
//             | while expr do expr | do expr while expr
//             | undo ["label"] (on|off|true|false|operand) expr
//             | (fn|function) name {param | param:default} = expr
//             | (local|global) name [= expr] {, name [= expr]} | return [expr]
//             | operand (=|+=|-=|*=|/=) expr | or
//   or := and {or and}    and := not {and not}    not := not not | compare
//   compare := sum [(==|!=|<|>|<=|>=) sum]    sum := product {(+|-) product}
//   product := as {(*|/) as}    as := unary {as classname}    unary := - unary | call
//   call := operand () | operand {argument}    argument := name: operand | operand
//   operand := primary {.name | [expr]}
//   primary := number | string | @"verbatim" | #name | $path | true | false | undefined | ok
//            | name | ( expr {; expr} ) | #( expr {, expr} ) | [ expr, expr, expr ]
// A "[" right after an operand indexes it; after a blank, in argument
// position, it starts a point.
// Arguments follow their function on the same line, by juxtaposition, as
// in GetINISetting (getMAXIniFile()) "Vantorel" "key".
#pragma once

#include <memory>

#include "ScriptAst.h"

namespace host::script {

// Nesting limit of the syntax tree (parentheses, operators, chains).
constexpr int kMaxNesting = 200;

// Throws ScriptError ("Syntax error") with the line and column.
std::shared_ptr<Program> Parse(const WStr& text, const WStr& sourceName);

}  // namespace host::script
