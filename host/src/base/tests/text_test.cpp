/*
 * Tests the text helpers of the host's base library: number formatting and parsing, quoting for
 * the command language with escape decoding, escaping of bytes that are not valid UTF-8, and
 * suggestions for mistyped names. The number tests pin the written forms and check that text from
 * formatDouble, read by parseNumber, gives back the same double. The quote tests compare against
 * fixed strings and decode the quoted form of every nonzero byte with decodeEscape. The name tests
 * check what nearNames offers and how didYouMean words it.
 */
#include "../text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace hevra::text;

TEST(NumberText, WritesTheDesignForms)
{
    struct Case {
        double value;
        const char* text;
    };
    // 999999999999999 (15 digits) stays plain while 1e15 switches to "1e+15"; -0.0 keeps its sign,
    // and 1.0/3.0 needs 16 digits to read back.
    const Case cases[] = {
        {12, "12"},
        {-3, "-3"},
        {0.5, "0.5"},
        {1e-05, "1e-05"},
        {1234567, "1234567"},
        {0, "0"},
        {-0.0, "-0"},
        {999999999999999, "999999999999999"},
        {1e15, "1e+15"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {std::numeric_limits<double>::infinity(), "1e999"},
        {-std::numeric_limits<double>::infinity(), "-1e999"},
        {std::nan(""), "nan"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatDouble(c.value), c.text) << c.text;
    // The lowest 32-bit int, passed as long long.
    EXPECT_EQ(formatInt(-2147483648LL), "-2147483648");
}

TEST(NumberText, EveryWrittenDoubleReadsBack)
{
    // Includes the smallest subnormal, the largest double and a float widened to double, which
    // must read back as that double rather than as one third.
    const double values[] = {0.1,
                             1e300,
                             -2.5e-308,
                             4.9e-324,
                             123456.789,
                             1e15,
                             3e15 + 1,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1.0f / 3.0f};
    for (double v : values) {
        double back = 0;
        bool isInt = true;
        long long iv = 0;
        // ASSERT stops at the first text that does not parse, so no misleading value comparison
        // follows it.
        ASSERT_TRUE(parseNumber(formatDouble(v), back, isInt, iv)) << formatDouble(v);
        EXPECT_EQ(back, v) << formatDouble(v);
    }
    double back = 0;
    bool isInt = true;
    long long iv = 0;
    // NaN never equals itself, so it is checked with isnan instead; isInt starts true to show the
    // parser clears it.
    ASSERT_TRUE(parseNumber("nan", back, isInt, iv));
    EXPECT_TRUE(std::isnan(back));
    EXPECT_FALSE(isInt);
}

TEST(NumberText, ParsesWhatPeopleType)
{
    struct Case {
        const char* text;
        bool ok;
        bool isInt;
        double value;
    };
    // "5." and ".5" parse but "." does not; an exponent needs digits; twenty nines do not fit a
    // long long, so they come back as the double 1e20 with isInt false.
    const Case cases[] = {
        {"12", true, true, 12},     {"-0.25", true, false, -0.25},
        {".5", true, false, 0.5},   {"1e-3", true, false, 1e-3},
        {"1E+4", true, false, 1e4}, {"+7", true, true, 7},
        {"5.", true, false, 5},     {"", false, false, 0},
        {"-", false, false, 0},     {"1e", false, false, 0},
        {"abc", false, false, 0},   {"1x", false, false, 0},
        {".", false, false, 0},     {"99999999999999999999", true, false, 1e20},
    };
    for (const Case& c : cases) {
        double v = 0;
        bool isInt = false;
        long long iv = 0;
        EXPECT_EQ(parseNumber(c.text, v, isInt, iv), c.ok) << c.text;
        // For text that fails, the outputs are not checked.
        if (c.ok) {
            EXPECT_EQ(isInt, c.isInt) << c.text;
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(QuoteText, EscapesWhatTheLanguageNeeds)
{
    EXPECT_EQ(quote("plain"), "\"plain\"");
    // Each embedded double quote must come out as \" so the whole input stays one string instead
    // of ending it and running the text after it.
    EXPECT_EQ(quote("x\"; delete plastic; \""), "\"x\\\"; delete plastic; \\\"\"");
    // Backslash, newline, tab and carriage return get their short escapes; bytes 0x01 and 0x7f
    // become \x with two uppercase hex digits; the two-byte UTF-8 sequence passes unchanged.
    EXPECT_EQ(quote("a\\b\n\t\r\x01\x7f\xc3\xa9"), "\"a\\\\b\\n\\t\\r\\x01\\x7F\xc3\xa9\"");
}

TEST(QuoteText, EveryByteDecodesBack)
{
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    std::string quoted = quote(all);
    ASSERT_EQ(quoted.front(), '"');
    ASSERT_EQ(quoted.back(), '"');
    std::string decoded;
    // No raw quote or control byte may appear; at each backslash decodeEscape appends the decoded
    // byte and reports how many characters it used, which i skips.
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        char c = quoted[i];
        ASSERT_NE(c, '"') << "unescaped quote at " << i;
        ASSERT_TRUE(static_cast<unsigned char>(c) >= 32 && c != 127) << "raw control byte at " << i;
        if (c == '\\') {
            size_t used = 0;
            // The length leaves out the closing quote.
            ASSERT_TRUE(decodeEscape(std::string_view(quoted).substr(i + 1, quoted.size() - i - 2), decoded, used));
            i += used;
        } else {
            decoded += c;
        }
    }
    EXPECT_EQ(decoded, all);
}

TEST(QuoteText, IncompleteEscapesFail)
{
    std::string out;
    size_t used = 0;
    // An empty escape, a single hex digit or non-hex digits fail; an unknown letter decodes to
    // itself.
    EXPECT_FALSE(decodeEscape("", out, used));
    EXPECT_FALSE(decodeEscape("x4", out, used));
    EXPECT_FALSE(decodeEscape("xZZ", out, used));
    EXPECT_TRUE(decodeEscape("q", out, used));
    EXPECT_EQ(out, "q");
}

TEST(MessageText, BytesThatAreNotUtf8AreEscaped)
{
    struct Case {
        std::string in, out;
    };
    // Each byte of a bad sequence is escaped on its own as \xNN while the bytes after it are kept;
    // the NUL case is built with an explicit length so the NUL stays in the input and must pass
    // through.
    const Case cases[] = {
        {"plain text", "plain text"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82"},  // 2, 3, 4 bytes
        {"a\xff"
         "b",
         "a\\xFFb"},
        {"\xc3", "\\xC3"},                             // cut short at the end
        {"\xc3(", "\\xC3("},                           // cut short in the middle
        {"\xc0\xaf", "\\xC0\\xAF"},                    // overlong
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
        {"\x80x", "\\x80x"},                           // a lone continuation byte
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},
    };
    for (const Case& c : cases) EXPECT_EQ(escapeNonUtf8(c.in), c.out) << c.out;
}

TEST(NearNames, OnlyNamesAFewEditsAwayAreOffered)
{
    const std::vector<std::string> known{
        "polyDual", "polyDigits", "polyTriPatch", "select", "setAttr", "getAttr", "ls", "help", "influenceSheetCmd",
    };
    struct Case {
        const char* typed;
        std::vector<std::string> offered;
    } cases[] = {
        {"polydual", {"polyDual"}},                   // case does not count
        {"polyDaul", {"polyDual"}},                   // two letters swapped
        {"slect", {"select"}},                        // one left out
        {"etAttr", {"getAttr", "setAttr"}},           // ties: all of them, in order
        {"infuenceSheetCmd", {"influenceSheetCmd"}},  // long names allow more
        {"influenceSheetCommand", {}},                // but not as many as a new word
        {"lx", {"ls"}},
        {"nothere", {}},
        {"hlep", {"help"}},
        {"xyz", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(hevra::text::nearNames(c.typed, known), c.offered) << c.typed;
    // The third argument caps the offer; of four names at equal distance the first three come
    // back.
    EXPECT_EQ(hevra::text::nearNames("ab", {"ac", "ad", "ae", "af"}, 3), (std::vector<std::string>{"ac", "ad", "ae"}));
    // No names give empty text; otherwise the sentence starts with a space, quotes each name and
    // joins the last with "or".
    EXPECT_EQ(hevra::text::didYouMean({}), "");
    EXPECT_EQ(hevra::text::didYouMean({"a"}), " Did you mean \"a\"?");
    EXPECT_EQ(hevra::text::didYouMean({"a", "b", "c"}), " Did you mean \"a\", \"b\" or \"c\"?");
}
