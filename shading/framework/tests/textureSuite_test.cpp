// The checks every texture plug-in passes (textureSuite.h), run for each
// TextureCase a texture's host test instantiates the suite with.
#include "textureSuite.h"

namespace texhost {
namespace {

TEST_P(TexturePlugin, RegistrationAndRefreshText)
{
    expectRegistrationAndRefresh(GetParam()->plugin);
}

TEST_P(TexturePlugin, RegistrationFailuresPassedOn)
{
    expectRegistrationFailuresPassedOn(GetParam()->plugin);
}

TEST_P(TexturePlugin, Attributes)
{
    const TextureCase& c = *GetParam();
    PluginScope p(c.plugin.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    expectAttributes(attributes(c.plugin.typeName), c.attributes());
}

// The own attributes in the order the node declares what they affect: slot
// order, a compound's children before it.
std::vector<std::string> ownInputs(const TextureCase& c)
{
    const std::vector<AttributeData> rows = c.attributes();
    std::vector<std::string> inputs;
    std::string compound;  // waiting for its children
    for (size_t i = commonRows(c.block).size(); i < rows.size(); ++i) {
        const AttributeData& r = rows[i];
        if (!r.parent.empty()) {
            inputs.push_back(r.name);
            continue;
        }
        if (!compound.empty()) inputs.push_back(compound);
        compound.clear();
        if (i + 1 < rows.size() && rows[i + 1].parent == r.name)
            compound = r.name;
        else
            inputs.push_back(r.name);
    }
    if (!compound.empty()) inputs.push_back(compound);
    return inputs;
}

TEST_P(TexturePlugin, AffectsInDeclarationOrder)
{
    const TextureCase& c = *GetParam();
    auto want = commonAffects(c.block);
    ownAffects(want, ownInputs(c));
    std::string error;
    if (c.reportsFailedCalls) testing::internal::CaptureStderr();
    const auto got = declaredAffects(c.plugin.plugin, c.plugin.typeName, &error);
    if (c.reportsFailedCalls) testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, want) << error;
}

TEST_P(TexturePlugin, OneAndEightThreadsAgree)
{
    expectThreadCountInvariance(GetParam()->plugin, GetParam()->swatch);
}

}  // namespace
}  // namespace texhost
