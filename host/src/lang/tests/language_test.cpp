// The language: a table of snippets with their results and errors, and the
// rules that a table cannot show (call order, scopes across runs, nesting).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FakeHost.h"
#include "lang/Interpreter.h"

using namespace hevra::lang;
using hevra::lang::testing::FakeHost;

namespace {

// Expected value for literals such as 1e999 and for float division by zero. Value's == compares
// floats by value, so an infinite result matches this exactly.
const double kInf = std::numeric_limits<double>::infinity();

using IV = std::vector<int>;
using FV = std::vector<double>;
using SV = std::vector<std::string>;

// One row of a table: the text to run, and either the result it must give or a piece of its error.
// Error rows pass Value() as the result, which runTable ignores when error is set.
struct Case {
    const char* text;
    Value result;                 // expected when error is null
    // Matched as a substring with find, so a row may give the whole "t:line:col: message" text or
    // only a telling part of it.
    const char* error = nullptr;  // expected part of the error text
};

// Each row runs on its own FakeHost and Interpreter, so globals, procedures and recorded calls
// from one row never reach the next. SCOPED_TRACE prints the row's text with any failure.
void runTable(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FakeHost host;
        Interpreter interp(host);
        // Without a limit a row such as "while (1) ;" would hang the test. With it, that row ends
        // with "Step limit exceeded", which the ControlFlow table expects.
        interp.setStepLimit(100000);
        // The text name "t" starts every error position, as in "t:1:3: Division by zero.".
        Outcome out = interp.run(c.text, "t");
        if (c.error) {
            EXPECT_FALSE(out.ok);
            // The actual error is streamed on failure, so a wrong message shows what was produced
            // and not just that find gave npos.
            EXPECT_NE(out.error.find(c.error), std::string::npos) << out.error;
        } else {
            EXPECT_TRUE(out.ok) << out.error;
            // Value's == compares the kind as well as the contents, so Value(5) and Value(5.0)
            // differ. A row therefore fixes whether a result is int or float. NaN equals NaN
            // there, so the "nan" row can pass.
            EXPECT_EQ(out.result, c.result);
        }
    }
}

}  // namespace

// Literals: a whole number that fits in 32 bits is an int, and 2147483648 becomes a float. true
// and false are the ints 1 and 0. Digits run into letters or a second dot are a syntax error
// reported at the start of the token.
TEST(LangTable, NumbersAndLiterals)
{
    runTable({
        {"12", Value(12)},
        {"0.5", Value(0.5)},
        {".5", Value(0.5)},
        {"5.", Value(5.0)},
        {"1e-05", Value(1e-5)},
        {"1E+4", Value(1e4)},
        {"1e999", Value(kInf)},
        {"-1e999", Value(-kInf)},
        {"nan", Value(std::nan(""))},
        {"2147483647", Value(2147483647)},
        {"2147483648", Value(2147483648.0)},  // too big for an int
        {"true", Value(1)},
        {"false", Value(0)},
        {"\"text\"", Value("text")},
        {"12abc", Value(), "t:1:1: Syntax error: invalid number \"12abc\"."},
        {"1.5e", Value(), "invalid number \"1.5e\""},
        {"1.2.3", Value(), "invalid number"},
    });
}

// String escapes: \x takes exactly two hex digits, and "\x4" is incomplete. An unknown escape
// keeps its character. Inside quotes, $, backquotes and // are plain text. The unterminated-string
// error points at the opening quote (column 6).
TEST(LangTable, StringsAndEscapes)
{
    runTable({
        {R"("a\"b\\c")", Value("a\"b\\c")},
        {R"("\n\t\r")", Value("\n\t\r")},
        {R"("\x41\x7e\x01")", Value("A~\x01")},
        {R"("\q\$")", Value("q$")},  // unknown escapes keep the character
        {"\"raw\ttab\"", Value("raw\ttab")},
        {"\"no $interpolation `here`\"", Value("no $interpolation `here`")},
        {"\"// not a comment\"", Value("// not a comment")},
        {"$s = \"abc", Value(), "t:1:6: Syntax error: unterminated string."},
        {R"("\x4")", Value(), "t:1:2: Syntax error: incomplete escape sequence in string."},
        {"\"end\\", Value(), "incomplete escape"},
    });
}

