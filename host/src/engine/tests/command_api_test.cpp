// The SDK's command classes on their own: reading arguments, building a
// syntax, parsing against it.
#include <hevra/HArgList.h>
#include <hevra/HArgParser.h>
#include <hevra/HSyntax.h>

#include "scene/Hooks.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Appends the words in order, so index i holds the i-th word and arguments added later with addArg
// follow them.
HArgList list(std::initializer_list<const char*> words)
{
    HArgList a;
    for (const char* w : words) a.addArg(w);
    return a;
}

TEST(ArgList, ReadsEachArgumentAsATypeOrFails)
{
    // The nine words take indices 0 to 8 and the three typed arguments take 9 to 11, so the length
    // is 12 and index 12 is past the end; index 8, "nan", has no row.
    HArgList a = list({"12", "-0.5", "1e-05", "on", "-width", "abc", "1.5", "3000000000", "nan"});
    a.addArg(7).addArg(0.25).addArg(true);
    // Each row gives, for one index, whether asInt, asDouble and asBool succeed and what each
    // returns: "-0.5" and "1.5" are doubles but not ints, "3000000000" is too big for an int yet
    // reads as 3e9, "on" is only a bool, and every row that reads as a double also reads as the
    // bool true.
    struct Row {
        unsigned index;
        bool intOk;
        int i;
        bool doubleOk;
        double d;
        bool boolOk;
        bool b;
    } rows[] = {
        {0, true, 12, true, 12, true, true},    {1, false, 0, true, -0.5, true, true},
        {2, false, 0, true, 1e-05, true, true}, {3, false, 0, false, 0, true, true},
        {4, false, 0, false, 0, false, false},  {5, false, 0, false, 0, false, false},
        {6, false, 0, true, 1.5, true, true},   {7, false, 0, true, 3e9, true, true},
        {9, true, 7, true, 7, true, true},      {10, false, 0, true, 0.25, true, true},
        {11, true, 1, true, 1, true, true},     {12, false, 0, false, 0, false, false},
    };
    // Each read overwrites st, so every status check has to follow its own call; a failed read
    // returns 0 or false.
    for (const Row& r : rows) {
        HStatus st;
        EXPECT_EQ(a.asInt(r.index, &st), r.i) << r.index;
        EXPECT_EQ(static_cast<bool>(st), r.intOk) << r.index;
        EXPECT_EQ(a.asDouble(r.index, &st), r.d) << r.index;
        EXPECT_EQ(static_cast<bool>(st), r.doubleOk) << r.index;
        EXPECT_EQ(a.asBool(r.index, &st), r.b) << r.index;
        EXPECT_EQ(static_cast<bool>(st), r.boolOk) << r.index;
    }
    // A flag-like word still reads as a string, the double 0.25 added with addArg reads back as
    // "0.25", and reading past the end gives an empty string with a failed status.
    HStatus st;
    EXPECT_EQ(a.asString(4, &st), "-width");
    EXPECT_TRUE(st);
    EXPECT_TRUE(a.isFlag(4));
    EXPECT_EQ(a.asString(10), "0.25");
    EXPECT_EQ(a.asString(12, &st), "");
    EXPECT_FALSE(st);
    EXPECT_EQ(a.length(), 12u);
}

TEST(Syntax, RefusesUnnamedDuplicateAndMisorderedFlags)
{
    // Names need not start with a dash; a short or long name already used, an empty short name,
    // "-q" (the parser reads it as the query flag) and argNone followed by a typed argument are
    // each refused, and nothing refused is added.
    HSyntax s;
    EXPECT_TRUE(s.addFlag("-nm", "-numMax", HSyntax::argNone, HSyntax::argNone, HSyntax::argNone, HSyntax::argNone,
                          HSyntax::argNone, HSyntax::argNone));
    EXPECT_TRUE(s.addFlag("w", "width", HSyntax::argLong));
    EXPECT_FALSE(s.addFlag("-nm", "-other"));
    EXPECT_FALSE(s.addFlag("-x", "-numMax"));
    EXPECT_FALSE(s.addFlag("", "-empty"));
    EXPECT_FALSE(s.addFlag("-q", "-quick"));
    EXPECT_FALSE(s.addFlag("-g", "-gap", HSyntax::argNone, HSyntax::argDouble));
    EXPECT_EQ(s.flags().size(), 2u);
    EXPECT_EQ(s.findFlag("-numMax"), 0);
    EXPECT_EQ(s.findFlag("w"), 1);
    EXPECT_EQ(s.findFlag("-gap"), -1);
    EXPECT_TRUE(s.enableQuery(false));
    EXPECT_TRUE(s.enableEdit(false));
    EXPECT_FALSE(s.canQuery());
}

