// Value types of the SDK: strings, statuses, handles, math.
#include <hevra/HArrays.h>
#include <hevra/HMath.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Each case appends a double to "x=" and expects the shortest text that reads back as the same
// value. That is fixed form for 1234567, exponent form for 1e-05 and 1e15, sixteen digits for one
// third, and 1e999 for infinity.
TEST(HStringTest, AppendsNumbersAsTheLanguageReadsThem)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {{12.0, "12"},     {0.5, "0.5"},
                 {1e-05, "1e-05"}, {1234567.0, "1234567"},
                 {-3.0, "-3"},     {1.0 / 3.0, "0.3333333333333333"},
                 {1e15, "1e+15"},  {std::numeric_limits<double>::infinity(), "1e999"}};
    for (const Case& c : cases) {
        HString s("x=");
        s += c.value;
        EXPECT_EQ(s, HString("x=") + c.text) << c.value;
    }
    // Ints, longs, chars, floats and HStrings all append in place, in order.
    HString s;
    s += 42;
    s += " ";
    s += -7L;
    s += ' ';
    s += 2.5f;
    s += HString("!");
    EXPECT_STREQ(s.asChar(), "42 -7 2.5!");
}

TEST(HStringTest, ParsesSplitsAndCuts)
{
    HString s("a,b,,c");
    HStringArray parts;
    // "a,b,,c" yields three parts, so the empty field between the two commas is dropped and "c"
    // lands at index 2.
    s.split(',', parts);
    ASSERT_EQ(parts.length(), 3u);
    EXPECT_EQ(parts[2], "c");
    // Expects characters 1 through 3 of "hello".
    EXPECT_EQ(HString("hello").substring(1, 3), "ell");
    EXPECT_EQ(HString("12").asInt(), 12);
    HStatus st;
    // Text that is not a number reports statusInvalidParameter through the optional status
    // pointer.
    HString("twelve").asDouble(&st);
    EXPECT_EQ(st, HStatus::statusInvalidParameter);
}

TEST(HStatusTest, CodesComparisonsAndText)
{
    EXPECT_EQ(HStatus().statusCode(), HStatus::statusSuccess);
    // These checks pin the enum's integer values, so renumbering the codes breaks them.
    EXPECT_EQ(int(HStatus::statusSuccess), 0);
    EXPECT_EQ(int(HStatus::statusFailure), 1);
    EXPECT_EQ(int(HStatus::statusAttributeNotFound), 3);
    EXPECT_EQ(int(HStatus::statusUnknownParameter), 5);
    // A failed status converts to false, reports error(), and compares against both bare codes and
    // other statuses.
    HStatus failed(HStatus::statusFailure);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(failed.error());
    EXPECT_TRUE(failed == HStatus::statusFailure);
    EXPECT_TRUE(failed != HStatus(HStatus::statusSuccess));
    EXPECT_EQ(HStatus(HStatus::statusUnknownParameter).errorString(), "unknown parameter");
    testing::internal::CaptureStderr();
    failed.perror("registerNode");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "registerNode: failure\n");
}

TEST(HObjectTest, NullHandlesAndKinds)
{
    // A default handle is null, equals kNullObj, has type typeNone and supports no function set,
    // not even typeBase.
    HObject o;
    EXPECT_TRUE(o.isNull());
    EXPECT_TRUE(HObject::kNullObj.isNull());
    EXPECT_EQ(o.apiType(), HFn::typeNone);
    EXPECT_FALSE(o.hasFn(HFn::typeBase));
    EXPECT_EQ(o, HObject::kNullObj);
    EXPECT_EQ(int(HFn::typeMesh), 296);
    EXPECT_EQ(int(HFn::typeSkinCluster), 681);
    EXPECT_EQ(HFn::parentType(HFn::typeMesh), HFn::typeDagNode);
}