// Declared conversions are lenient, unlike Value::toInt. A float truncates toward zero (5.7 to 5,
// -5.7 to -5), infinity clamps to 2147483647, and nan gives 0. A string yields its leading number
// ("12abc" to 12, " 2.5e1x" to 25.0). In the "$a + $b + $c" row, 0 + 0.0 is float 0, which joins
// to "" as "0". A first plain assignment fixes the kind: $x = 0.5 makes a float, so a later 2
// reads back as 2.0.
TEST(LangTable, VariablesAndScopes)
{
    runTable({
        {"int $a = 5; $a", Value(5)},
        {"int $a = 5.7; $a", Value(5)},
        {"int $a = -5.7; $a", Value(-5)},
        {"int $a = 1e999; $a", Value(2147483647)},
        {"int $a = nan; $a", Value(0)},
        {"int $a = \"12abc\"; $a", Value(12)},
        {"float $f = \" 2.5e1x\"; $f", Value(25.0)},
        {"float $f = 1; $f", Value(1.0)},
        {"string $s = 1.5; $s", Value("1.5")},
        {"string $s = 1.0 / 3; $s", Value("0.3333333333333333")},
        {"string $s = 1.0 / 0; $s", Value("1e999")},
        {"int $a; float $b; string $c; $a + $b + $c", Value("0")},
        {"int $a = 1, $b = $a + 1; $b", Value(2)},
        {"$x = 3; $x", Value(3)},
        {"$x = 0.5; $x = 2; $x", Value(2.0)},  // implicitly declared as float
        {"$y", Value(), "t:1:1: \"$y\" is an undeclared variable."},
        {"$y += 1", Value(), "undeclared"},
        {"int $a = 1; { int $a = 2; } $a", Value(1)},
        {"int $a = 1; { $a = 2; } $a", Value(2)},
        {"{ int $b = 1; } $b", Value(), "\"$b\" is an undeclared variable."},
        {"int $a = 1; int $a = 2; $a", Value(2)},  // declared again, same type
        {"string $a[] = {\"x\"}; string $a[] = {\"y\", \"z\"}; size($a)", Value(2)},
        {"int $a = 1;\nfloat $a = 2;", Value(), "t:2:7: \"$a\" is already declared as int here"},
        {"int $a = 1; int $a[];", Value(), "already declared as int"},
        {"global int $g = 3; proc int f() { global int $g; return $g; } f()", Value(3)},
        {"global int $g = 1; global float $g;", Value(), "Global variable \"$g\" is int, not float."},
        {"global string $g = \"a\"; global string $g; $g", Value("a")},  // no initializer: kept
        {"proc p() { $q; } int $q = 1; p();", Value(), "t:1:12: \"$q\" is an undeclared variable."},
    });
}

// Reading past the end of an array gives the element default, while writing past the end grows it
// with defaults ({0, 0, 0, 7}). In a literal, ints and floats together give a float array, and any
// string makes a string array with numbers as text. Elements convert to the declared element kind
// the same lenient way as scalars. An index may be a numeric string but not an array.
TEST(LangTable, Arrays)
{
    runTable({
        {"string $a[] = {\"x\", \"y\"}; $a[1]", Value("y")},
        {"string $a[] = {\"x\", \"y\"}; $a", Value(SV{"x", "y"})},
        {"int $a[]; $a[3] = 7; $a", Value(IV{0, 0, 0, 7})},
        {"int $a[] = {1, 2}; $a[5]", Value(0)},  // past the end reads the default
        {"string $a[]; $a[2]", Value("")},
        {"int $a[3]; size($a)", Value(3)},
        {"$a = {1, 2}; $a", Value(IV{1, 2})},
        {"$a = {1, 2.5}; $a", Value(FV{1, 2.5})},
        {"$a = {1, \"b\", 0.5}; $a", Value(SV{"1", "b", "0.5"})},
        {"$a = {}; size($a)", Value(0)},
        {"int $a[] = {1.9, \"7\"}; $a", Value(IV{1, 7})},
        {"float $a[] = {1, 2}; $a[0] = \"0.25\"; $a", Value(FV{0.25, 2})},
        {"string $a[] = {1, 2}; $a[0] + $a[1]", Value("12")},
        {"int $a[] = {5}; $a[0] += 2; $a[0]++; $a[0]", Value(8)},
        {"int $a[] = {5}; $a[\"0\"]", Value(5)},
        {"int $i = 1; int $a[] = {3, 4}; $a[$i]", Value(4)},
        {"int $a[] = {1}; $a[-1]", Value(), "t:1:20: Array index -1 is negative."},
        {"int $a[] = {1}; $a[\"x\"]", Value(), "An array index must be a number"},
        {"int $a[]; $a[20000000] = 1;", Value(), "Array index 20000000 is too large."},
        {"int $a[] = {1}; $a[{1}]", Value(), "An array index must be a number, not int[]."},
        {"int $i = 1; $i[0]", Value(), "\"$i\" is not an array."},
        {"int $i = 1; $i[0] = 2;", Value(), "\"$i\" is not an array."},
        {"int $a[] = {1, 2}; $a + 1", Value(), "Cannot use \"+\" with int[]."},
        {"int $a[] = 5;", Value(), "Cannot convert int to int[]."},
        {"int $a[] = {1}; int $b = $a;", Value(), "Cannot convert int[] to int."},
        {"int $a[] = {1}; if ($a) 1;", Value(), "Cannot use int[] as a condition."},
        {"$a = {{1}};", Value(), "An array cannot hold an array."},
        {"$u[0] = 1;", Value(), "undeclared"},
        {"int $t = 0; for ($x in {3, 4, 5}) $t += $x; $t", Value(12)},
        {"string $r; string $l[] = {\"a\", \"b\"}; for ($x in $l) { $r += $x; } $r", Value("ab")},
        {"for ($x in 5) ;", Value(), "\"for ... in\" needs an array, not int."},
    });
}

