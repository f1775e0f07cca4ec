// The lexer of the script language: text to tokens, each with its line and
// column (1-based). Newlines are tokens, since they end statements and
// argument lists; comments and line continuations ("\" at a line's end)
// are dropped.
#pragma once

#include <vector>

#include "WStr.h"

namespace host::script {

enum class TokenKind { Integer, Float, String, Name, Ident, Path, Punct, Newline, End };

struct Token {
  TokenKind kind = TokenKind::End;
  WStr text;  // identifier, name, path, string contents, punctuation
  int intValue = 0;
  double floatValue = 0;
  int line = 1;
  int column = 1;
  bool spaceBefore = false;  // white space (or a line start) right before the token
};

// Throws ScriptError ("Syntax error") for text it cannot read.
std::vector<Token> Tokenize(const WStr& text);

// How a token reads in an error message.
WStr DescribeToken(const Token& t);

}  // namespace host::script
