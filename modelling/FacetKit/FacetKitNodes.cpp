// FacetKit's node types and commands.
#include "FacetKitNodes.h"
#include "TpolyDigitsFty.h"
#include "TpolyDualFty.h"
#include "TpolyTriPatchFty.h"

#include <memory>

namespace facetkit {

// ---------------------------------------------------------------------------
// Class data

FacetClassData::~FacetClassData()
{
    // The class data owns its attributes and deletes them newest first.
    for (auto it = m_attributes.rbegin(); it != m_attributes.rend(); ++it) delete *it;
}

// The base's attributes go in first; if that fails, none of this class's are added. Otherwise each
// own attribute is added, given this class data as owner and referenced, even after an earlier add
// failed. The result is false if any add failed.
bool FacetClassData::addClassAttributes(TattributeList& list)
{
    if (!m_base->addClassAttributes(list)) return false;
    bool ok = true;
    for (Tattribute* a : m_attributes) {
        // addAttribute is called before ok is tested, so one failure does not skip the later
        // attributes.
        ok = list.addAttribute(a) && ok;
        a->setOwner(this);
        a->ref();
    }
    return ok;
}

// After the base's dependencies are in, every own attribute is declared to affect the base's
// outMesh, so changing any of them makes the mesh recompute.
bool FacetClassData::addClassDependencies(TdependencyMatrix& matrix)
{
    if (!m_base->addClassDependencies(matrix)) return false;
    Tattribute* out = TdnpolyBase::sVsData()->outMesh;
    for (Tattribute* a : m_attributes) matrix.attributeAffects(a, out, false);
    out->setComputeModifies(true);
    return true;
}

void FacetClassData::configureClass(TdependNodeClass& nodeClass)
{
    // Nodes of every FacetKit type are marked as not thread safe.
    nodeClass.setThreadSafe(false);
}

// The order of the add calls fixes the order in which addClassAttributes hands the attributes to
// the list.
TdnVSTdnpolySubdFaceAny::TdnVSTdnpolySubdFaceAny()
    : FacetClassData(TdnMidModifier::sVsBaseData(), "polySubdFaceAny"),
      divisions(add<TattributeInt32>("how finely each face is divided", "divisions", "dv", 1))
{}

TdnVSTdnpolyDual::TdnVSTdnpolyDual()
    : FacetClassData(TdnMidModifier::sVsBaseData(), "polyDual"),
      nbSteps(
          add<TattributeInt32>("how many times the dual is taken (at most 100; 0 or less: none)", "nbSteps", "nb", 1))
{}

TdnVSTdnpolyDigits::TdnVSTdnpolyDigits()
    : FacetClassData(TdnpolyCreator::sVsBaseData(), "polyDigits"),
      counter(add<TattributeInt32>("the number shown", "counter", "c", 0)),
      counterBlurRange(add<TattributeInt32>("further counter values blurred into the display; 0: no blur",
                                            "counterBlurRange", "cbr", 0, 0.0)),
      blurFlicker(add<TattributeDouble>("random change of the blurred transparencies", "blurFlicker", "bf", 0.0, 0.0)),
      numDigits(add<TattributeInt32>("digit cells", "numDigits", "nd", 3, 1.0, 10.0)),
      dotPosition(add<TattributeInt32>("digits after the decimal point; above numDigits: no point", "dotPosition", "dp",
                                       0, 0.0, 11.0)),
      displayComma(
          add<TattributeBoolean>("a comma between groups of three integer digits", "displayComma", "dc", true)),
      noLeadZero(add<TattributeBoolean>("leave leading zeros out", "noLeadZero", "nlz", true)),
      digitSpacing(add<TattributeDouble>("the gap between digit cells", "digitSpacing", "ds", 0.1, -1.0, 10.0)),
      thickness(add<TattributeDouble>("half the width of a segment", "thickness", "t", 0.1, 0.0, 1.0)),
      segmentSpacing(
          add<TattributeDouble>("the gap left at each end of a segment", "segmentSpacing", "ss", 0.02, 0.0, 1.0)),
      heightStretch(add<TattributeDouble>("the length of a vertical segment (half a digit's height)", "heightStretch",
                                          "hs", 1.0, 0.0, 10.0)),
      slant(
          add<TattributeDouble>("shear: each point moves along x by its y times this", "slant", "sl", 0.1, -10.0, 10.0))
{}

TdnVSTdnpolyTriPatch::TdnVSTdnpolyTriPatch()
    : FacetClassData(TdnMidModifier::sVsBaseData(), "polyTriPatch"),
      divisions(add<TattributeInt32>("each triangle edge is cut into this + 1 pieces; 0 or less: unchanged",
                                     "divisions", "dv", 1)),
      flatness(
          add<TattributeFloat>("how far edge control points are pulled into their corner's tangent plane (1: fully)",
                               "flatness", "f", 1.0f)),
      tangent(add<TattributeFloat>("where edge control points sit: 1 a third along their edge, 1.5 at the near corner",
                                   "tangent", "t", 1.0f)),
      bulge(add<TattributeFloat>("how far the centre control point moves beyond the corners' centroid", "bulge", "b",
                                 1.5f)),
      hole(add<TattributeBoolean>("leave out the inverted small triangles", "hole", "h", false))
{}

// ---------------------------------------------------------------------------
// Evaluation

int TdnpolySubdFaceAny::modifyBody(TmidBody* body, TdataBlock& block)
{
    // Without a body, or with one lacking geometry, it returns -1. Otherwise a fresh factory is
    // set from the divisions attribute, and its doAction result is returned; the factory is freed
    // on return.
    if (!body || !body->hasGeometry()) return -1;
    auto factory = std::make_unique<TpolySubdFaceAnyFty>();
    int32_t divisions = 1;
    block.readValue(classData()->divisions, divisions);
    factory->setDivisions(divisions);
    return factory->doAction(body, nullptr);
}

// Same pattern as polySubdFaceAny, with nbSteps as the factory's step count.
int TdnpolyDual::modifyBody(TmidBody* body, TdataBlock& block)
{
    if (!body || !body->hasGeometry()) return -1;
    auto factory = std::make_unique<TpolyDualFty>();
    int32_t steps = 1;
    block.readValue(classData()->nbSteps, steps);
    factory->setSteps(steps);
    return factory->doAction(body, nullptr);
}

int TdnpolyTriPatch::modifyBody(TmidBody* body, TdataBlock& block)
{
    if (!body || !body->hasGeometry()) return -1;
    auto factory = std::make_unique<TpolyTriPatchFty>();
    // The attributes are read straight into the factory's public fields, so each field's type must
    // match its attribute's type.
    ClassData* d = classData();
    block.readValue(d->divisions, factory->divisions);
    block.readValue(d->flatness, factory->flatness);
    block.readValue(d->tangent, factory->tangent);
    block.readValue(d->bulge, factory->bulge);
    block.readValue(d->hole, factory->hole);
    return factory->doAction(body, nullptr);
}

// Only outMesh is computed here; any other plug goes to TdependNode's compute. The twelve
// attributes are read into a factory on the stack. A new body is built from them, wrapped in mesh
// data and written to outMesh.
HStatus TdnpolyDigits::computePlug(const Tplug& plug, TdataBlock& block)
{
    if (plug.attribute != TdnpolyBase::sVsData()->outMesh) return TdependNode::computePlug(plug, block);
    TpolyDigitsFty factory;
    ClassData* d = classData();
    block.readValue(d->counter, factory.counter);
    block.readValue(d->counterBlurRange, factory.counterBlurRange);
    block.readValue(d->blurFlicker, factory.blurFlicker);
    block.readValue(d->numDigits, factory.numDigits);
    block.readValue(d->dotPosition, factory.dotPosition);
    block.readValue(d->displayComma, factory.displayComma);
    block.readValue(d->noLeadZero, factory.noLeadZero);
    block.readValue(d->digitSpacing, factory.digitSpacing);
    block.readValue(d->thickness, factory.thickness);
    block.readValue(d->segmentSpacing, factory.segmentSpacing);
    block.readValue(d->heightStretch, factory.heightStretch);
    block.readValue(d->slant, factory.slant);
    auto body = new TmidBody;
    factory.buildDigits(body);
    Tdata data(new TdataMesh(body, true));
    block.writeHandle(TdnpolyBase::sVsData()->outMesh).set(data);
    data.release();
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Commands

TpolySubdFaceAnyCmd::TpolySubdFaceAnyCmd(TdependNode* node) : FacetCommand(node, TdnpolySubdFaceAny::kGroup, false)
{
    // The polyDual and polySubdivideFaceAny commands clear kFlagBit36 in their flag word after
    // construction; the polyTriPatch command keeps it.
    flagWord() &= ~kFlagBit36;
}

TpolyDualCmd::TpolyDualCmd(TdependNode* node) : FacetCommand(node, TdnpolyDual::kGroup, false)
{
    flagWord() &= ~kFlagBit36;
}

TpolyDigitsCmd::TpolyDigitsCmd(TdependNode* node) : FacetCommand(node)
{
    setRequestedResultName("Digits");
}

// Replaces FacetCommand's syntax, so polyDigits gets neither inputCurve nor createCurve. The empty
// syntax is made on the first call and kept.
TcommandSyntax* TpolyDigitsCmd::commandSyntax()
{
    static TcommandSyntax* syntax = new TcommandSyntax;
    return syntax;
}

// Like the other modifiers, it passes its group and false to TpolyModifierCmd, but it sets a
// result name instead of clearing kFlagBit36.
TpolyTriPatchCmd::TpolyTriPatchCmd(TdependNode* node) : FacetCommand(node, TdnpolyTriPatch::kGroup, false)
{
    setRequestedResultName("TriPatch");
}

}  // namespace facetkit
