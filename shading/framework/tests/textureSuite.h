// The checks every texture plug-in passes, written once over a descriptor
// per plug-in: registration and its refresh text, failed registrations
// passed on, the attributes as the host holds them, the affects table, and
// the same swatch on one and on eight threads. A texture's host test fills a
// TextureCase and instantiates the suite with it:
//
//   INSTANTIATE_TEST_SUITE_P(OxideBloom, TexturePlugin, testing::Values(&kCase), caseName);
//
// and keeps beside it the tests only that texture has.
#pragma once

#include "textureExpected.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace texhost {

struct TextureCase {
    Plugin plugin;
    // The common block as this node declares it, and its attributes in slot
    // order (the common rows first). After the common declarations each own
    // attribute, in slot order but a compound's children before it, is
    // declared to affect outColor, then each to outAlpha.
    CommonBlock block;
    std::vector<AttributeData> (*attributes)();
    // Stored values that make the swatch of the thread check vary.
    StoredValues swatch;
    // Prints a report of every failed host call of its initializer on the
    // standard error stream (the affects check fails them one at a time).
    bool reportsFailedCalls = false;
};

class TexturePlugin : public testing::TestWithParam<const TextureCase*> {};

// The instantiation's test names: the node type.
inline std::string caseName(const testing::TestParamInfo<const TextureCase*>& info)
{
    return info.param->plugin.typeName;
}

}  // namespace texhost