TEST(HArrayTest, OutOfRangeNeverCrashes)
{
    // Reads past the end yield 0 and the length stays 2; an out-of-range remove fails with
    // statusInvalidParameter.
    HIntArray a(2, 7);
    EXPECT_EQ(a[5], 0);
    a[9] = 3;  // goes to a scratch value
    EXPECT_EQ(a.length(), 2u);
    EXPECT_EQ(a.remove(4), HStatus::statusInvalidParameter);
    // Inserting at index 2, which equals the length, is accepted and puts 1 at the end.
    EXPECT_TRUE(a.insert(1, 2));
    EXPECT_EQ(a[2], 1);
}

TEST(HFloatVectorTest, NormalizeLeavesTinyVectorsAndDividesByTheFloatLength)
{
    struct Case {
        HFloatVector in;
        HFloatVector out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-11f, 0, 0}, {1e-11f, 0, 0}},  // squared length 1e-22: unchanged
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{0, 0, -2}, {0, 0, -1}},
    };
    // normalize returns true even for zero and tiny vectors, which it leaves untouched; (3, 4, 0)
    // becomes exactly (0.6, 0.8, 0).
    for (const Case& c : cases) {
        HFloatVector v = c.in;
        EXPECT_TRUE(v.normalize());
        EXPECT_EQ(v, c.out) << c.in.x << " " << c.in.y << " " << c.in.z;
    }
    // Each component is divided by sqrtf of the float squared length.
    HFloatVector v(0.1f, 0.2f, 0.3f);
    // The float sum is grouped as (x² + y²) + z², the order the exact comparisons below expect.
    float len = std::sqrt((0.1f * 0.1f + 0.2f * 0.2f) + 0.3f * 0.3f);
    v.normalize();
    EXPECT_EQ(v.x, 0.1f / len);
    EXPECT_EQ(v.z, 0.3f / len);
}

TEST(MathTest, OperatorsAndProducts)
{
    HFloatVector a(1, 2, 3), b(4, 5, 6);
    EXPECT_EQ(a + b, HFloatVector(5, 7, 9));
    EXPECT_EQ(b - a, HFloatVector(3, 3, 3));
    EXPECT_EQ(a * 2.0f, HFloatVector(2, 4, 6));
    // Between vectors, * is the dot product (4 + 10 + 18 = 32) and ^ the cross product.
    EXPECT_EQ(a * b, 32.0f);
    EXPECT_EQ(a ^ b, HFloatVector(-3, 6, -3));

    HFloatMatrix t;
    // Points multiply as rows, so row 3 holds the translation and (1, 2, 3) maps to x 11 with w
    // kept at 1.
    t.matrix[3][0] = 10;  // translation along x
    HFloatPoint p = HFloatPoint(1, 2, 3) * t;
    EXPECT_EQ(p.x, 11.0f);
    EXPECT_EQ(p.w, 1.0f);
    EXPECT_EQ(HFloatVector(1, 2, 3) * t, HFloatVector(1, 2, 3));  // directions ignore translation
    HFloatMatrix s;
    s.matrix[0][0] = 2;
    // s * t scales and then translates, keeping 10; t * s translates and then scales the offset to
    // 20.
    EXPECT_EQ((s * t).matrix[3][0], 10.0f);
    EXPECT_EQ((t * s).matrix[3][0], 20.0f);
    EXPECT_TRUE((t * t.inverse()).isEquivalent(HFloatMatrix()));

    EXPECT_DOUBLE_EQ(HPoint(0, 0, 0).distanceTo(HPoint(3, 4, 12)), 13.0);
    HVector v(0, 3, 4);
    v.normalize();
    EXPECT_DOUBLE_EQ(v.z, 0.8);
    // A fresh box is empty; the two points span x from -1 to 1, a width of 2.
    HBoundingBox box;
    EXPECT_TRUE(box.isEmpty());
    box.expand(HPoint(1, 1, 1));
    box.expand(HPoint(-1, 2, 0));
    EXPECT_DOUBLE_EQ(box.width(), 2.0);
    EXPECT_TRUE(box.contains(HPoint(0, 1.5, 0.5)));
}
