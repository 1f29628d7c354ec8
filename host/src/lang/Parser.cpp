/*
 * Turns command text into a Program: a list of top-level statements plus the procedure definitions
 * found in it. A recursive-descent Parser moves one offset, p_, through the text, skipping blanks
 * and comments as each rule needs, and builds Stmt and Expr nodes stamped with line and column.
 * Any error throws ParseError from the offset where it was found, so parse returns a whole Program
 * or nothing. Depth is bounded twice: Nest guards count recursion and ask stackLow(), whose limit
 * armStackGuard must have set on the thread, and finish() measures expression depth against
 * kMaxExprDepth.
 */
#include "lang/Parser.h"

#include "base/text.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hevra::lang {

using namespace ast;

// Gives the source spelling of an operator. Neg and Sub both give "-"; Op::None, and any value not
// listed, give "?".
const char* ast::opText(Op op)
{
    switch (op) {
        case Op::Add:
            return "+";
        case Op::Sub:
            return "-";
        case Op::Mul:
            return "*";
        case Op::Div:
            return "/";
        case Op::Mod:
            return "%";
        case Op::Lt:
            return "<";
        case Op::Le:
            return "<=";
        case Op::Gt:
            return ">";
        case Op::Ge:
            return ">=";
        case Op::Eq:
            return "==";
        case Op::Ne:
            return "!=";
        case Op::Neg:
            return "-";
        case Op::Not:
            return "!";
        case Op::Set:
            return "=";
        case Op::AddSet:
            return "+=";
        case Op::SubSet:
            return "-=";
        case Op::MulSet:
            return "*=";
        case Op::DivSet:
            return "/=";
        case Op::None:
            break;
    }
    return "?";
}

// ---------------------------------------------------------------------------
// Stack guard

namespace {
// Lowest address of this thread's stack, read once per thread; it stays 0 when the bounds cannot
// be read.
thread_local std::uintptr_t t_stackLow = 0;
// Set before the bounds are queried, so a failed query is not tried again on this thread.
thread_local bool t_haveBounds = false;
// Frames below this address count as "stack low". It is 0 until armStackGuard runs on the thread,
// and while it is 0 stackLow() never reports low.
thread_local std::uintptr_t t_stackLimit = 0;

// The guard compares frame addresses against a limit placed above the low end of the stack, so it
// counts on the stack growing toward lower addresses.
std::uintptr_t frameAddress()
{
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}
}  // namespace

// Sets the limit from the calling frame: a reserve of half the space between the stack's low end
// and this frame, at most 512 KiB, is kept free. Example: 8 MiB of stack left gives a limit 512
// KiB above the low end; 600 KiB left gives a limit 300 KiB above it. Only the low end is cached,
// so arming again from another frame recomputes the limit.
void armStackGuard()
{
    std::uintptr_t here = frameAddress();
    if (!t_haveBounds) {
        t_haveBounds = true;
        pthread_attr_t attr;
        // pthread_getattr_np is a GNU extension; when it or pthread_attr_getstack fails,
        // t_stackLow stays 0 and the fallback below is used.
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* addr = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0) t_stackLow = reinterpret_cast<std::uintptr_t>(addr);
            pthread_attr_destroy(&attr);
        }
    }
    const std::uintptr_t oneMiB = 1u << 20;
    std::uintptr_t low = t_stackLow;
    // With no known low end, or one not below this frame, the code assumes one MiB of stack below
    // here (clamped at address 0). That gives a 512 KiB reserve, so about half a MiB of deeper
    // frames are allowed.
    if (low == 0 || low >= here)  // unknown bounds: allow one MiB from here
        low = here > oneMiB ? here - oneMiB : 0;
    std::uintptr_t avail = here - low;
    std::uintptr_t reserve = std::min<std::uintptr_t>(512 * 1024, avail / 2);
    t_stackLimit = low + reserve;
}

// True once the current frame lies below the armed limit; the Nest guard then stops parsing
// instead of recursing further.
bool stackLow()
{
    return frameAddress() < t_stackLimit;
}

// ---------------------------------------------------------------------------
// Parser

namespace {

// The line feed is left out: it ends a statement and is handled apart from blanks.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isIdentChar(char c)
{
    return isIdentStart(c) || isDigit(c);
}
// Characters of an unquoted word of a command-form call.
bool isWordChar(char c)
{
    // Control characters, space and DEL end a word. The characters below start another kind of
    // argument or end the statement. '/' and '-' stay word characters, so comments inside a word
    // are stopped by the word loop in parseCommandArgs, and flags stay whole.
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
    switch (c) {
        case ';':
        case '"':
        case '`':
        case '(':
        case ')':
        case '{':
        case '}':
        case '$':
            return false;
        default:
            return true;
    }
}

// Sets `kind` only when `w` is one of the three type words; otherwise `kind` is left untouched.
bool typeWord(const std::string& w, Kind& kind)
{
    if (w == "int")
        kind = Kind::Int;
    else if (w == "float")
        kind = Kind::Float;
    else if (w == "string")
        kind = Kind::String;
    else
        return false;
    return true;
}

// Used to refuse these words as procedure names and to keep them from being read as a call-form
// call in an expression.
bool reservedWord(const std::string& w)
{
    static const char* const words[] = {"if",   "else",   "while", "for",   "in",     "break", "continue", "return",
                                        "proc", "global", "int",   "float", "string", "true",  "false",    "nan"};
    for (const char* r : words)
        if (w == r) return true;
    return false;
}

// A number as the lexer reads it: an int when whole and within 32 bits.
bool numberValue(std::string_view text, Value& out)
{
    double d;
    bool isInteger;
    long long i = 0;
    if (!text::parseNumber(text, d, isInteger, i)) return false;
    if (isInteger && i >= -2147483648LL && i <= 2147483647LL)
        out = Value(static_cast<int>(i));
    else
        out = Value(d);
    return true;
}

// One Parser reads one text. run() moves the Program out, so it is meant to be called once.
class Parser {
public:
    // lineStarts_ holds the offset of each line's first byte, beginning with 0. Example: "a\nbc"
    // gives {0, 2}. The source name is held in a shared string so every ProcDef can point at the
    // same one.
    Parser(std::string_view text, const std::string& sourceName) : s_(text)
    {
        lineStarts_.push_back(0);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') lineStarts_.push_back(i + 1);
        prog_.source = std::make_shared<const std::string>(sourceName);
    }

