// Text and numbers round trips through the language, and hostile text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "FakeHost.h"
#include "lang/Interpreter.h"
#include "base/text.h"

using namespace hevra::lang;
using hevra::lang::testing::FakeHost;

// Bytes 1 through 255 are each quoted alone and run in three places, then all of them together in
// one string; byte 0 is not among them.
TEST(LangRoundTrip, EveryByteSurvivesTheQuotingHelper)
{
    FakeHost host;
    Interpreter interp(host);
    // all gathers the bytes in order, so the final run puts every byte next to its neighbours in
    // one quoted string.
    std::string all;
    for (int b = 1; b <= 255; ++b) {
        std::string one(1, static_cast<char>(b));
        all += one;
        std::string quoted = hevra::text::quote(one);
        // As a command-form argument, a call-form argument and through a
        // string variable and concatenation.
        std::string text =
            "cmd " + quoted + ";\ncmd(" + quoted + ");\nstring $s = " + quoted + ";\ncmd (\"<\" + $s + \">\");";
        // Cleared for each byte so that indexes 0 to 2 name this byte's calls only. Three calls
        // are expected because the string declaration calls nothing on the host.
        host.calls.clear();
        Outcome out = interp.run(text, "quote");
        ASSERT_TRUE(out.ok) << "byte " << b << ": " << out.error;
        ASSERT_EQ(host.calls.size(), 3u);
        EXPECT_EQ(host.calls[0].args.at(0).value, Value(one)) << "byte " << b;
        EXPECT_EQ(host.calls[1].args.at(0).value, Value(one)) << "byte " << b;
        // The third argument went through a variable and two concatenations; for byte 65 it must
        // read "<A>".
        EXPECT_EQ(host.calls[2].args.at(0).value, Value("<" + one + ">")) << "byte " << b;
    }
    host.calls.clear();
    // One quoted string of 255 bytes, checked in command form only.
    ASSERT_TRUE(interp.run("cmd " + hevra::text::quote(all), "quote").ok);
    EXPECT_EQ(host.calls.at(0).args.at(0).value, Value(all));
}

// Each double written by formatDouble must come back exactly as a number, both from a command-form
// word and from a call argument. Turned into a string by the language, it must match the written
// text.
TEST(LangRoundTrip, NumbersReadBackAsWritten)
{
    // The list covers values with no exact decimal form such as 0.1 and 1/3, and the smallest
    // subnormal 5e-324. It also covers the largest and smallest normal doubles, both sides of the
    // 32-bit int limit, both infinities and NaN.
    std::vector<double> values = {0.0,
                                  1.0,
                                  -1.0,
                                  0.5,
                                  -0.25,
                                  0.1,
                                  1.0 / 3,
                                  2.0 / 3,
                                  1e-5,
                                  1e-300,
                                  5e-324,
                                  -5e-324,
                                  1e15,
                                  1e15 - 1,
                                  123456789012.0,
                                  1e300,
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  2147483647.0,
                                  2147483648.0,
                                  -2147483648.0,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::nan("")};
    // A fixed seed gives the same 2000 values on every run. memcpy reinterprets the 64 random bits
    // rather than converting them, so any exponent, subnormal, infinity or NaN pattern can appear.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 2000; ++i) {
        std::uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        values.push_back(d);
    }
    FakeHost host;
    Interpreter interp(host);
    for (double d : values) {
        std::string written = hevra::text::formatDouble(d);
        host.calls.clear();
        // A command-form word, an expression and a value joined to a string.
        Outcome out = interp.run(
            "cmd " + written + "; cmd(" + written + "); float $f = " + written + "; cmd (\"\" + $f);", "numbers");
        // ASSERT ends the test at the first value that fails instead of reporting thousands of
        // failures.
        ASSERT_TRUE(out.ok) << written << ": " << out.error;
        ASSERT_EQ(host.calls.size(), 3u);
        // Calls 0 and 1 are the command-form word and the call-form expression.
        for (int k = 0; k < 2; ++k) {
            double back = 0;
            ASSERT_TRUE(host.calls[k].args.at(0).value.toNumber(back)) << written;
            // NaN never equals itself, so it is checked by kind. EXPECT_EQ uses ==, which also
            // counts -0.0 equal to 0.0, so the sign of zero is not tested here.
            if (std::isnan(d))
                EXPECT_TRUE(std::isnan(back)) << written;
            else
                EXPECT_EQ(back, d) << written;
        }
        // The third call got the float turned into text by the language, and that text must match
        // formatDouble's byte for byte, e.g. "0.1" for 0.1.
        EXPECT_EQ(host.calls[2].args.at(0).value, Value(written));
    }
    // Ints in plain decimal, the smallest one included.
    for (long long i : {0LL, 7LL, -7LL, 2147483647LL, -2147483648LL}) {
        host.calls.clear();
        // The word is compared with an int Value, so each one, -2147483648 included, must read
        // back as an int and not as a float.
        ASSERT_TRUE(interp.run("cmd " + hevra::text::formatInt(i), "numbers").ok);
        EXPECT_EQ(host.calls.at(0).args.at(0).value, Value(static_cast<int>(i)));
    }
}

