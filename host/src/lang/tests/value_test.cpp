/*
 * Tests the scripting Value type: how numbers and arrays turn into text, the strict conversions to
 * number, int and bool, array access, kind mapping and equality, and the stream form that shows a
 * value's kind. Most tests build a table of cases and check every row with EXPECT, so one failing
 * row does not hide the rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "lang/Value.h"

using hevra::lang::Kind;
using hevra::lang::Value;

TEST(LangValue, TextOfNumbersMatchesTheHostNumberFormat)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Each row pairs a value with its expected text. Infinity is written "1e999" and NaN "nan",
    // and the float 12.0 prints as "12" just like the int 12. Very small and very large doubles
    // switch to exponent form with at least two exponent digits (1e-5 gives "1e-05"). Arrays join
    // their elements with single spaces, so {"a", "b c"} reads back as "a b c". The empty Value
    // gives "".
    struct Case {
        Value value;
        const char* text;
    } cases[] = {
        {Value(12), "12"},
        {Value(-2147483647 - 1), "-2147483648"},
        {Value(12.0), "12"},
        {Value(0.5), "0.5"},
        {Value(1e-5), "1e-05"},
        {Value(1e15), "1e+15"},
        {Value(inf), "1e999"},
        {Value(-inf), "-1e999"},
        {Value(std::nan("")), "nan"},
        {Value("text"), "text"},
        {Value(), ""},
        {Value(std::vector<int>{1, 2}), "1 2"},
        {Value(std::vector<double>{0.25, 3}), "0.25 3"},
        {Value(std::vector<std::string>{"a", "b c"}), "a b c"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.toString(), c.text);
}

TEST(LangValue, StrictConversionsForCommandArguments)
{
    // The ok flags say whether each conversion should succeed. The number, integer and boolean
    // fields are compared only when that flag is true.
    struct Case {
        Value value;
        bool numberOk;
        double number;
        bool intOk;
        int integer;
        bool boolOk;
        bool boolean;
    } cases[] = {
        {Value(3), true, 3, true, 3, true, true},
        {Value(0), true, 0, true, 0, true, false},
        {Value(2.0), true, 2, true, 2, true, true},
        {Value(2.5), true, 2.5, false, 0, true, true},
        {Value(3e9), true, 3e9, false, 0, true, true},
        {Value("12"), true, 12, true, 12, true, true},
        {Value("-0.25"), true, -0.25, false, 0, true, true},
        {Value("1e999"), true, std::numeric_limits<double>::infinity(), false, 0, true, true},
        {Value("12abc"), false, 0, false, 0, false, false},
        {Value(""), false, 0, false, 0, false, false},
        {Value("on"), false, 0, false, 0, true, true},
        {Value("off"), false, 0, false, 0, true, false},
        {Value("true"), false, 0, false, 0, true, true},
        {Value("no"), false, 0, false, 0, true, false},
        {Value(), false, 0, false, 0, false, false},
        {Value(std::vector<int>{1}), false, 0, false, 0, false, false},
    };
    for (const Case& c : cases) {
        // Tags every failure with the value's text, so a failing row can be found in the table.
        SCOPED_TRACE(c.value.toString());
        // The outputs start from set values, but they are compared only after a reported success.
        // The rows do not check what a failed conversion leaves in them.
        double d = -1;
        int i = -1;
        bool b = false;
        EXPECT_EQ(c.value.toNumber(d), c.numberOk);
        if (c.numberOk) {
            EXPECT_EQ(d, c.number);
        }
        EXPECT_EQ(c.value.toInt(i), c.intOk);
        if (c.intOk) {
            EXPECT_EQ(i, c.integer);
        }
        EXPECT_EQ(c.value.toBool(b), c.boolOk);
        if (c.boolOk) {
            EXPECT_EQ(b, c.boolean);
        }
    }
    // NaN is checked apart from the table because EXPECT_EQ on doubles never matches NaN to NaN.
    double d = 0;
    ASSERT_TRUE(Value("nan").toNumber(d));
    EXPECT_TRUE(std::isnan(d));
}

TEST(LangValue, ArraysKindsAndEquality)
{
    // toInt rejects 2.5 and 3e9 even though toNumber accepts them. toBool accepts any number, zero
    // being false, and words such as "on", "off", "true" and "no". Strings with trailing text, the
    // empty string, nothing and arrays fail all three conversions.
    Value a(std::vector<double>{1.5, std::nan("")});
    EXPECT_TRUE(a.isArray());
    EXPECT_EQ(a.arraySize(), 2u);
    EXPECT_EQ(a.element(0), Value(1.5));
    EXPECT_EQ(a, Value(std::vector<double>{1.5, std::nan("")}));  // NaN equals NaN here
    EXPECT_NE(Value(1), Value(1.0));                              // kinds differ
    // toStringArray gives one string per element, a single string for a scalar (0.5 gives {"0.5"})
    // and an empty list for nothing.
    EXPECT_EQ(Value(std::vector<int>{4, 5}).toStringArray(), (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(Value(0.5).toStringArray(), (std::vector<std::string>{"0.5"}));
    EXPECT_TRUE(Value().toStringArray().empty());
    EXPECT_EQ(Value::elementKind(Kind::StringArray), Kind::String);
    EXPECT_EQ(Value::arrayKind(Kind::Float), Kind::FloatArray);
    EXPECT_EQ(Value::defaultOf(Kind::IntArray), Value(std::vector<int>{}));
}

TEST(LangValue, PrintsKindAndContents)
{
    // Captures operator<< output: the kind name, then the contents. Strings are quoted with
    // escapes, so a newline shows as \n. Arrays appear in braces with ", " between elements.
    auto print = [](const Value& v) {
        std::ostringstream s;
        s << v;
        return s.str();
    };
    EXPECT_EQ(print(Value()), "nothing");
    EXPECT_EQ(print(Value(3)), "int 3");
    EXPECT_EQ(print(Value(std::numeric_limits<double>::infinity())), "float 1e999");
    EXPECT_EQ(print(Value("a\n")), "string \"a\\n\"");
    EXPECT_EQ(print(Value(std::vector<double>{0.5, 1})), "float[] {0.5, 1}");
    EXPECT_EQ(print(Value(std::vector<std::string>{"x", ""})), "string[] {\"x\", \"\"}");
}
