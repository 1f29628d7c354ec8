// Parser of the host command language (internal to the interpreter).
#pragma once

#include "lang/Ast.h"

#include <string>
#include <string_view>

namespace hevra::lang {

struct ParseError {
    ast::Pos pos;
    std::string message;
};

// Limits that keep parsing and evaluation of hostile text bounded.
constexpr int kMaxNesting = 1000;   // nested blocks, parentheses, operators
constexpr int kMaxExprDepth = 500;  // height of one expression tree

// Parses a whole text. Throws ParseError.
ast::Program parse(std::string_view text, const std::string& sourceName);

// Stack guard shared by the parser and the evaluator: the outermost run arms
// it for its thread; stackLow() tells when the thread's stack is nearly used
// up, so that deep text gives an error instead of a crash.
void armStackGuard();
bool stackLow();

}  // namespace hevra::lang