namespace {

// Each run gets a new host and interpreter, so nothing carries over between texts. Emptying
// host.unknown leaves no name that the host reports as a missing procedure. The step limit of
// 20000 ends loops such as while (1) with an error.
Outcome runGuarded(const std::string& text)
{
    FakeHost host;
    host.unknown.clear();
    Interpreter interp(host);
    interp.setStepLimit(20000);
    return interp.run(text, "fuzz");
}

}  // namespace

// Each text nests 100000 levels of one construct, and the run must fail with the expected message
// rather than crash. Nesting 100 levels deep, or recursing 500 calls deep, must still run.
TEST(LangRobustness, DeepNestingGivesAnErrorNotACrash)
{
    const int n = 100000;
    struct Deep {
        std::string text;
        const char* error;
    } cases[] = {
        {std::string(n, '(') + "1" + std::string(n, ')'), "nested too deep"},
        {std::string(n, '{') + std::string(n, '}'), "nested too deep"},
        {std::string(n, '!') + "1", "nested too deep"},
        {std::string(n, '-') + "1", "nested too deep"},
        {"$a = " + std::string(n, '{') + std::string(n, '}'), "nested too deep"},
        {[] {
             std::string s;
             // Every round opens a call, a backtick command and a parenthesis and closes none, so
             // the depth message must come before any complaint about the missing closers.
             for (int i = 0; i < n; ++i) s += "f(`g (";
             return s;
         }(),
         "nested too deep"},
        {"$x = " +
             [] {
                 std::string s;
                 // 600 repeats give 601 assignments chained to the right; this form is expected to
                 // fail with "Expression too complex." instead.
                 for (int i = 0; i < 600; ++i) s += "$x = ";
                 return s;
             }() +
             "1",
         "Expression too complex."},
        {[] {
             std::string s;
             // 100000 nested if statements around one cmd at the innermost level.
             for (int i = 0; i < n; ++i) s += "if (1) ";
             return s + "cmd;";
         }(),
         "nested too deep"},
        {[] {
             // Subscripts inside subscripts, $a[$a[$a[...]]], closed by n brackets; the array
             // holds one element, 0.
             std::string s = "int $a[] = {0}; $a";
             for (int i = 0; i < n; ++i) s += "[$a";
             return s + std::string(n, ']');
         }(),
         "nested too deep"},
    };
    // In failure output the text is cut to 40 characters and the error to 200, since either can
    // run to 100000 characters or more.
    for (const Deep& c : cases) {
        Outcome out = runGuarded(c.text);
        EXPECT_FALSE(out.ok) << c.text.substr(0, 40);
        EXPECT_NE(out.error.find(c.error), std::string::npos) << out.error.substr(0, 200);
    }
    // Nesting within the limits runs.
    Outcome out = runGuarded(std::string(100, '(') + "1" + std::string(100, ')'));
    EXPECT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.result, Value(1));
    // down(n) adds 1 per level until n is 0, so down(500) returns 500 after 501 calls.
    out = runGuarded("proc int down(int $n) { if ($n == 0) return 0; return 1 + down($n - 1); } down(500)");
    EXPECT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.result, Value(500));
}

// A long chain of one operator kind is long, not deep: it runs (in a loop)
// however many terms it has, as do chains under other operators.
TEST(LangRobustness, LongFlatChainsRun)
{
    // terms counts operands: chain("1", "+", "1", 3) is "1+1+1".
    auto chain = [](const std::string& first, const std::string& op, const std::string& term, int terms) {
        std::string s = first;
        for (int i = 1; i < terms; ++i) s += op + term;
        return s;
    };
    // Worked results: 100000 ones sum to 100000, and 100000 minus 99999 ones is 1. 1999 products
    // "1 * 2" plus a final 1 give 3999. The && case ending in 0 stops before the undefined
    // variable, so it is never read and the result is 0. The last case is 3000 times 2, or 6000.
    const struct {
        std::string text;
        Value result;
    } cases[] = {
        {chain("\"a\"", " + ", "\"a\"", 500), Value(std::string(500, 'a'))},
        {chain("1", "+", "1", 100000), Value(100000)},
        {chain("100000", " - ", "1", 100000), Value(1)},
        {chain("1", " * 2 + ", "1", 2000), Value(3999)},
        {chain("1", " && ", "1", 100000), Value(1)},
        {chain("0", " || ", "0", 100000) + " || 1", Value(1)},
        {chain("1", " && ", "1", 1000) + " && 0 && $undefinedVariableIsNeverRead", Value(0)},
        {"(" + chain("1", " + ", "1", 3000) + ") * (" + chain("2", " * ", "1", 3000) + ")", Value(6000)},
    };
    // Every case must succeed and give exactly its listed Value.
    for (const auto& c : cases) {
        Outcome out = runGuarded(c.text);
        EXPECT_TRUE(out.ok) << c.text.substr(0, 40) << ": " << out.error;
        EXPECT_EQ(out.result, c.result) << c.text.substr(0, 40);
    }
}

