// The kinds of the function sets (out of line: the host library holds their vtables).
#include <hevra/HFnAttribute.h>
#include <hevra/HFnCompoundAttribute.h>
#include <hevra/HFnData.h>
#include <hevra/HFnDependencyNode.h>
#include <hevra/HFnEnumAttribute.h>
#include <hevra/HFnLightDataAttribute.h>
#include <hevra/HFnMatrixAttribute.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HFnPlugin.h>
#include <hevra/HFnStringArrayData.h>
#include <hevra/HFnStringData.h>
#include <hevra/HFnTypedAttribute.h>

// Gives twelve attribute, data, node and plug-in function sets their type() answer. Each body
// returns one fixed HFn::Type constant for that set's own kind and reads no state. Because of
// that, every instance of a set gives the same answer, whether or not an object is attached, and
// callers can check what kind a function set is without touching the scene.
HFn::Type HFnAttribute::type() const
{
    return HFn::typeAttribute;
}
HFn::Type HFnCompoundAttribute::type() const
{
    return HFn::typeCompoundAttribute;
}
HFn::Type HFnData::type() const
{
    return HFn::typeData;
}
HFn::Type HFnDependencyNode::type() const
{
    return HFn::typeDependencyNode;
}
HFn::Type HFnEnumAttribute::type() const
{
    return HFn::typeEnumAttribute;
}
HFn::Type HFnLightDataAttribute::type() const
{
    return HFn::typeLightDataAttribute;
}
HFn::Type HFnMatrixAttribute::type() const
{
    return HFn::typeMatrixAttribute;
}
HFn::Type HFnNumericAttribute::type() const
{
    return HFn::typeNumericAttribute;
}
HFn::Type HFnPlugin::type() const
{
    return HFn::typePlugin;
}
HFn::Type HFnStringArrayData::type() const
{
    return HFn::typeStringArrayData;
}
HFn::Type HFnStringData::type() const
{
    return HFn::typeStringData;
}
HFn::Type HFnTypedAttribute::type() const
{
    return HFn::typeTypedAttribute;
}
