// Built-in commands of curves: closeCurve.
#include "commands/Builtins.h"
#include "engine/Selection.h"
#include "scene/CurveShape.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "scene/SdkAccess.h"

#include <algorithm>

namespace hevra::commands {

namespace {

using scene::CurveShapeNode;
using scene::Node;

void addCurves(Node* n, std::vector<Node*>& out)
{
    for (Node* s : scene::shapesOf(n))
        if (CurveShapeNode::of(s) && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
}

// closeCurve [-ch BOOL] [-ps INT] [-rpo BOOL] [-bb FLOAT] [-bki BOOL] [-p FLOAT] [CURVE ...]: each curve
// named (else selected) gets its first point again at its end and a knot one past the last. No curve:
// nothing to do. The blend and parameter flags are accepted; the curve is closed in place.
const CommandSyntax kCloseCurve{
    "closes the named (or selected) curves in place: each gets its first point again at its end",
    "[flags] [CURVE]...",
    {
        {"ch", "constructionHistory", "bool", "accepted; the curve is closed in place"},
        {"ps", "preserveShape", "int", "accepted; the curve is closed in place"},
        {"rpo", "replaceOriginal", "bool", "accepted; the curve is closed in place"},
        {"bb", "blendBias", "float", "accepted; the curve is closed in place"},
        {"bki", "blendKnotInsertion", "bool", "accepted; the curve is closed in place"},
        {"p", "parameter", "float", "accepted; the curve is closed in place"},
    }};

bool closeCurve(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    bool b = false;
    int i = 0;
    double x = 0.0;
    if ((f.has("constructionHistory") && !toBool(c, f.value("constructionHistory"), "-constructionHistory", b)) ||
        (f.has("preserveShape") && !toInt(c, f.value("preserveShape"), "-preserveShape", i)) ||
        (f.has("replaceOriginal") && !toBool(c, f.value("replaceOriginal"), "-replaceOriginal", b)) ||
        (f.has("blendBias") && !toNumber(c, f.value("blendBias"), "-blendBias", x)) ||
        (f.has("blendKnotInsertion") && !toBool(c, f.value("blendKnotInsertion"), "-blendKnotInsertion", b)) ||
        (f.has("parameter") && !toNumber(c, f.value("parameter"), "-parameter", x)))
        return false;
    std::vector<Node*> curves;
    for (const lang::Value& v : f.objects) {
        const std::string name = v.toString();
        if (name.empty()) continue;  // an empty name stands for no curve
        Node* n = nullptr;
        if (!findNode(c, name, n)) return false;
        const size_t before = curves.size();
        addCurves(n, curves);
        if (curves.size() == before) return c.fail("\"" + name + "\" is not a curve.");
    }
    if (f.objects.empty())
        for (const engine::SelectionItem& item : engine::activeSelection())
            if (Node* n = scene::liveNode(item.node); n && item.component.isNull()) addCurves(n, curves);
    for (Node* shape : curves) {
        geometry::NurbsCurve closed = CurveShapeNode::of(shape)->curve();
        closed.close();
        std::string error;
        if (!scene::edit::setCurve(shape, std::move(closed), &error)) return c.fail(error);
    }
    return true;
}

[[maybe_unused]] const bool registered = engine::addBuiltins("curves", {
                                                                           {"closeCurve", closeCurve, kCloseCurve},
                                                                       });

}  // namespace

}  // namespace hevra::commands