TEST(LangRobustness, HugeValuesAreRefused)
{
    // Starting at 16 characters and doubling forever, the string must reach the length limit,
    // since the check looks for "String too long.".
    Outcome out = runGuarded("string $s = \"0123456789abcdef\"; while (1) $s = $s + $s;");
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.error.find("String too long."), std::string::npos) << out.error;
    // Only the error text is checked for the two-billion-element declaration.
    out = runGuarded("int $a[2000000000];");
    EXPECT_NE(out.error.find("too large"), std::string::npos) << out.error;
}

// What the variables hold together is bounded: copies of a large value (in
// variables, array elements or the parameters of recursive calls) are
// refused past the limit, and what a run held is given back when it ends.
TEST(LangRobustness, VariablesHoldBoundedMemory)
{
    FakeHost host;
    host.unknown.clear();
    Interpreter interp(host);
    // 64 << 20 is 67108864 bytes, or 64 MiB. The step limit is higher than runGuarded's so the
    // doubling loops can finish.
    interp.setStepLimit(100000);
    interp.setMemoryLimit(std::size_t(64) << 20);
    // 16 characters doubled 16 times is 16 * 65536 = 1048576, so $s stops at exactly 1 MiB.
    const std::string mib = "string $s = \"0123456789abcdef\"; while (size($s) < 1048576) $s = $s + $s; ";
    // Each text is expected to be refused. They hold 100 copies of $s, or pass $s down 101
    // recursive calls, or make five arrays of 4000001 ints, or one array of 3000001 strings, or
    // put 100 copies in a global array.
    const std::string tooMuch[] = {
        mib + "string $a[]; for ($i = 0; $i < 100; $i++) $a[$i] = $s;",
        mib + "proc f(string $x, int $n) { if ($n > 0) f($x, $n - 1); } f($s, 100);",
        "int $a[]; $a[4000000] = 1; int $b[] = $a; int $c[] = $a; int $d[] = $a; int $e[] = $a;",
        "string $a[]; $a[3000000] = \"x\";",
        mib + "global string $g1 = \"\"; global string $g2[]; for ($i = 0; $i < 100; $i++) $g2[$i] = $s;",
    };
    for (const std::string& text : tooMuch) {
        Outcome out = interp.run(text, "fuzz");
        EXPECT_FALSE(out.ok) << text;
        // The refusal is looked for in message, while the failure output prints error.
        EXPECT_NE(out.message.find("Out of memory"), std::string::npos) << text << ": " << out.error;
    }
    // All that was held has been given back but the global array's elements
    // stored before the refusal; emptied, the whole limit is there again.
    Outcome out = interp.run("global string $g2[]; $g2 = {};" + mib +
                             "string $a[]; for ($i = 0; $i < 60; $i++) $a[$i] = $s; size($a)");
    // The global array persists in the interpreter between runs, so it is emptied first. The 60
    // copies of 1 MiB plus $s then fit under 64 MiB only if the refused runs gave back what they
    // held.
    EXPECT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.result, Value(60));
}

// Copying a large value counts as work toward the step limit: a loop over
// copies of a 16 MB array, or over a command that hands one back, stops
// after a few rounds, not after thousands.
TEST(LangRobustness, CopiesOfLargeValuesCountTowardTheStepLimit)
{
    // Each text loops forever, copying or receiving an array of about four million ints each
    // round; the last one gets it from the host command big.
    for (const char* text :
         {"int $a[]; $a[4000000] = 1; while (1) { int $b[] = $a; echo 1; }",
          "int $a[]; $a[4000000] = 1; while (1) { echo(size($a)); }",
          "proc f(int $x[]) { echo 1; } int $a[]; $a[4000000] = 1; while (1) f($a);", "while (1) { big; echo 1; }"}) {
        FakeHost host;
        // Returns a new 4000000-element int array on every call.
        host.handlers["big"] = [](const std::vector<Arg>&, Value& result, std::string&) {
            result = Value(std::vector<int>(4000000));
            return CallStatus::Ok;
        };
        Interpreter interp(host);
        interp.setStepLimit(20000);
        Outcome out = interp.run(text, "fuzz");
        EXPECT_FALSE(out.ok) << text;
        EXPECT_NE(out.message.find("Step limit exceeded"), std::string::npos) << text << ": " << out.error;
        // Each round records at least one host call, echo or big. Fewer than 40 calls within 20000
        // steps means each round's copy was charged many steps.
        EXPECT_LT(host.calls.size(), 40u) << text;
    }
}