TEST(ArgParser, FindsFlagsByEitherNameWithOrWithoutTheDash)
{
    HSyntax s;
    s.addFlag("-nm", "-numMax");
    s.addFlag("-sz", "-size", HSyntax::argDouble, HSyntax::argDouble);
    s.addFlag("-n", "-name", HSyntax::argString);
    s.enableQuery();
    HStatus st;
    // "-q" between the objects sets the query form without counting as a used flag, so two flags
    // are used and both plain words come back as objects.
    HArgParser p(s, list({"-nm", "-size", "1", "2.5", "obj1", "-q", "obj2"}), &st);
    ASSERT_TRUE(st) << p.errorText();
    EXPECT_EQ(p.numberOfFlagsUsed(), 2u);
    for (const char* name : {"numMax", "-numMax", "nm", "-nm", "size", "-sz"}) EXPECT_TRUE(p.isFlagSet(name)) << name;
    EXPECT_FALSE(p.isFlagSet("name"));
    // An unknown name is not set and also fails the status, unlike a known flag that was simply
    // not given.
    EXPECT_FALSE(p.isFlagSet("nothere", &st));
    EXPECT_FALSE(st);
    EXPECT_TRUE(p.isQuery());
    EXPECT_FALSE(p.isEdit());
    double d = 0;
    // Argument indices start at 0, so index 1 of -size is 2.5; index 2 is past its two arguments,
    // and a flag that was not given yields nothing.
    EXPECT_TRUE(p.getFlagArgument("size", 1, d));
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(p.getFlagArgument("size", 2, d));
    HString text;
    EXPECT_FALSE(p.getFlagArgument("name", 0, text));
    HStringArray objects;
    p.getObjects(objects);
    ASSERT_EQ(objects.length(), 2u);
    EXPECT_EQ(objects[1], "obj2");

    struct {
        std::initializer_list<const char*> args;
        const char* error;
    } bad[] = {
        {{"-other"}, "Invalid flag: -other"},
        {{"-size", "1"}, "Flag -size needs 2 arguments."},
        {{"-size", "1", "x"}, "Flag -size needs 2 arguments; \"x\" does not fit."},
        {{"-e"}, "Invalid flag: -e (the command has no edit form)."},
    };
    // Each parse reuses the same syntax; too few, unknown, unparsable and edit-form arguments each
    // fail with their own text.
    for (auto& b : bad) {
        HArgParser q(s, list(b.args), &st);
        EXPECT_FALSE(st);
        EXPECT_EQ(q.errorText(), b.error);
    }
}

}  // namespace

namespace {

TEST(FailureInjection, AHugeCountFailsEveryCallFromTheNthOn)
{
    // nth + count would overflow an int; every call from the nth on fails.
    hevra::hooks::arm("HSyntax::addFlag", 2, std::numeric_limits<int>::max());
    // With nth 2 the first call still succeeds; refused flags are not added, so only -alpha and
    // -delta stay.
    HSyntax s;
    EXPECT_TRUE(s.addFlag("-a", "-alpha"));
    EXPECT_FALSE(s.addFlag("-b", "-beta"));
    EXPECT_FALSE(s.addFlag("-c", "-gamma"));
    hevra::hooks::disarm("HSyntax::addFlag");
    EXPECT_TRUE(s.addFlag("-d", "-delta"));
    EXPECT_EQ(s.flags().size(), 2u);
}

}  // namespace