// Int division truncates toward zero and % takes the dividend's sign (-7 % 3 is -1). Ints wrap
// modulo 2^32: 65536 * 65536 = 2^32 wraps to 0, and INT_MIN / -1 and -INT_MIN stay INT_MIN. Int
// division by zero is an error but float division gives infinity. With a string, + joins left to
// right: "a" + 1 + 2 is "a12" but 1 + 2 + "a" is "3a". A comparison with a string compares text,
// so "10" == 10 holds but "1.0" == 1 does not. "1--1" fails because "--" is read as decrement.
TEST(LangTable, ExpressionsAndPrecedence)
{
    runTable({
        {"1 + 2 * 3", Value(7)},
        {"(1 + 2) * 3", Value(9)},
        {"10 - 4 - 3", Value(3)},
        {"7 / 2", Value(3)},
        {"-7 / 2", Value(-3)},
        {"7.0 / 2", Value(3.5)},
        {"7 % 3", Value(1)},
        {"-7 % 3", Value(-1)},
        {"7.5 % 2", Value(1.5)},
        {"1 / 0", Value(), "t:1:3: Division by zero."},
        {"1 % 0", Value(), "Division by zero."},
        {"1.0 / 0", Value(kInf)},
        {"-1 / 0.0", Value(-kInf)},
        {"2147483647 + 1", Value(-2147483647 - 1)},  // ints wrap around
        {"-2147483647 - 1", Value(-2147483647 - 1)},
        {"int $m = -2147483647 - 1; $m / -1", Value(-2147483647 - 1)},
        {"int $m = -2147483647 - 1; -$m", Value(-2147483647 - 1)},
        {"65536 * 65536", Value(0)},
        {"-2 * 3", Value(-6)},
        {"- -3", Value(3)},
        {"1 - -1", Value(2)},
        {"1--1", Value(), "Syntax error"},
        {"+4", Value(4)},
        {"\"a\" + 1", Value("a1")},
        {"1 + \"a\"", Value("1a")},
        {"\"a\" + 0.5", Value("a0.5")},
        {"\"r=\" + 1 / (0.5 - 0.5)", Value("r=1e999")},
        {"\"a\" + 1 + 2", Value("a12")},
        {"1 + 2 + \"a\"", Value("3a")},
        {"\"a\" - 1", Value(), "Cannot use \"-\" with a string."},
        {"-\"a\"", Value(), "Cannot negate string."},
        {"1 < 2", Value(1)},
        {"2 <= 2", Value(1)},
        {"3 > 4", Value(0)},
        {"3 >= 3.5", Value(0)},
        {"1 == 1.0", Value(1)},
        {"1 != 2", Value(1)},
        {"nan == nan", Value(0)},
        {"nan != nan", Value(1)},
        {"nan < 1", Value(0)},
        {"\"abc\" == \"abc\"", Value(1)},
        {"\"b\" > \"a\"", Value(1)},
        {"\"10\" == 10", Value(1)},
        {"\"1.0\" == 1", Value(0)},  // a string compares as text
        {"1 && 0", Value(0)},
        {"2 && 3", Value(1)},
        {"0 || 2", Value(1)},
        {"0 || 0.0", Value(0)},
        {"!0", Value(1)},
        {"!\"\"", Value(1)},
        {"!\"x\"", Value(0)},
        {"!1 + 1", Value(1)},
        {"1 + 2 == 3 && 4 > 3", Value(1)},
        {"1 < 2 == 1", Value(1)},
        {"0 && `fail`", Value(0)},  // short circuit: fail never runs
        {"1 || `fail`", Value(1)},
        {"(1 +\n 2)", Value(3)},
        {"$x = 1 +\n 2; $x", Value(3)},  // an operator carries on to the next line
        {"int $i = 1; $i++", Value(1)},
        {"int $i = 1; $i++; $i", Value(2)},
        {"int $i = 1; ++$i", Value(2)},
        {"int $i = 1; --$i", Value(0)},
        {"float $f = 0.5; $f--; $f", Value(-0.5)},
        {"string $s; $s++;", Value(), "Cannot use \"++\" on string."},
        {"int $i = 5; $i += 2; $i -= 1; $i *= 3; $i /= 2; $i", Value(9)},
        {"string $s = \"a\"; $s += \"b\"; $s += 1; $s", Value("ab1")},
        {"int $a; int $b; $a = $b = 4; $a + $b", Value(8)},
        {"1 = 2", Value(), "t:1:3: Syntax error: only a variable or an array element can be assigned to."},
        {"++3", Value(), "needs a variable"},
        {"1 +", Value(), "t:1:4: Syntax error: expected an expression, found end of text."},
        {"(1 + 2", Value(), "expected \")\""},
        {"nothere", Value(), "t:1:1: Cannot find procedure \"nothere\"."},  // a bare word is a command
        {"$x = foo;", Value(), "t:1:6: Syntax error: unexpected word \"foo\""},
    });
}

