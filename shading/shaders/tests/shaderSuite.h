// The checks every surface shader plug-in passes, written once over a
// descriptor per shader: registration and its refresh text, the light
// element default, the attributes as the host holds them and the order the
// initializer makes them, the affects table, the plug dispatch, the light
// walk and the golden scenes. A shader's host test fills a ShaderCase and
// instantiates the suite with it:
//
//   INSTANTIATE_TEST_SUITE_P(SpectralSheen, ShaderPlugin, testing::Values(&kSheenCase), caseName);
//
// and keeps beside it the tests only that shader has.
#pragma once

#include "goldenScenes.h"
#include "shaderExpected.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace shaderhost {

// Stored values to set on a node: (attribute, values) in order.
using StoredValues = std::vector<std::pair<std::string, std::vector<double>>>;

// One plug computed by itself: the floats given to the block first, what
// the compute returns, which attributes it writes (compounds standing for
// their children) and which it marks clean.
struct DispatchCase {
    const char* plug;
    std::vector<std::pair<std::string, float>> floats;
    HStatus::StatusCode status;
    std::vector<std::string> written, cleaned;
};

struct ShaderCase {
    Plugin plugin;

    // The attributes in slot order, and how many there are.
    Rows (*attributes)();
    size_t attributeCount;
    // The long names the initializer makes with HFnNumericAttribute::create,
    // in its order; each other creating call makes exactly one attribute.
    std::vector<std::string> numericOrder;
    std::vector<std::string> otherCreateCalls;
    // The attributeAffects declarations in order, and how many there are.
    Pairs (*affects)();
    size_t affectsCount;

    // The shading point and frame of a surface seen head-on.
    void (*headOn)(Sampler&);

    // Plug dispatch: the compound outputs (preset to 7 before each compute),
    // stored values and block values common to every case, the cases, and
    // the value an output holds when a case writes it alone.
    std::vector<std::string> outputs;
    StoredValues dispatchStored;
    std::vector<std::pair<std::string, HFloatVector>> dispatchBlock;
    std::vector<DispatchCase> dispatch;
    std::vector<std::pair<std::string, HFloatVector>> writtenAlone;

    // Light walk over ambient lights of intensities 1, 2 and 4 (neither
    // diffuse nor specular, no direction): the node's stored values, and
    // outColor head-on when the walk visits the lights of the given indices
    // in that order.
    StoredValues ambientStored;
    HFloatVector (*ambientOf)(const std::vector<int>& visited);

    // Golden scenes: the file in tests/golden/, its comment lines, the scenes.
    std::string goldenFile, goldenHeader;
    std::vector<GoldenScene> (*goldenScenes)();
};

class ShaderPlugin : public ShaderHostTest, public testing::WithParamInterface<const ShaderCase*> {};

// The instantiation's test names: the node type.
inline std::string caseName(const testing::TestParamInfo<const ShaderCase*>& info)
{
    return info.param->plugin.typeName;
}

}  // namespace shaderhost
