// Syntax tree of the host command language (internal to the interpreter).
#pragma once

#include "lang/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace hevra::lang::ast {

struct Pos {
    int line = 1;
    int column = 1;
};

enum class Op {
    None,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Lt,
    Le,
    Gt,
    Ge,
    Eq,
    Ne,
    Neg,
    Not,
    Set,
    AddSet,
    SubSet,
    MulSet,
    DivSet,
};

const char* opText(Op op);

enum class ExprKind {
    Literal,   // literal
    Var,       // $name, $name[a]
    Assign,    // $name op= b, $name[a] op= b
    IncDec,    // $name++ / --$name[a]; delta in `delta`, prefix in `prefix`
    Unary,     // op a
    Binary,    // a op b
    And,       // a && b
    Or,        // a || b
    ArrayLit,  // {list}
    Call,      // name(list)
    Command,   // name args (command form, as a statement or between backquotes)
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct CmdArg {
    ExprPtr expr;  // a flag is a string literal with isFlag set
    bool isFlag = false;
};

struct Expr {
    ExprKind kind = ExprKind::Literal;
    Pos pos;
    int depth = 1;  // nesting under this node: a chain of one operator kind (a + b - c) counts once
    Op op = Op::None;
    Value literal;
    std::string name;  // variable (without '$'), procedure or command
    ExprPtr a, b;
    std::vector<ExprPtr> list;
    std::vector<CmdArg> args;
    int delta = 0;
    bool prefix = false;

    Expr() = default;
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
    // A long chain of operators (a + b + c ...) hangs off the left operand;
    // it is taken apart in a loop, not by recursion.
    ~Expr()
    {
        ExprPtr next = std::move(a);
        while (next && next->a) {
            ExprPtr after = std::move(next->a);
            next = std::move(after);
        }
    }
};

enum class StmtKind { Empty, Expr, Decl, Block, If, While, For, ForIn, Break, Continue, Return };

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;

struct Declarator {
    std::string name;
    Pos pos;
    bool isArray = false;
    ExprPtr size;  // int $a[3]
    ExprPtr init;
};

struct Stmt {
    StmtKind kind = StmtKind::Empty;
    Pos pos;
    ExprPtr expr;                   // Expr, If/While/For condition, Return value, ForIn array
    std::vector<ExprPtr> inits;     // For
    std::vector<ExprPtr> steps;     // For
    std::vector<StmtPtr> body;      // Block
    StmtPtr then, otherwise;        // If; loop body in `then`
    Kind declType = Kind::None;     // Decl: scalar kind of the declarators
    bool isGlobal = false;          // Decl
    std::vector<Declarator> decls;  // Decl
    std::string varName;            // ForIn
    Pos varPos;                     // ForIn
};

struct Param {
    std::string name;
    Kind type = Kind::None;
};

struct Module;

struct ProcDef {
    std::string name;
    Pos pos;
    bool isGlobal = false;
    Kind returnType = Kind::None;  // None: returns nothing
    std::vector<Param> params;
    std::vector<StmtPtr> body;
    std::shared_ptr<const std::string> source;
    // The text's module: held for global procedures (they outlive the run
    // and may call the text's local procedures), weak for local ones.
    std::shared_ptr<Module> module;
    std::weak_ptr<Module> weakModule;
};

struct Program {
    std::shared_ptr<const std::string> source;
    std::vector<StmtPtr> stmts;
    std::vector<std::shared_ptr<ProcDef>> procs;
};

}  // namespace hevra::lang::ast