// In the continue/break row, $i runs 0 to 5, skipping 3 and stopping at 6, so $t = 0+1+2+4+5 = 12.
// In the comma row $a climbs from 0 and $b falls from 10 until they meet at 5. The "{ is never
// closed" error points at the brace's own position, not at the end of the text.
TEST(LangTable, ControlFlow)
{
    runTable({
        {"int $t = 0; for ($i = 0; $i < 5; $i++) $t += $i; $t", Value(10)},
        {"int $t = 0; for ($i = 0; $i < 10; $i++) { if ($i == 3) continue; if ($i == 6) break; $t += $i; } $t",
         Value(12)},
        {"int $a; int $b; for ($a = 0, $b = 10; $a < $b; $a++, $b--); $a", Value(5)},
        {"int $n = 0; for (;;) { if (++$n == 3) break; } $n", Value(3)},
        {"int $n = 0; while ($n < 4) $n++; $n", Value(4)},
        {"int $n = 0; while (1) { $n++; if ($n > 5) break; else continue; } $n", Value(6)},
        {"int $x = 2; string $r; if ($x == 1) $r = \"one\"; else if ($x == 2) $r = \"two\"; else $r = \"many\"; $r",
         Value("two")},
        {"string $r = \"no\"; if (\"\") $r = \"yes\"; $r", Value("no")},
        {"int $t = 0; for ($i = 0; $i < 3; $i++) for ($j = 0; $j < 3; $j++) { if ($j == 1) break; $t++; } $t",
         Value(3)},
        {"break;", Value(), "t:1:1: Syntax error: \"break\" outside a loop."},
        {"if (1) { continue; }", Value(), "\"continue\" outside a loop."},
        {"else 1;", Value(), "\"else\" without \"if\"."},
        {"if 1;", Value(), "expected \"(\""},
        {"if (1) {\n  echo a;", Value(), "t:1:8: Syntax error: \"{\" is never closed."},
        {"}", Value(), "t:1:1: Syntax error: unexpected \"}\"."},
        {"while (1) ;", Value(), "Step limit exceeded"},
        {"if (1)", Value(), "expected a statement"},
    });
}

