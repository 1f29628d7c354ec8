// The shellArcs plug-in loaded in the host: registration data, refresh text,
// reference values through the node, parallel evaluation.
#include <textureExpected.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace texhost {
namespace {

const Deliverable kScallop{"shellArcs", "scallop", 0x105344, "texture/2d", "Corlen", "Hevra4.0", "201650", 2};

TEST(ShellArcs, RegistrationAndRefreshText) { expectRegistrationAndRefresh(kScallop); }

TEST(ShellArcs, RegistrationFailuresPassedOn) { expectRegistrationFailuresPassedOn(kScallop); }

TEST(ShellArcs, Attributes) {
  PluginScope p(kScallop.plugin);
  ASSERT_TRUE(p.loaded()) << p.error();
  std::vector<AttributeData> want = commonRows(CommonBlock());
  const char* const bg[3][2] = {{"backgroundColorR", "bgr"}, {"backgroundColorG", "bgg"}, {"backgroundColorB", "bgb"}};
  const char* const sc[3][2] = {{"scallopColorR", "sr"}, {"scallopColorG", "sg"}, {"scallopColorB", "sb"}};
  colourRows(want, "backgroundColor", "bg", bg, 1, 1, 1, "SKRWC", 1);
  colourRows(want, "scallopColor", "sc", sc, 0, 0, 0.5, "SKRWC", 1);
  want.push_back(soft(row("uFrequency", "ufq", "float", {6.0}, "SKRW", 1), 0, 30));
  want.push_back(soft(row("vFrequency", "vfq", "float", {6.0}, "SKRW", 1), 0, 30));
  want.push_back(soft(row("radius", "rad", "float", {0.5}, "SKRW", 1), 0, 1));
  want.push_back(soft(row("width", "wid", "float", {0.2}, "SKRW", 1), 0, 1));
  want.push_back(soft(row("edgeFalloff", "ef", "float", {0.3}, "SKRW", 1), 0, 1));
  expectAttributes(attributes(kScallop.typeName), want);
}

TEST(ShellArcs, AffectsInDeclarationOrder) {
  auto want = commonAffects(CommonBlock());
  ownAffects(want, {"backgroundColorR", "backgroundColorG", "backgroundColorB", "backgroundColor", "scallopColorR",
                    "scallopColorG", "scallopColorB", "scallopColor", "uFrequency", "vFrequency", "radius", "width",
                    "edgeFalloff"});
  std::string error;
  EXPECT_EQ(declaredAffects(kScallop.plugin, kScallop.typeName, &error), want) << error;
}

TEST(ShellArcs, ReferencePointsThroughNode) {
  PluginScope p(kScallop.plugin);
  ASSERT_TRUE(p.loaded()) << p.error();
  Node* n = createNode("scallop");
  ASSERT_TRUE(setValues(n, "uFrequency", {1}));
  ASSERT_TRUE(setValues(n, "vFrequency", {1}));
  struct Case {
    float u, v;
    Result want;
  } cases[] = {{0.0f, 0.1f, {0, 0, 0.5f, 1}}, {0.0f, 0.5f, {1, 1, 1, 0}}, {0.5f, 0.5f, {1, 1, 1, 0}},
               // below -1e7: the default colour
               {-1.0e7f, 0.5f, {0.5f, 0.5f, 0.5f, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
    ASSERT_TRUE(setValues(n, "uvCoord", {c.u, c.v}));
    const Result r = evaluate(n);
    EXPECT_EQ(r.r, c.want.r);
    EXPECT_EQ(r.g, c.want.g);
    EXPECT_EQ(r.b, c.want.b);
    EXPECT_EQ(r.alpha, c.want.alpha);
  }
}

// v through a connection may be beyond any int row, or not a number.
TEST(ShellArcs, HugeAndNaNRowsThroughNode) {
  PluginScope p(kScallop.plugin);
  ASSERT_TRUE(p.loaded()) << p.error();
  Node* n = createNode("scallop");
  Sampler s(n);
  ASSERT_TRUE(s.ok()) << s.error();
  for (float u : {0.0f, 0.05f, 0.4f}) {
    s.setFloat2("uvCoord", u, 0.0f);
    ASSERT_TRUE(s.run());
    const Result atZero = s.result();
    for (float v : {5.0e9f, 3.0e10f, 1.0e30f}) {  // (at or below -1e7 is the default-colour path)
      s.clearOverrides();
      s.setFloat2("uvCoord", u, v);
      ASSERT_TRUE(s.run());
      EXPECT_EQ(s.result().alpha, atZero.alpha) << u << ", " << v;
      EXPECT_EQ(s.result().b, atZero.b) << u << ", " << v;
    }
    s.clearOverrides();
  }
  s.setFloat2("uvCoord", 0.3f, std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(s.run());
  EXPECT_TRUE(std::isnan(s.result().alpha));
}

TEST(ShellArcs, OneAndEightThreadsAgree) { expectThreadCountInvariance(kScallop); }

}  // namespace
}  // namespace texhost