// Random and mutated text: every run ends with a result or an error.
TEST(LangRobustness, GarbageNeverCrashes)
{
    // Realistic scripts that the mutation branch starts from.
    const std::vector<std::string> seeds = {
        "if( `window -exists createRenderNodeWindow` )  {refreshCreateRenderNodeWindow(\"texture/2d\");}\n",
        "string $newFileName = `shadingNode -asTexture file`;\nsetAttr ($newFileName+\".repeatU\") 1e999;",
        "proc int f(int $n) { if ($n < 2) return $n; return f($n - 1) + f($n - 2); } f(8)",
        "int $a[] = {1, 2, 3}; for ($x in $a) { $a[$x] += $x; if ($x == 2) break; } size($a)",
        "global proc string g(string $s[]) { string $r; for ($i = 0; $i < size($s); $i++) $r += $s[$i]; "
        "return $r; } g({\"a\", \"b\"})",
        "floatSliderGrp -e -en (`optionVar -q A`&&(`optionVar -q B`==1)) -value `optionVar -q C` X;",
        "multiSliceSplit(\"s\", 2, 1, 1, {4, 9}, {0, 3}, {0.5, 0.25}, -1, -1);\nmove -r -os -0.25 0.1 0;",
        "while ($i < 3) { $i++; continue; } /* c */ // d\n float $f = -.5e-3 % 2;",
    };
    const std::vector<std::string> tokens = {
        "if",    "else",   "while", "for", "in",    "break", "continue", "return",   "proc", "global", "int",
        "float", "string", "$a",    "$b[", "]",     "[",     "(",        ")",        "{",    "}",      ";",
        "\n",    ",",      "`",     "\"",  "\"x\"", "\\",    "=",        "==",       "+",    "-",      "*",
        "/",     "%",      "++",    "--",  "+=",    "&&",    "||",       "!",        "<",    ">=",     "1",
        "0.5",   "1e999",  "nan",   "-1",  "-x",    "cmd",   "f(",       "size(",    "echo", "/*",     "*/",
        "//",    "$a[0]",  "true",  " ",   "\x01",  "\xff",  "{1,2}",    "\"\\x4\"",
    };
    // A fixed seed keeps the 3000 texts the same from run to run; pick returns a value from 0 to n
    // - 1.
    std::mt19937 random(7);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    int ran = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        // i % 3 rotates the three generators, 1000 texts each.
        switch (i % 3) {
            case 0:  // tokens
                // 1 to 40 tokens, each followed by a space half the time.
                for (size_t k = 0, n = 1 + pick(40); k < n; ++k)
                    text += tokens[pick(tokens.size())] + (pick(2) ? " " : "");
                break;
            case 1: {  // mutated script
                text = seeds[pick(seeds.size())];
                // The loop stops when text is empty, because pick(0) would take a remainder by
                // zero.
                for (size_t k = 0, n = 1 + pick(6); k < n && !text.empty(); ++k) {
                    size_t at = pick(text.size());
                    switch (pick(4)) {
                        case 0:
                            // Erases 1 to 4 characters; erase stops at the end of the string.
                            text.erase(at, 1 + pick(4));
                            break;
                        case 1:
                            text.insert(at, tokens[pick(tokens.size())]);
                            break;
                        case 2:
                            // Overwrites one character with a random byte.
                            text[at] = static_cast<char>(random());
                            break;
                        default:
                            // Copies up to 11 characters from a random place to position at;
                            // substr also stops at the end.
                            text.insert(at, text.substr(pick(text.size()), pick(12)));
                            break;
                    }
                }
                break;
            }
            default:  // bytes
                // 0 to 59 random bytes, so the text can be empty.
                for (size_t k = 0, n = pick(60); k < n; ++k) text += static_cast<char>(random());
        }
        Outcome out = runGuarded(text);
        ran += out.ok ? 1 : 0;
        if (!out.ok) {
            // A failed run must say why.
            EXPECT_FALSE(out.error.empty());
        }
    }
    // At least one of the 3000 texts must run, so the texts are not all rejected outright.
    EXPECT_GT(ran, 0);
}