// A return value converts to the declared type (2.9 to 2), and a missing return gives the type's
// default. Arrays are passed by value, so the caller's $b keeps 1. Procedures may be called before
// their definition in the same text. A user procedure named size takes precedence over the
// built-in. Unbounded recursion ends with "nested too deep"; no "?:" operator exists, hence the
// syntax error.
TEST(LangTable, Procedures)
{
    runTable({
        {"proc int sq(int $x) { return $x * $x; } sq(7)", Value(49)},
        {"proc string j(string $a[]) { string $r; for ($s in $a) $r += $s; return $r; } j({\"a\", \"b\"})",
         Value("ab")},
        {"proc string greet(string $n) { return \"hi \" + $n; } greet bob", Value("hi bob")},
        {"proc string flag(string $n) { return $n; } flag -x", Value("-x")},
        {"f(); proc int f() { return 4; }", Value(4)},  // defined anywhere in the text
        {"proc int f() { return 2.9; } f()", Value(2)},
        {"proc float f() { } f()", Value(0.0)},
        {"proc string[] f() { return {\"a\"}; } f()", Value(SV{"a"})},
        {"proc float[] f(int $n) { float $r[]; $r[$n - 1] = 1; return $r; } f(2)", Value(FV{0, 1})},
        {"proc f() { } f()", Value()},
        {"proc f(int $a[]) { $a[0] = 9; } int $b[] = {1}; f($b); $b[0]", Value(1)},  // by value
        {"proc int fact(int $n) { if ($n <= 1) return 1; return $n * fact($n - 1); } fact(10)", Value(3628800)},
        {"proc int fib(int $n) { return $n < 2 ? $n : 0; }", Value(), "Syntax error"},
        {"proc p(int $a) { } p(1, 2)", Value(), "t:1:20: Procedure \"p\" takes 1 argument, 2 given."},
        {"proc p(int $a, int $b) { } p(1)", Value(), "takes 2 arguments, 1 given."},
        {"proc p(int $a[]) { } p(1)", Value(), "Argument 1 of \"p\": Cannot convert int to int[]."},
        {"proc f() { return 1; }", Value(), "procedure \"f\" has no return type"},
        {"proc int f(int $a, int $a) { return 1; }", Value(), "parameter \"$a\" is named twice."},
        {"if (1) { proc f() {} }", Value(), "procedures can only be defined at the top level."},
        {"proc if() {}", Value(), "\"if\" cannot name a procedure."},
        {"return 1;", Value(), "\"return\" outside a procedure."},
        {"proc r() { r(); } r();", Value(), "nested too deep"},
        {"proc int r(int $n) { return r($n + 1); } r(0);", Value(), "nested too deep"},
        {"proc int size(string $s) { return 42; } size(\"abc\")", Value(42)},
        {"size(\"abc\")", Value(3)},
        {"size({1, 2})", Value(2)},
        {"size(1)", Value(), "\"size\" needs an array or a string, not int."},
        {"size()", Value(), "\"size\" takes one argument."},
    });
}

// A backquote holds exactly one command and gives its result, so "`echo a; echo b`" is an error at
// the ";". Inside backquotes, line feeds count as blanks. FakeHost's echo returns its single
// argument unchanged, or all arguments as a string array, which shows whether words arrived as
// numbers or text. A command under a false if is never looked up, so "nothere" there is no error.
TEST(LangTable, CommandsAndBackquotes)
{
    runTable({
        {"`echo 5`", Value(5)},
        {"echo 0.5", Value(0.5)},
        {"string $s = `echo abc`; $s", Value("abc")},
        {"string $s = `echo 1.5`; $s", Value("1.5")},
        {"`echo a b`", Value(SV{"a", "b"})},
        {"`echo(1 + 1)`", Value(2)},
        {"`\n  echo\n  7\n`", Value(7)},  // line feeds are blanks inside backquotes
        {"echo (`echo 2` + 1)", Value(3)},
        {"echo(\"-x\")", Value("-x")},
        {"echo a; int $x = 3;", Value("a")},  // declarations give no result
        {"nothere 1", Value(), "t:1:1: Cannot find procedure \"nothere\"."},
        {"if (0) nothere();", Value()},
        {"echo a;\n  fail b;", Value(), "t:2:3: fail: it failed."},
        {"`echo a", Value(), "t:1:1: Syntax error: \"`\" is never closed."},
        {"echo `;`", Value(), "expected a command name after \"`\""},
        {"echo a)", Value(), "t:1:7: Syntax error: unexpected \")\"."},
        {"echo a\x01", Value(), "unexpected character \"\\x01\""},
        {"`echo a; echo b`", Value(), "unexpected character \";\""},
    });
}