    // A '}' at the top level has no block to close and is an error. parseStatement returns null
    // for a procedure definition, which goes to prog_.procs instead of the statement list.
    Program run()
    {
        for (;;) {
            skipSeparators();
            if (atEnd()) break;
            if (peek() == '}') fail(p_, "Syntax error: unexpected \"}\".");
            StmtPtr st = parseStatement();
            if (st) prog_.stmts.push_back(std::move(st));
        }
        return std::move(prog_);
    }

private:
    // A view of the caller's text, not a copy: the text must outlive the parser.
    std::string_view s_;
    size_t p_ = 0;
    std::vector<size_t> lineStarts_;
    Program prog_;
    // Count of live Nest guards, checked against kMaxNesting.
    int nest_ = 0;
    // Count of open ( [ { in expressions. While it is above 0, line feeds before operators are
    // blanks instead of statement ends.
    int parenDepth_ = 0;
    // Loops enclosing the statement being parsed; break and continue need it above 0. It is reset
    // to 0 inside a procedure body.
    int loopDepth_ = 0;
    // Open braces; procedure definitions are refused while it is above 0.
    int blockDepth_ = 0;
    // inProc_ allows `return`; procReturns_ says whether it may carry a value; procName_ names the
    // procedure in that error.
    bool inProc_ = false;
    bool procReturns_ = false;
    std::string procName_;

    struct Nest {
        Parser& parser;
        // Undoes its own increment before failing, because a constructor that throws never reaches
        // the destructor.
        Nest(Parser& p, size_t at) : parser(p)
        {
            if (++parser.nest_ > kMaxNesting || stackLow()) {
                --parser.nest_;
                parser.fail(at, "Text nested too deep.");
            }
        }
        ~Nest() { --parser.nest_; }
    };

    // --- positions and errors

