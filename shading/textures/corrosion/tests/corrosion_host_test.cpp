// The oxideBloom plug-in loaded in the host: registration data, refresh
// text, reference values through the node with local on and identity
// placement, filter sizes per evaluation, parallel evaluation.
#include <textureExpected.h>

#include <gtest/gtest.h>

namespace texhost {
namespace {

const Deliverable kCorrosion{"oxideBloom", "corrosion", 0x105341, "texture/3d", "Corlen", "Hevra4.0", "201600", 2};

CommonBlock block() {
  CommonBlock b;
  b.solid = true;
  b.filterSizeRows = true;
  b.eyeToWorld = "eyeToWorldMatrix";
  return b;
}

TEST(OxideBloom, RegistrationAndRefreshText) { expectRegistrationAndRefresh(kCorrosion); }

TEST(OxideBloom, RegistrationFailuresPassedOn) { expectRegistrationFailuresPassedOn(kCorrosion); }

TEST(OxideBloom, Attributes) {
  PluginScope p(kCorrosion.plugin);
  ASSERT_TRUE(p.loaded()) << p.error();
  std::vector<AttributeData> want = commonRows(block());
  const char* const mc[3][2] = {{"metalColorR", "mcr"}, {"metalColorG", "mcg"}, {"metalColorB", "mcb"}};
  const char* const rc[3][2] = {{"rustColorR", "rcr"}, {"rustColorG", "rcg"}, {"rustColorB", "rcb"}};
  colourRows(want, "metalColor", "mc", mc, 1, 1, 1, "SKRWC", 1);
  colourRows(want, "rustColor", "rc", rc, 0.3, 0, 0, "SKRWC", 1);
  want.push_back(soft(row("octaves", "oct", "int", {5}, "SKRW", 1), 0, 10));
  want.push_back(soft(row("turbulence", "turb", "float", {0.7}, "SKRW", 1), 0, 5));
  want.push_back(soft(row("contrast", "con", "float", {0}, "SKRW", 1), 0, 1));
  want.push_back(soft(row("moreRust", "mr", "float", {0}, "SKRW", 1), 0, 1));
  want.push_back(soft(row("moreMetal", "mm", "float", {0}, "SKRW", 1), 0, 1));
  expectAttributes(attributes(kCorrosion.typeName), want);
}

TEST(OxideBloom, AffectsInDeclarationOrder) {
  auto want = commonAffects(block());
  ownAffects(want, {"metalColorR", "metalColorG", "metalColorB", "metalColor", "rustColorR", "rustColorG",
                    "rustColorB", "rustColor", "octaves", "turbulence", "contrast", "moreRust", "moreMetal"});
  std::string error;
  EXPECT_EQ(declaredAffects(kCorrosion.plugin, kCorrosion.typeName, &error), want) << error;
}

TEST(OxideBloom, ReferenceValuesThroughNode) {
  PluginScope p(kCorrosion.plugin);
  ASSERT_TRUE(p.loaded()) << p.error();
  Node* n = createNode("corrosion");
  ASSERT_TRUE(setValues(n, "local", {1}));
  struct Case {
    const char* what;
    std::vector<double> q;
    double moreMetal, moreRust;
    Result want;
  } cases[] = {
      {"defaults", {0.3, 0.4, 0.5}, 0, 0, {0.480152f, 0.257360f, 0.257360f, 0.742640f}},
      {"more metal", {0.3, 0.4, 0.5}, 0.5, 0, {-1, -1, -1, 0.477925f}},
      {"more rust", {0.3, 0.4, 0.5}, 0, 0.5, {0.3f, 0.0f, 0.0f, 1.0f}},
      {"second point", {-0.6, 0.25, 0.1}, 0, 0, {0.770721f, 0.672459f, 0.672459f, 0.327541f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(setValues(n, "refPointObj", c.q));
    ASSERT_TRUE(setValues(n, "moreMetal", {c.moreMetal}));
    ASSERT_TRUE(setValues(n, "moreRust", {c.moreRust}));
    const Result r = evaluate(n);
    EXPECT_NEAR(r.alpha, c.want.alpha, 1e-6f);
    if (c.want.r >= 0) {
      EXPECT_NEAR(r.r, c.want.r, 1e-6f);
      EXPECT_NEAR(r.g, c.want.g, 1e-6f);
      EXPECT_NEAR(r.b, c.want.b, 1e-6f);
    }
  }
}

// The updated filter sizes live in the evaluation only: evaluating twice
// with the same inputs gives the same output, and the stored sizes stay.
TEST(OxideBloom, FilterSizesPerEvaluation) {
  PluginScope p(kCorrosion.plugin);
  ASSERT_TRUE(p.loaded()) << p.error();
  Node* n = createNode("corrosion");
  ASSERT_TRUE(setValues(n, "local", {1}));
  ASSERT_TRUE(setValues(n, "refPointObj", {0.3, 0.4, 0.5}));
  ASSERT_TRUE(setValues(n, "uvFilterSize", {0.1, 0.1}));
  ASSERT_TRUE(setValues(n, "filter", {2}));
  ASSERT_TRUE(setValues(n, "filterOffset", {0.05}));
  const Result first = evaluate(n);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(setValues(n, "refPointObj", {0.3, 0.4, 0.5}));  // dirty again
    ASSERT_TRUE(isDirty(n, "outColor"));
    const Result again = evaluate(n);
    EXPECT_EQ(again.r, first.r);
    EXPECT_EQ(again.alpha, first.alpha);
  }
  EXPECT_EQ(values(n, "uvFilterSize"), (std::vector<double>{static_cast<float>(0.1), static_cast<float>(0.1)}));
}

TEST(OxideBloom, OneAndEightThreadsAgree) { expectThreadCountInvariance(kCorrosion); }

}  // namespace
}  // namespace texhost