// Arguments of command-form calls: flags, negative numbers, words, kinds.
TEST(LangCommandForm, ArgumentsKeepTheirKinds)
{
    // A single command-form call with many word shapes. Only the kind and flag mark of each
    // recorded argument are checked.
    FakeHost host;
    Interpreter interp(host);
    // The rules these words exercise: "-" followed by a letter is a flag, but "-" followed by a
    // digit or dot is a negative number. A quoted "-y" is never a flag. true and false become 1
    // and 0, and "+4" is the int 4. Anything else that is not wholly a number stays a string:
    // "3abc", "1,2", "--" and paths.
    Outcome out = interp.run(
        "move -r -os -0.25 0.1 0 -5 -.5 +4 \"-y\" 1e999 -1e999 nan true false word pCube1.vtx[3] |g|n "
        "C:/temp/a.iff 1,2 -- - 3abc",
        "t");
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_EQ(host.calls.size(), 1u);
    const std::vector<Arg>& a = host.calls[0].args;
    struct Expect {
        Value value;
        bool isFlag;
    } expected[] = {
        {Value("-r"), true},    {Value("-os"), true},
        {Value(-0.25), false},  {Value(0.1), false},
        {Value(0), false},      {Value(-5), false},
        {Value(-0.5), false},   {Value(4), false},
        {Value("-y"), false},   {Value(kInf), false},
        {Value(-kInf), false},  {Value(std::nan("")), false},
        {Value(1), false},      {Value(0), false},
        {Value("word"), false}, {Value("pCube1.vtx[3]"), false},
        {Value("|g|n"), false}, {Value("C:/temp/a.iff"), false},
        {Value("1,2"), false},  {Value("--"), false},
        {Value("-"), false},    {Value("3abc"), false},
    };
    // The count is checked first so the loop below never indexes past either array.
    ASSERT_EQ(a.size(), std::size(expected));
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].value, expected[i].value) << a[i].value.toString();
        EXPECT_EQ(a[i].isFlag, expected[i].isFlag);
    }

    // Unlike "3abc", a word starting with "-" and a digit must be a valid number. The error points
    // at the word's start, after "move ".
    out = interp.run("move -1x", "t");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "t:1:6: Syntax error: invalid number \"-1x\".");
}

TEST(LangCommandForm, VariablesExpressionsAndArraysAsArguments)
{
    FakeHost host;
    Interpreter interp(host);
    // The text exercises the argument forms: variables, elements, parenthesized expressions, array
    // literals and a backquoted command. "cmd(...)" uses function form, where a quoted "-x" is a
    // value and not a flag. The last two lines have no semicolons, so a line feed ends each
    // command.
    Outcome out = interp.run(
        "string $a[] = {\"x\", \"y\"}; float $f = 0.5; int $i = 1;\n"
        "cmd $a $a[$i] $f (1 + 2) (\"a\" + $f) {1, 2} `echo q`;\n"
        "cmd(1 + 1, \"-x\", $a);\n"
        "cmd (1)\n"
        "cmd(1)",
        "t");
    ASSERT_TRUE(out.ok) << out.error;
    // The backquoted echo runs while the first cmd's arguments are gathered. FakeHost records a
    // call on entry, so echo lands at index 0 and that cmd at index 1.
    ASSERT_EQ(host.calls.size(), 5u);  // cmd, echo, cmd, cmd, cmd
    const auto& first = host.calls[1].args;
    ASSERT_EQ(first.size(), 7u);
    EXPECT_EQ(first[0].value, Value(SV{"x", "y"}));
    EXPECT_EQ(first[1].value, Value("y"));
    EXPECT_EQ(first[2].value, Value(0.5));
    EXPECT_EQ(first[3].value, Value(3));
    EXPECT_EQ(first[4].value, Value("a0.5"));
    EXPECT_EQ(first[5].value, Value(IV{1, 2}));
    EXPECT_EQ(first[6].value, Value("q"));
    const auto& second = host.calls[2].args;
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0].value, Value(2));
    EXPECT_EQ(second[1].value, Value("-x"));
    EXPECT_FALSE(second[1].isFlag);
    // "cmd (1)" with a parenthesized argument and "cmd(1)" in function form record the same single
    // argument.
    EXPECT_EQ(host.lines()[3], "cmd 1");
    EXPECT_EQ(host.lines()[4], "cmd 1");
}