    Pos posAt(size_t off) const
    {
        auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), off);
        size_t line = static_cast<size_t>(it - lineStarts_.begin());  // 1-based
        size_t start = lineStarts_[line - 1];
        Pos pos;
        pos.line = static_cast<int>(line);
        pos.column = static_cast<int>(off - start + 1);
        return pos;
    }

    // Every syntax error unwinds through here out of parse(); nothing the parser has built so far
    // is kept.
    [[noreturn]] void fail(size_t at, std::string message) const { throw ParseError{posAt(at), std::move(message)}; }

    // Describes what stands at `at` for an error message: up to 20 bytes, stopping at a blank or
    // line feed, but always at least one byte. Text holding a NUL is named instead of quoted.
    std::string found(size_t at) const
    {
        if (at >= s_.size()) return "end of text";
        if (s_[at] == '\n') return "end of line";
        size_t end = at;
        while (end < s_.size() && end - at < 20 && !isBlank(s_[end]) && s_[end] != '\n') ++end;
        if (end == at) ++end;
        std::string piece(s_.substr(at, end - at));
        if (piece.find('\0') != std::string::npos) return "a NUL byte";
        return text::quote(piece);
    }

    [[noreturn]] void expected(const std::string& what) const
    {
        fail(p_, "Syntax error: expected " + what + ", found " + found(p_) + ".");
    }

    // --- characters

    bool atEnd() const { return p_ >= s_.size(); }
    // Gives '\0' past the end of the text.
    char peek(size_t ahead = 0) const { return p_ + ahead < s_.size() ? s_[p_ + ahead] : '\0'; }
    bool startsWith(const char* t) const
    {
        size_t n = std::char_traits<char>::length(t);
        // Checks the remaining length first, so the comparison never reads past the end.
        return s_.size() - p_ >= n && s_.compare(p_, n, t) == 0;
    }

    // Skips blanks and comments; line feeds too when `newlines`.
    void skipSpace(bool newlines)
    {
        while (p_ < s_.size()) {
            char c = s_[p_];
            if (isBlank(c)) {
                ++p_;
            } else if (c == '\n') {
                if (!newlines) return;
                ++p_;
            } else if (c == '/' && peek(1) == '/') {
                while (p_ < s_.size() && s_[p_] != '\n') ++p_;
            } else if (c == '/' && peek(1) == '*') {
                size_t end = s_.find("*/", p_ + 2);
                if (end == std::string_view::npos) fail(p_, "Syntax error: unterminated comment.");
                p_ = end + 2;
            } else {
                return;
            }
        }
    }

    // Blanks before an operator: line feeds end a statement unless inside
    // parentheses, brackets or braces.
    void skipOperatorSpace() { skipSpace(parenDepth_ > 0); }

    // Swallows any run of blanks, line feeds, comments and ';'. Empty statements between
    // statements therefore make no nodes.
    void skipSeparators()
    {
        for (;;) {
            skipSpace(true);
            if (peek() == ';' && !atEnd())
                ++p_;
            else
                return;
        }
    }

    // The error quotes the expected character and says what was found instead.
    void expectChar(char c)
    {
        if (atEnd() || peek() != c) expected(std::string("\"") + c + "\"");
        ++p_;
    }

    std::string peekIdent() const
    {
        // Returns an empty name when the text does not start an identifier here.
        size_t e = p_;
        if (e < s_.size() && isIdentStart(s_[e]))
            while (e < s_.size() && isIdentChar(s_[e])) ++e;
        return std::string(s_.substr(p_, e - p_));
    }

    std::string readIdent()
    {
        std::string w = peekIdent();
        p_ += w.size();
        return w;
    }

    // The end of a simple statement: ';', a line feed, the end of the text,
    // or the '}' that closes the block.
    void expectEnd()
    {
        // A ';' or line feed is consumed. A '}' is left in place for parseBlock to close the
        // block, so `{ a }` needs no ';'.
        skipSpace(false);
        if (atEnd()) return;
        char c = peek();
        if (c == ';' || c == '\n') {
            ++p_;
            return;
        }
        if (c == '}') return;
        expected("\";\" or end of line");
    }

    // --- nodes

    ExprPtr node(ExprKind kind, size_t at)
    {
        // Each node's position is found by a binary search over lineStarts_.
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->pos = posAt(at);
        return e;
    }

    // Out of line: keeps GCC 12's -Wfree-nonheap-object false alarm on
    // std::variant moves away.
    [[gnu::noinline]] ExprPtr literalNode(size_t at, Value v)
    {
        ExprPtr e = node(ExprKind::Literal, at);
        e->literal = std::move(v);
        return e;
    }

    ExprPtr finish(ExprPtr e)
    {
        // Depth is one more than the deepest operand. When the left operand has the same ExprKind,
        // it counts one level less. The test compares node kinds only, so any Binary left operand
        // counts whatever its operator is. Example: for ($a + $b) + $c the inner sum has depth 2;
        // the outer starts from 2 - 1, the variable $c adds 1, and the outer sum also has depth 2.
        // Nesting on the right, as in $a + ($b + $c), grows by one each time.
        int d = 0;
        // The left operand of a chain of one operator kind (a + b + c ...,
        // a && b && c ...) continues the chain: it adds no nesting, and the
        // interpreter runs such chains in a loop.
        const bool chain = (e->kind == ExprKind::Binary || e->kind == ExprKind::And || e->kind == ExprKind::Or) &&
                           e->a && e->a->kind == e->kind;
        if (chain)
            d = e->a->depth - 1;
        else if (e->a)
            d = std::max(d, e->a->depth);
        if (e->b) d = std::max(d, e->b->depth);
        for (const auto& x : e->list) d = std::max(d, x->depth);
        for (const auto& x : e->args) d = std::max(d, x.expr->depth);
        e->depth = d + 1;
        // The error points at the node that passed the limit.
        if (e->depth > kMaxExprDepth) throw ParseError{e->pos, "Expression too complex."};
        return e;
    }

    StmtPtr stmt(StmtKind kind, size_t at)
    {
        auto st = std::make_unique<Stmt>();
        st->kind = kind;
        st->pos = posAt(at);
        return st;
    }

    // --- statements

    StmtPtr parseStatement()
    {
        // The guard is taken after skipping space, so a nesting error points at the statement
        // itself.
        skipSpace(true);
        Nest guard(*this, p_);
        size_t start = p_;
        if (atEnd()) expected("a statement");
        char c = peek();
        if (c == '{') return parseBlock();
        if (c == ';') {
            ++p_;
            return stmt(StmtKind::Empty, start);
        }
        if (isIdentStart(c)) {
            std::string w = peekIdent();
            Kind type;
            if (w == "if") return parseIf();
            if (w == "while") return parseWhile();
            if (w == "for") return parseFor();
            // break and continue are checked at parse time, so one outside a loop keeps the whole
            // text from running.
            if (w == "break" || w == "continue") {
                if (loopDepth_ == 0) fail(start, "Syntax error: \"" + w + "\" outside a loop.");
                p_ += w.size();
                expectEnd();
                return stmt(w == "break" ? StmtKind::Break : StmtKind::Continue, start);
            }
            if (w == "return") return parseReturn();
            if (w == "else") fail(start, "Syntax error: \"else\" without \"if\".");
            if (w == "proc") return parseProc(false, start);
            if (w == "global") {
                // For `global proc` the position is left at "proc"; for `global int ...` it is
                // left at the type word, which parseDecl reads.
                p_ += w.size();
                skipSpace(true);
                std::string next = peekIdent();
                if (next == "proc") return parseProc(true, start);
                if (typeWord(next, type)) return parseDecl(true, start);
                expected("\"proc\" or a type after \"global\"");
            }
            if (typeWord(w, type)) return parseDecl(false, start);
            // A word followed directly by '(' is a call-form call parsed as an expression. A word
            // followed by anything else, a blank included, starts command form. Example:
            // `print($x)` is call form, and `print ($x)` is command form with one parenthesised
            // argument. true, false and nan always begin an expression.
            if (w != "true" && w != "false" && w != "nan" && peek(w.size()) != '(') {
                // Command form.
                p_ += w.size();
                auto st = stmt(StmtKind::Expr, start);
                st->expr = parseCommandArgs(w, start, false, start);
                expectEnd();
                return st;
            }
        }
        // Everything else is an expression statement: assignments, `$x++`, call-form calls,
        // literals.
        auto st = stmt(StmtKind::Expr, start);
        st->expr = parseExpr();
        expectEnd();
        return st;
    }

    StmtPtr parseBlock()
    {
        size_t open = p_;
        auto st = stmt(StmtKind::Block, open);
        ++p_;
        // Lets parseProc refuse a definition nested in braces.
        ++blockDepth_;
        for (;;) {
            skipSeparators();
            if (atEnd()) fail(open, "Syntax error: \"{\" is never closed.");
            if (peek() == '}') {
                ++p_;
                break;
            }
            st->body.push_back(parseStatement());
        }
        --blockDepth_;
        return st;
    }

    ExprPtr parseCondition()
    {
        skipSpace(true);
        expectChar('(');
        // Inside the condition, line feeds are blanks, so a condition may span lines.
        ++parenDepth_;
        ExprPtr cond = parseExpr();
        skipSpace(true);
        expectChar(')');
        --parenDepth_;
        return cond;
    }

    StmtPtr parseIf()
    {
        auto st = stmt(StmtKind::If, p_);
        p_ += 2;
        st->expr = parseCondition();
        st->then = parseStatement();
        // Lookahead for `else` may cross line feeds. Without an `else` the position goes back, so
        // the skipped text stays for the caller. peekIdent reads the whole word, so `elsewhere` is
        // not taken as `else`.
        size_t save = p_;
        skipSpace(true);
        if (peekIdent() == "else") {
            p_ += 4;
            st->otherwise = parseStatement();
        } else {
            p_ = save;
        }
        return st;
    }

    StmtPtr parseLoopBody()
    {
        // break and continue are allowed in the body only.
        ++loopDepth_;
        StmtPtr body = parseStatement();
        --loopDepth_;
        return body;
    }

    StmtPtr parseWhile()
    {
        auto st = stmt(StmtKind::While, p_);
        p_ += 5;
        st->expr = parseCondition();
        st->then = parseLoopBody();
        return st;
    }

    void parseExprList(std::vector<ExprPtr>& out, char end)
    {
        // Stops at the closing character or at anything that is not a comma. The caller's
        // expectChar reports a wrong character. A trailing comma fails in parseExpr with "expected
        // an expression".
        skipSpace(true);
        if (peek() == end) return;
        for (;;) {
            out.push_back(parseExpr());
            skipSpace(true);
            if (peek() != ',' || atEnd()) return;
            ++p_;
        }
    }

    StmtPtr parseFor()
    {
        size_t start = p_;
        p_ += 3;
        skipSpace(true);
        expectChar('(');
        ++parenDepth_;
        skipSpace(true);
        // Tries the for-in form first. Example: `for ($i in $list)` reads the name, then the word
        // "in". For `for ($i = 0; ...)` the next word is not "in", so the position goes back to
        // the '$' and the three-part form is parsed.
        if (peek() == '$') {
            size_t save = p_;
            size_t varAt = p_;
            ++p_;
            std::string name = readIdent();
            skipSpace(true);
            if (!name.empty() && peekIdent() == "in") {
                p_ += 2;
                auto st = stmt(StmtKind::ForIn, start);
                st->varName = name;
                st->varPos = posAt(varAt);
                st->expr = parseExpr();
                skipSpace(true);
                expectChar(')');
                --parenDepth_;
                st->then = parseLoopBody();
                return st;
            }
            p_ = save;
        }
        auto st = stmt(StmtKind::For, start);
        // Initialisers and steps are comma-separated expression lists. An empty condition leaves
        // st->expr null.
        parseExprList(st->inits, ';');
        expectChar(';');
        skipSpace(true);
        if (peek() != ';') st->expr = parseExpr();
        skipSpace(true);
        expectChar(';');
        parseExprList(st->steps, ')');
        expectChar(')');
        --parenDepth_;
        st->then = parseLoopBody();
        return st;
    }

    StmtPtr parseReturn()
    {
        size_t start = p_;
        if (!inProc_) fail(start, "Syntax error: \"return\" outside a procedure.");
        p_ += 6;
        auto st = stmt(StmtKind::Return, start);
        skipSpace(false);
        char c = peek();
        // A value follows unless the statement ends here. Only a procedure with a return type may
        // give one; a bare `return` is accepted either way.
        if (!(atEnd() || c == ';' || c == '\n' || c == '}')) {
            if (!procReturns_)
                fail(start, "Syntax error: procedure \"" + procName_ +
                                "\" has no return type; \"return\" cannot give a value.");
            st->expr = parseExpr();
        }
        expectEnd();
        return st;
    }

    std::string readVariableName()
    {
        if (peek() != '$' || atEnd()) expected("a variable name (\"$name\")");
        ++p_;
        std::string name = readIdent();
        // The error points at the '$' itself.
        if (name.empty()) fail(p_ - 1, "Syntax error: expected a variable name after \"$\".");
        return name;
    }

    StmtPtr parseDecl(bool isGlobal, size_t start)
    {
        auto st = stmt(StmtKind::Decl, start);
        st->isGlobal = isGlobal;
        // The caller has already checked that this word is a type.
        typeWord(readIdent(), st->declType);
        for (;;) {
            skipSpace(true);
            Declarator d;
            size_t at = p_;
            d.name = readVariableName();
            d.pos = posAt(at);
            // Line feeds are not skipped after the name, so a line feed ends the declaration.
            skipSpace(false);
            if (peek() == '[' && !atEnd()) {
                ++p_;
                d.isArray = true;
                skipSpace(true);
                if (peek() != ']') {
                    ++parenDepth_;
                    d.size = parseExpr();
                    --parenDepth_;
                    skipSpace(true);
                }
                expectChar(']');
                skipSpace(false);
            }
            // `==` is not an initialiser. Example: `int $a == 1` skips this branch and then fails
            // in expectEnd.
            if (peek() == '=' && peek(1) != '=' && !atEnd()) {
                ++p_;
                d.init = parseExpr();
                skipSpace(false);
            }
            st->decls.push_back(std::move(d));
            if (peek() == ',' && !atEnd()) {
                ++p_;
                continue;
            }
            break;
        }
        expectEnd();
        return st;
    }

    Kind parseType(const char* what)
    {
        Kind type;
        if (!typeWord(peekIdent(), type)) expected(what);
        readIdent();
        skipSpace(true);
        return type;
    }

    StmtPtr parseProc(bool isGlobal, size_t start)
    {
        // Definitions are allowed only at the top level of the text, not inside braces or another
        // procedure.
        if (blockDepth_ > 0 || inProc_) fail(start, "Syntax error: procedures can only be defined at the top level.");
        p_ += 4;  // at "proc" (after "global" when there was one)
        auto def = std::make_shared<ProcDef>();
        def->isGlobal = isGlobal;
        def->pos = posAt(start);
        def->source = prog_.source;
        skipSpace(true);
        std::string w = readIdent();
        Kind type;
        // An optional return type comes before the name. Example: `proc int[] f()` gives the array
        // kind of int; `proc f()` keeps returnType at Kind::None.
        if (typeWord(w, type)) {
            def->returnType = type;
            skipSpace(true);
            if (peek() == '[' && !atEnd()) {
                ++p_;
                skipSpace(true);
                expectChar(']');
                def->returnType = Value::arrayKind(type);
            }
            skipSpace(true);
            w = readIdent();
        }
        if (w.empty()) expected("a procedure name");
        if (reservedWord(w)) fail(p_ - w.size(), "Syntax error: \"" + w + "\" cannot name a procedure.");
        def->name = w;
        skipSpace(true);
        expectChar('(');
        skipSpace(true);
        if (peek() != ')') {
            for (;;) {
                Param param;
                param.type = parseType("a parameter type");
                size_t at = p_;
                param.name = readVariableName();
                skipSpace(true);
                if (peek() == '[' && !atEnd()) {
                    ++p_;
                    skipSpace(true);
                    expectChar(']');
                    param.type = Value::arrayKind(param.type);
                    skipSpace(true);
                }
                // Parameter names are compared as written, so `$a` twice is refused at the second
                // one.
                for (const Param& other : def->params)
                    if (other.name == param.name)
                        fail(at, "Syntax error: parameter \"$" + param.name + "\" is named twice.");
                def->params.push_back(std::move(param));
                if (peek() == ',' && !atEnd()) {
                    ++p_;
                    skipSpace(true);
                    continue;
                }
                break;
            }
        }
        expectChar(')');
        skipSpace(true);
        if (peek() != '{' || atEnd()) expected("\"{\"");
        inProc_ = true;
        procReturns_ = def->returnType != Kind::None;
        procName_ = def->name;
        // The loop count is saved and zeroed, so break and continue in the body must sit inside a
        // loop of the body.
        int savedLoops = loopDepth_;
        loopDepth_ = 0;
        StmtPtr body = parseBlock();
        loopDepth_ = savedLoops;
        inProc_ = false;
        // Only the body's statements are kept; the Block node itself is dropped. Returning null
        // tells the callers to add no statement for the definition.
        def->body = std::move(body->body);
        prog_.procs.push_back(std::move(def));
        return nullptr;
    }

    // --- command form

    // Arguments of a command-form call up to the end of the statement, or up
    // to the closing backquote when `inBackquote`.
    ExprPtr parseCommandArgs(const std::string& name, size_t nameAt, bool inBackquote, size_t openAt)
    {
        // Inside backquotes, line feeds are blanks and only the closing backquote ends the call.
        // Outside, ';', a line feed, a '}' or the end of the text ends it; the '}' is left in
        // place for the enclosing block.
        ExprPtr cmd = node(ExprKind::Command, nameAt);
        cmd->name = name;
        for (;;) {
            skipSpace(inBackquote);
            if (atEnd()) {
                if (inBackquote) fail(openAt, "Syntax error: \"`\" is never closed.");
                break;
            }
            char c = peek();
            if (inBackquote && c == '`') {
                ++p_;
                break;
            }
            if (!inBackquote && (c == ';' || c == '\n' || c == '}')) break;
            size_t at = p_;
            CmdArg arg;
            switch (c) {
                case '"':
                case '$':
                case '`':
                case '(':
                case '{':
                    // These characters start a full primary. `$x[2]` indexes, `(expr)` is any
                    // expression, and `{...}` is an array literal.
                    arg.expr = parsePrimary();
                    break;
                case ')':
                case '}':
                    fail(at, std::string("Syntax error: unexpected \"") + c + "\".");
                default: {
                    if (!isWordChar(c)) fail(at, "Syntax error: unexpected character " + found(at) + ".");
                    while (!atEnd() && isWordChar(s_[p_]) && !startsWith("//") && !startsWith("/*")) ++p_;
                    std::string word(s_.substr(at, p_ - at));
                    arg.expr = node(ExprKind::Literal, at);
                    // Words are sorted in order: flag, then number, then malformed negative
                    // number, then true/false, then string. Example: `-e5` is a flag because 'e'
                    // may start a name; `-3` is int -3; `-3x` is an invalid number; `true` is int
                    // 1; `pCube1.vtx[3]` is a string.
                    if (word.size() > 1 && word[0] == '-' && isIdentStart(word[1])) {
                        arg.isFlag = true;
                        arg.expr->literal = Value(word);
                    } else if (numberValue(word, arg.expr->literal)) {
                    } else if (word.size() > 1 && word[0] == '-' && (isDigit(word[1]) || word[1] == '.')) {
                        fail(at, "Syntax error: invalid number " + text::quote(word) + ".");
                    } else if (word == "true" || word == "false") {
                        arg.expr->literal = Value(word == "true" ? 1 : 0);
                    } else {
                        arg.expr->literal = Value(word);
                    }
                }
            }
            cmd->args.push_back(std::move(arg));
        }
        return finish(std::move(cmd));
    }

    // --- expressions

    ExprPtr parseExpr()
    {
        // Each expression, including the right side of an assignment, takes a Nest guard.
        Nest guard(*this, p_);
        return parseAssign();
    }

    ExprPtr parseAssign()
    {
        ExprPtr lhs = parseOr();
        skipOperatorSpace();
        size_t at = p_;
        Op op = Op::None;
        size_t len = 2;
        // `=` followed by `=` is an equality test, not an assignment.
        if (peek() == '=' && peek(1) != '=') {
            op = Op::Set;
            len = 1;
        } else if (startsWith("+=")) {
            op = Op::AddSet;
        } else if (startsWith("-=")) {
            op = Op::SubSet;
        } else if (startsWith("*=")) {
            op = Op::MulSet;
        } else if (startsWith("/=")) {
            op = Op::DivSet;
        }
        if (op == Op::None || atEnd()) return lhs;
        // The assignment takes over the variable's name and index expression. It keeps the
        // variable's position, so run-time errors point at the target.
        if (lhs->kind != ExprKind::Var)
            fail(at, "Syntax error: only a variable or an array element can be assigned to.");
        p_ += len;
        ExprPtr e = node(ExprKind::Assign, at);
        e->pos = lhs->pos;
        e->op = op;
        e->name = lhs->name;
        e->a = std::move(lhs->a);
        // The right side is a whole expression, so assignment groups to the right: `$a = $b = 1`
        // assigns 1 to $b, then to $a.
        e->b = parseExpr();
        return finish(std::move(e));
    }

    ExprPtr binary(ExprKind kind, Op op, size_t at, ExprPtr a, ExprPtr b)
    {
        ExprPtr e = node(kind, at);
        e->op = op;
        e->a = std::move(a);
        e->b = std::move(b);
        return finish(std::move(e));
    }

    ExprPtr parseOr()
    {
        ExprPtr l = parseAnd();
        for (;;) {
            skipOperatorSpace();
            if (!startsWith("||")) return l;
            size_t at = p_;
            p_ += 2;
            // Operators in these loops group to the left, which builds the left-nested chains that
            // finish() counts flat.
            l = binary(ExprKind::Or, Op::None, at, std::move(l), parseAnd());
        }
    }

    ExprPtr parseAnd()
    {
        ExprPtr l = parseEquality();
        for (;;) {
            skipOperatorSpace();
            if (!startsWith("&&")) return l;
            size_t at = p_;
            p_ += 2;
            l = binary(ExprKind::And, Op::None, at, std::move(l), parseEquality());
        }
    }

    ExprPtr parseEquality()
    {
        ExprPtr l = parseRelational();
        for (;;) {
            skipOperatorSpace();
            Op op = startsWith("==") ? Op::Eq : startsWith("!=") ? Op::Ne : Op::None;
            if (op == Op::None) return l;
            size_t at = p_;
            p_ += 2;
            l = binary(ExprKind::Binary, op, at, std::move(l), parseRelational());
        }
    }

    ExprPtr parseRelational()
    {
        ExprPtr l = parseAdditive();
        for (;;) {
            skipOperatorSpace();
            Op op;
            size_t len = 2;
            // The two-character operators are tested first, so `<=` is not read as `<` followed by
            // `=`.
            if (startsWith("<="))
                op = Op::Le;
            else if (startsWith(">="))
                op = Op::Ge;
            else if (startsWith("<")) {
                op = Op::Lt;
                len = 1;
            } else if (startsWith(">")) {
                op = Op::Gt;
                len = 1;
            } else
                return l;
            size_t at = p_;
            p_ += len;
            l = binary(ExprKind::Binary, op, at, std::move(l), parseAdditive());
        }
    }

    ExprPtr parseAdditive()
    {
        ExprPtr l = parseMultiplicative();
        for (;;) {
            skipOperatorSpace();
            char c = peek();
            // A following '=' leaves `+=` and `-=` for parseAssign. A doubled sign leaves `++` and
            // `--` alone. Example: `$x+=1` stops here and becomes an assignment.
            if ((c != '+' && c != '-') || atEnd() || peek(1) == '=' || peek(1) == c) return l;
            size_t at = p_;
            ++p_;
            l = binary(ExprKind::Binary, c == '+' ? Op::Add : Op::Sub, at, std::move(l), parseMultiplicative());
        }
    }

    ExprPtr parseMultiplicative()
    {
        ExprPtr l = parseUnary();
        for (;;) {
            skipOperatorSpace();
            char c = peek();
            // A following '=' leaves `*=` and `/=` for parseAssign.
            if ((c != '*' && c != '/' && c != '%') || atEnd() || peek(1) == '=') return l;
            size_t at = p_;
            ++p_;
            Op op = c == '*' ? Op::Mul : c == '/' ? Op::Div : Op::Mod;
            l = binary(ExprKind::Binary, op, at, std::move(l), parseUnary());
        }
    }

    ExprPtr parseUnary()
    {
        skipSpace(true);
        Nest guard(*this, p_);
        size_t at = p_;
        char c = peek();
        // A doubled sign is tested before a single one, so `--$x` decrements $x; `- -$x` with a
        // blank negates twice. The operand must be a variable or an array element.
        if (!atEnd() && (c == '+' || c == '-') && peek(1) == c) {
            p_ += 2;
            ExprPtr target = parseUnary();
            if (target->kind != ExprKind::Var)
                fail(at, std::string("Syntax error: \"") + c + c + "\" needs a variable.");
            ExprPtr e = node(ExprKind::IncDec, at);
            e->name = target->name;
            e->a = std::move(target->a);
            e->delta = c == '+' ? 1 : -1;
            e->prefix = true;
            return finish(std::move(e));
        }
        if (!atEnd() && c == '-') {
            ++p_;
            ExprPtr operand = parseUnary();
            // A minus before a number literal is folded into the literal, whose position moves to
            // the '-'. Example: `-2147483648` reads 2147483648 as a float because it is outside
            // the int range, then folds to float -2147483648. Int 0 is left as a Neg node.
            if (operand->kind == ExprKind::Literal && operand->literal.kind() == Kind::Float) {
                operand->literal = Value(-operand->literal.floatValue());
                operand->pos = posAt(at);
                return operand;
            }
            if (operand->kind == ExprKind::Literal && operand->literal.kind() == Kind::Int &&
                operand->literal.intValue() != 0) {
                // Never overflows: a literal is at most 2147483647.
                operand->literal = Value(-operand->literal.intValue());
                operand->pos = posAt(at);
                return operand;
            }
            ExprPtr e = node(ExprKind::Unary, at);
            e->op = Op::Neg;
            e->a = std::move(operand);
            return finish(std::move(e));
        }
        if (!atEnd() && c == '+') {
            ++p_;
            return parseUnary();
        }
        // `!=` is not a unary operator; here it falls through to parsePrimary and fails there.
        if (!atEnd() && c == '!' && peek(1) != '=') {
            ++p_;
            ExprPtr e = node(ExprKind::Unary, at);
            e->op = Op::Not;
            e->a = parseUnary();
            return finish(std::move(e));
        }
        ExprPtr e = parsePrimary();
        if (e->kind == ExprKind::Var) {
            // Line feeds are not skipped here. Example: in `$x\n++$y` the `++` is not a postfix of
            // $x, and the line feed ends the statement.
            skipSpace(false);
            char d = peek();
            if (!atEnd() && (d == '+' || d == '-') && peek(1) == d) {
                ExprPtr inc = node(ExprKind::IncDec, p_);
                p_ += 2;
                inc->pos = e->pos;
                inc->name = e->name;
                inc->a = std::move(e->a);
                inc->delta = d == '+' ? 1 : -1;
                inc->prefix = false;
                return finish(std::move(inc));
            }
        }
        return e;
    }

    ExprPtr parseNumber()
    {
        size_t at = p_;
        while (!atEnd() && isDigit(peek())) ++p_;
        // A fraction and an exponent are both optional. An 'e' without digits after it puts the
        // position back, and the check below then rejects the number.
        if (peek() == '.' && !atEnd()) {
            ++p_;
            while (!atEnd() && isDigit(peek())) ++p_;
        }
        if ((peek() == 'e' || peek() == 'E') && !atEnd()) {
            size_t save = p_;
            ++p_;
            if (peek() == '+' || peek() == '-') ++p_;
            if (isDigit(peek()) && !atEnd()) {
                while (!atEnd() && isDigit(peek())) ++p_;
            } else {
                p_ = save;
            }
        }
        ExprPtr e = node(ExprKind::Literal, at);
        std::string_view text = s_.substr(at, p_ - at);
        // A number running straight into a name character or a '.' is an error over the whole run.
        // Example: `1.2.3` and `3px` are invalid numbers, and `2e` too.
        if ((!atEnd() && (isIdentChar(peek()) || peek() == '.')) || !numberValue(text, e->literal)) {
            size_t end = p_;
            while (end < s_.size() && (isIdentChar(s_[end]) || s_[end] == '.')) ++end;
            fail(at, "Syntax error: invalid number " + text::quote(s_.substr(at, end - at)) + ".");
        }
        return e;
    }

    ExprPtr parseString()
    {
        size_t open = p_;
        ++p_;
        std::string out;
        for (;;) {
            if (atEnd()) fail(open, "Syntax error: unterminated string.");
            char c = s_[p_];
            if (c == '"') {
                ++p_;
                break;
            }
            if (c == '\\') {
                size_t consumed = 0;
                // text::decodeEscape reads the bytes after the backslash and reports how many it
                // used. Line feeds inside quotes are kept as text.
                if (!text::decodeEscape(s_.substr(p_ + 1), out, consumed))
                    fail(p_, "Syntax error: incomplete escape sequence in string.");
                p_ += 1 + consumed;
                continue;
            }
            out += c;
            ++p_;
        }
        return literalNode(open, Value(std::move(out)));
    }

    ExprPtr parseVariable()
    {
        size_t at = p_;
        ExprPtr e = node(ExprKind::Var, at);
        e->name = readVariableName();
        if (peek() == '[' && !atEnd()) {
            ++p_;
            // Line feeds inside the index brackets are blanks.
            ++parenDepth_;
            e->a = parseExpr();
            skipSpace(true);
            expectChar(']');
            --parenDepth_;
        }
        return finish(std::move(e));
    }

    ExprPtr parseCall(const std::string& name, size_t at)
    {
        ExprPtr e = node(ExprKind::Call, at);
        e->name = name;
        expectChar('(');
        ++parenDepth_;
        // Call-form arguments are expressions only; none is read as a flag.
        parseExprList(e->list, ')');
        expectChar(')');
        --parenDepth_;
        return finish(std::move(e));
    }

    ExprPtr parseBackquote()
    {
        size_t open = p_;
        ++p_;
        skipSpace(true);
        size_t at = p_;
        std::string name = readIdent();
        if (name.empty()) expected("a command name after \"`\"");
        // `` `name(args)` `` is a call-form call followed by the closing backquote. Any other text
        // after the name is command form up to the backquote.
        if (peek() == '(' && !atEnd()) {
            ExprPtr e = parseCall(name, at);
            skipSpace(true);
            // Reaching the end of the text points the error at the opening backquote rather than
            // at the end.
            if (atEnd()) fail(open, "Syntax error: \"`\" is never closed.");
            expectChar('`');
            return e;
        }
        return parseCommandArgs(name, at, true, open);
    }

    ExprPtr parsePrimary()
    {
        skipSpace(true);
        Nest guard(*this, p_);
        size_t at = p_;
        if (atEnd()) expected("an expression");
        char c = peek();
        // A number may start with a digit or with '.' followed by a digit, as in `.5`.
        if (isDigit(c) || (c == '.' && isDigit(peek(1)))) return parseNumber();
        switch (c) {
            case '"':
                return parseString();
            case '$':
                return parseVariable();
            case '`':
                return parseBackquote();
            case '(': {
                ++p_;
                ++parenDepth_;
                ExprPtr e = parseExpr();
                skipSpace(true);
                expectChar(')');
                --parenDepth_;
                return e;
            }
            case '{': {
                ++p_;
                ++parenDepth_;
                ExprPtr e = node(ExprKind::ArrayLit, at);
                parseExprList(e->list, '}');
                expectChar('}');
                --parenDepth_;
                return finish(std::move(e));
            }
            default:
                break;
        }
        if (isIdentStart(c)) {
            std::string w = readIdent();
            if (w == "true" || w == "false") {
                ExprPtr e = node(ExprKind::Literal, at);
                e->literal = Value(w == "true" ? 1 : 0);
                return e;
            }
            if (w == "nan") {
                ExprPtr e = node(ExprKind::Literal, at);
                e->literal = Value(std::nan(""));
                return e;
            }
            // A blank may stand between a name and '(' in an expression, so `f (1)` inside an
            // expression is still a call.
            skipSpace(false);
            if (peek() == '(' && !atEnd() && !reservedWord(w)) return parseCall(w, at);
            fail(at, "Syntax error: unexpected word " + text::quote(w) +
                         " (a procedure call needs parentheses, a variable needs \"$\").");
        }
        expected("an expression");
    }
};

}  // namespace

// The entry point. It returns the whole Program or throws the first ParseError found.
Program parse(std::string_view text, const std::string& sourceName)
{
    Parser parser(text, sourceName);
    return parser.run();
}

}  // namespace hevra::lang