TEST(LangSyntax, SeparatorsBlanksAndComments)
{
    FakeHost host;
    Interpreter interp(host);
    // This text differs from the next two only in its last line. It shows that "}" ends a command
    // and that a syntax error anywhere stops the whole text before any command runs.
    Outcome out = interp.run(
        "  cmd   a  ;  ;; cmd b ;\n"
        "cmd c // a comment; cmd x\n"
        "cmd /* inline */ d /* spans\nlines */ e\n"
        "cmd f\r\n"
        "\tcmd\tg\n"
        "cmd h//tail\n"
        "cmd i}",  // a closing brace ends a command...
        "t");
    EXPECT_FALSE(out.ok);  // ...and here has no block to close
    EXPECT_EQ(out.error, "t:8:6: Syntax error: unexpected \"}\".");
    EXPECT_TRUE(host.calls.empty());  // a syntax error runs nothing

    out = interp.run(
        "  cmd   a  ;  ;; cmd b ;\n"
        "cmd c // a comment; cmd x\n"
        "cmd /* inline */ d /* spans\nlines */ e\n"
        "cmd f\r\n"
        "\tcmd\tg\n"
        "cmd h//tail\n"
        "{cmd i}\n"
        "if (1)\n{\n  cmd j;\n}\nelse\n{\n  cmd k;\n}\n"
        "if (0) cmd l; else\n cmd m\n"
        "/* unterminated",
        "t");
    EXPECT_FALSE(out.ok);
    // An unterminated comment is reported where it starts, on the last line. No host call count is
    // asserted for this run.
    EXPECT_EQ(out.error, "t:19:1: Syntax error: unterminated comment.");

    out = interp.run(
        "  cmd   a  ;  ;; cmd b ;\n"
        "cmd c // a comment; cmd x\n"
        "cmd /* inline */ d /* spans\nlines */ e\n"
        "cmd f\r\n"
        "\tcmd\tg\n"
        "cmd h//tail\n"
        "{cmd i}\n"
        "if (1)\n{\n  cmd j;\n}\nelse\n{\n  cmd k;\n}\n"
        "if (0) cmd l; else\n cmd m\n",
        "t");
    ASSERT_TRUE(out.ok) << out.error;
    // A ";" inside a // comment does not end the line, so "cmd x" never runs. A block comment
    // spanning lines joins "d" and "e" into one command. A trailing "\r" and tabs are blanks, and
    // "else" carries on to the next line. Only the third run's calls appear, since the two earlier
    // runs failed before running anything.
    EXPECT_EQ(host.lines(),
              (SV{"cmd a", "cmd b", "cmd c", "cmd d e", "cmd f", "cmd g", "cmd h", "cmd i", "cmd j", "cmd m"}));
}

TEST(LangRun, ErrorEndsTheTextAndSaysWhere)
{
    FakeHost host;
    Interpreter interp(host);
    // A runtime error stops the rest of the text, so "cmd b" is never called. error carries the
    // "name:line:col: " prefix and message the bare text.
    Outcome out = interp.run("cmd a; nothere; cmd b", "script.mel");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "script.mel:1:8: Cannot find procedure \"nothere\".");
    EXPECT_EQ(out.message, "Cannot find procedure \"nothere\".");
    EXPECT_EQ(host.lines(), SV{"cmd a"});

    // An error inside a procedure names the text that defined it.
    ASSERT_TRUE(interp.run("global proc f()\n{\n  undefinedCmd;\n}", "lib.mel").ok);
    // The procedure from lib.mel outlives its run, and its error is placed at the procedure's own
    // text and line, not at the call in main.mel.
    out = interp.run("cmd c;\nf();", "main.mel");
    EXPECT_EQ(out.error, "lib.mel:3:3: Cannot find procedure \"undefinedCmd\".");
}

TEST(LangRun, AMistypedNameIsToldTheProceduresNearIt)
{
    FakeHost host;
    // Replacing the unknown set makes these names unknown to the host, so each lookup falls to the
    // interpreter's suggestions. Candidates come from a global procedure of an earlier run, a
    // procedure of the same text, and the built-in size. A name near none of them gets no
    // suggestion.
    host.unknown = {"nxet", "lcoal", "szie", "quiteUnknown"};
    Interpreter interp(host);
    ASSERT_TRUE(interp.run("global proc int next() { return 1; }", "a").ok);
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"nxet()", "b:1:1: Cannot find procedure \"nxet\". Did you mean \"next\"?"},
        {"proc int local() { return 2; } lcoal()", "b:1:32: Cannot find procedure \"lcoal\". Did you mean \"local\"?"},
        {"szie({1})", "b:1:1: Cannot find procedure \"szie\". Did you mean \"size\"?"},
        {"quiteUnknown()", "b:1:1: Cannot find procedure \"quiteUnknown\"."},
    };
    for (const Case& c : cases) EXPECT_EQ(interp.run(c.text, "b").error, c.error) << c.text;
}

TEST(LangRun, GlobalsAndGlobalProceduresOutliveARun)
{
    FakeHost host;
    // FakeHost answers Ok for any name not in unknown. Without this, calls to "helper" and "next"
    // that miss a procedure would silently succeed instead of failing as the test expects.
    host.unknown = {"helper", "next"};
    Interpreter interp(host);
    ASSERT_TRUE(interp
                    .run("global int $count = 2; int $local = 5;\n"
                         "global proc int next() { global int $count; return ++$count; }\n"
                         "proc int helper() { return 10; }\n"
                         "global proc int api() { return helper() + 1; }",
                         "a")
                    .ok);
    EXPECT_TRUE(interp.isProcedure("next"));
    EXPECT_FALSE(interp.isProcedure("helper"));

    // $count starts at 2, and each next() pre-increments it: 3, then 4.
    Outcome out = interp.run("next(); next()", "b");
    EXPECT_EQ(out.result, Value(4));
    out = interp.run("global int $count; $count", "b");
    EXPECT_EQ(out.result, Value(4));
    // helper is not global, but api was defined in the same text, so api can still call it after
    // that run ends. A later text naming helper directly cannot.
    out = interp.run("api()", "b");  // the global procedure still sees its text's helper
    EXPECT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.result, Value(11));
    out = interp.run("helper()", "b");
    EXPECT_EQ(out.error, "b:1:1: Cannot find procedure \"helper\".");
    out = interp.run("$local", "b");
    EXPECT_FALSE(out.ok);  // locals belong to their run

    // reset drops global procedures and globals alike. Redeclaring $count afterwards gives the int
    // default 0, not 4.
    interp.reset();
    EXPECT_FALSE(interp.isProcedure("next"));
    out = interp.run("next()", "c");
    EXPECT_EQ(out.error, "c:1:1: Cannot find procedure \"next\".");
    out = interp.run("global int $count; $count", "c");
    EXPECT_EQ(out.result, Value(0));
}

// A command run by the interpreter may run text on the same interpreter.
TEST(LangRun, NestedRunsFromInsideACommand)
{
    FakeHost host;
    Interpreter interp(host);
    // The handler captures the interpreter by reference and runs its argument as a new text. An
    // inner error comes back with the outer position in front: "outer:1:15: inner:1:1: ...".
    host.handlers["nested"] = [&](const std::vector<Arg>& args, Value& result, std::string& error) {
        Outcome o = interp.run(args.at(0).value.toString(), "inner");
        if (!o.ok) {
            error = o.error;
            return CallStatus::Error;
        }
        result = o.result;
        return CallStatus::Ok;
    };
    host.handlers["doReset"] = [&](const std::vector<Arg>&, Value&, std::string&) {
        interp.reset();
        return CallStatus::Ok;
    };

    // The inner run sees the global $g set by the outer text, so it gives 4 + 1 = 5.
    Outcome out = interp.run("global int $g = 4; int $x = `nested \"global int $g; $g + 1\"`; $x", "outer");
    EXPECT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.result, Value(5));

    // Locals belong to their run, so the inner text cannot see $loc. Column 15 is where "nested"
    // starts in the outer text.
    out = interp.run("int $loc = 1; nested \"$loc\"", "outer");
    EXPECT_EQ(out.error, "outer:1:15: inner:1:1: \"$loc\" is an undeclared variable.");

    // A global procedure defined by an inner run can be called right away by the outer text.
    out = interp.run("nested \"global proc int z() { return 9; }\"; z()", "outer");
    EXPECT_EQ(out.result, Value(9));

    // Forgetting the procedures while one of them runs is safe.
    out = interp.run("global proc int k() { doReset; int $a = 3; return $a; } k()", "outer");
    EXPECT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.result, Value(3));
    EXPECT_FALSE(interp.isProcedure("k"));

    // A command that runs itself ends with an error, not a crash.
    host.handlers["again"] = [&](const std::vector<Arg>&, Value&, std::string& error) {
        Outcome o = interp.run("again", "inner");
        error = o.message;
        return o.ok ? CallStatus::Ok : CallStatus::Error;
    };
    out = interp.run("again", "outer");
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.error.find("nested too deep"), std::string::npos) << out.error;
}

TEST(LangRun, ResultIsTheLastStatementRun)
{
    FakeHost host;
    // ls answers with a string array, so the result of "ls -sl" shows that a command's result
    // becomes the run's result.
    host.handlers["ls"] = [](const std::vector<Arg>&, Value& result, std::string&) {
        result = Value(SV{"pCube1", "pSphere1"});
        return CallStatus::Ok;
    };
    Interpreter interp(host);
    EXPECT_EQ(interp.run("ls -sl", "t").result, Value(SV{"pCube1", "pSphere1"}));
    // With no handler, FakeHost leaves result untouched, so a command gives nothing.
    EXPECT_EQ(interp.run("cmd a", "t").result, Value());  // a command without a result
    EXPECT_EQ(interp.run("", "t").result, Value());
    EXPECT_EQ(interp.run("proc int f() { echo 1; return 2; } f();", "t").result, Value(2));
    // The last echo gets $i = 2 and returns it. The trailing empty statement and the loop itself
    // leave that result in place.
    EXPECT_EQ(interp.run("int $i = 0; while ($i < 3) { echo $i; $i++; } ;", "t").result, Value(2));
}
