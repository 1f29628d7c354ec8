// FacetKit: registration, node types and commands.
#include "FacetKitNodes.h"
#include "TpolyDigitsFty.h"
#include "TpolyDualFty.h"
#include "TpolyTriPatchFty.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>

#include <memory>

namespace facetkit {

// ---------------------------------------------------------------------------
// Class data

FacetClassData::~FacetClassData()
{
    for (auto it = m_attributes.rbegin(); it != m_attributes.rend(); ++it) delete *it;
}

bool FacetClassData::addClassAttributes(TattributeList& list)
{
    if (!m_base->addClassAttributes(list)) return false;
    bool ok = true;
    for (Tattribute* a : m_attributes) {
        ok = list.addAttribute(a) && ok;
        a->setOwner(this);
        a->ref();
    }
    return ok;
}

bool FacetClassData::addClassDependencies(TdependencyMatrix& matrix)
{
    if (!m_base->addClassDependencies(matrix)) return false;
    Tattribute* out = TdnpolyBase::sVsData()->outMesh;
    for (Tattribute* a : m_attributes) matrix.attributeAffects(a, out, false);
    out->setComputeModifies(true);
    return true;
}

void FacetClassData::configureClass(TdependNodeClass& nodeClass) { nodeClass.setThreadSafe(false); }

TdnVSTdnpolySubdFaceAny::TdnVSTdnpolySubdFaceAny()
    : FacetClassData(TdnMidModifier::sVsBaseData(), "polySubdFaceAny"),
      divisions(add<TattributeInt32>("divisions", "dv", 1))
{
}

TdnVSTdnpolyDual::TdnVSTdnpolyDual()
    : FacetClassData(TdnMidModifier::sVsBaseData(), "polyDual"), nbSteps(add<TattributeInt32>("nbSteps", "nb", 1))
{
}

TdnVSTdnpolyDigits::TdnVSTdnpolyDigits()
    : FacetClassData(TdnpolyCreator::sVsBaseData(), "polyDigits"),
      counter(add<TattributeInt32>("counter", "c", 0)),
      counterBlurRange(add<TattributeInt32>("counterBlurRange", "cbr", 0, 0.0)),
      blurFlicker(add<TattributeDouble>("blurFlicker", "bf", 0.0, 0.0)),
      numDigits(add<TattributeInt32>("numDigits", "nd", 3, 1.0, 10.0)),
      dotPosition(add<TattributeInt32>("dotPosition", "dp", 0, 0.0, 11.0)),
      displayComma(add<TattributeBoolean>("displayComma", "dc", true)),
      noLeadZero(add<TattributeBoolean>("noLeadZero", "nlz", true)),
      digitSpacing(add<TattributeDouble>("digitSpacing", "ds", 0.1, -1.0, 10.0)),
      thickness(add<TattributeDouble>("thickness", "t", 0.1, 0.0, 1.0)),
      segmentSpacing(add<TattributeDouble>("segmentSpacing", "ss", 0.02, 0.0, 1.0)),
      heightStretch(add<TattributeDouble>("heightStretch", "hs", 1.0, 0.0, 10.0)),
      slant(add<TattributeDouble>("slant", "sl", 0.1, -10.0, 10.0))
{
}

TdnVSTdnpolyTriPatch::TdnVSTdnpolyTriPatch()
    : FacetClassData(TdnMidModifier::sVsBaseData(), "polyTriPatch"),
      divisions(add<TattributeInt32>("divisions", "dv", 1)),
      flatness(add<TattributeFloat>("flatness", "f", 1.0f)),
      tangent(add<TattributeFloat>("tangent", "t", 1.0f)),
      bulge(add<TattributeFloat>("bulge", "b", 1.5f)),
      hole(add<TattributeBoolean>("hole", "h", false))
{
}

// ---------------------------------------------------------------------------
// Evaluation

int TdnpolySubdFaceAny::modifyBody(TmidBody* body, TdataBlock& block)
{
    if (!body || !body->geom()) return -1;
    auto factory = std::make_unique<TpolySubdFaceAnyFty>();
    int32_t divisions = 1;
    block.readValue(classData()->divisions, divisions);
    factory->setDivisions(divisions);
    return factory->doAction(body, nullptr);
}

int TdnpolyDual::modifyBody(TmidBody* body, TdataBlock& block)
{
    if (!body || !body->geom()) return -1;
    auto factory = std::make_unique<TpolyDualFty>();
    int32_t steps = 1;
    block.readValue(classData()->nbSteps, steps);
    factory->setSteps(steps);
    return factory->doAction(body, nullptr);
}

int TdnpolyTriPatch::modifyBody(TmidBody* body, TdataBlock& block)
{
    if (!body || !body->geom()) return -1;
    auto factory = std::make_unique<TpolyTriPatchFty>();
    ClassData* d = classData();
    block.readValue(d->divisions, factory->divisions);
    block.readValue(d->flatness, factory->flatness);
    block.readValue(d->tangent, factory->tangent);
    block.readValue(d->bulge, factory->bulge);
    block.readValue(d->hole, factory->hole);
    return factory->doAction(body, nullptr);
}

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
    flagWord() &= ~kFlagBit36;
}

TpolyDualCmd::TpolyDualCmd(TdependNode* node) : FacetCommand(node, TdnpolyDual::kGroup, false)
{
    flagWord() &= ~kFlagBit36;
}

TpolyDigitsCmd::TpolyDigitsCmd(TdependNode* node) : FacetCommand(node) { setRequestedResultName("Digits"); }

TcommandSyntax* TpolyDigitsCmd::commandSyntax()
{
    static TcommandSyntax* syntax = new TcommandSyntax;
    return syntax;
}

TpolyTriPatchCmd::TpolyTriPatchCmd(TdependNode* node) : FacetCommand(node, TdnpolyTriPatch::kGroup, false)
{
    setRequestedResultName("TriPatch");
}

// ---------------------------------------------------------------------------
// What each node type keeps for the process, made while the plug-in loads.

namespace {

void dispatch(void* first, void* second, TmetaCommand* command) { pythonDispatchHevraCommand(first, second, command); }

template <class Node, class Singleton>
struct TypeStatics {
    TypeStatics(Singleton* command, Tmetaclass* base, TclassDataFunction baseData) : singleton(command)
    {
        singleton->setDispatch(&dispatch);
        pythonRegisterHevraCommand(singleton.get());
        metaclass = std::make_unique<Tmetaclass>(&Node::sMeta, Node::kTypeName, sizeof(Node), &Node::construct,
                                                 Node::iffTag(), false, base, nullptr, nullptr, nullptr);
        depend = std::make_unique<TdependNodeMetaClass>(metaclass.get(), &Node::classDataFunction, baseData,
                                                        &Node::typeName, &Node::iffTag, &Node::cleanup, 32);
        depend->registered = true;
        TdependGraph::registerNodeType(depend.get());
        TclassificationMgr::registerClassification(Node::kTypeName, "geometry");
        const int chain[4] = {HFn::typeBase, HFn::typeNamedObject, HFn::typeDependencyNode, Node::kApiType};
        HObjBase::add(Node::kApiType, chain, 4);
    }
    ~TypeStatics()
    {
        if (depend->registered) TdependGraph::deregisterNodeType(depend.get());
        depend.reset();
        metaclass.reset();
        singleton.reset();
    }
    std::unique_ptr<Singleton> singleton;
    std::unique_ptr<Tmetaclass> metaclass;
    std::unique_ptr<TdependNodeMetaClass> depend;
};

TdependNodeVS* midModifierData() { return TdnMidModifier::sVsBaseData(); }
TdependNodeVS* creatorData() { return TdnpolyCreator::sVsBaseData(); }

const TypeStatics<TdnpolySubdFaceAny, TmetaCommandReqSingleton<TpolySubdFaceAnyCmd>> subdFaceAnyStatics(
    new TmetaCommandReqSingleton<TpolySubdFaceAnyCmd>("polySubdivideFaceAny", nullptr), TdnMidModifierTmeta(),
    &midModifierData);
const TypeStatics<TdnpolyDual, TmetaCommandReqSingleton<TpolyDualCmd>> dualStatics(
    new TmetaCommandReqSingleton<TpolyDualCmd>("polyDual", nullptr), TdnMidModifierTmeta(), &midModifierData);
const TypeStatics<TdnpolyDigits, TmetaCommandSingletonOld<TpolyDigitsCmd>> digitsStatics(
    new TmetaCommandSingletonOld<TpolyDigitsCmd>("polyDigits", nullptr, -1), TdnpolyCreatorTmeta(), &creatorData);
const TypeStatics<TdnpolyTriPatch, TmetaCommandSingletonOld<TpolyTriPatchCmd>> triPatchStatics(
    new TmetaCommandSingletonOld<TpolyTriPatchCmd>("polyTriPatch", nullptr, -1), TdnMidModifierTmeta(),
    &midModifierData);

// Commands are unloaded once per process.
bool commandsUnloaded = false;

template <class Node>
HStatus registerNodeOf(TpluginHevra& plugin)
{
    return plugin.registerNode(Tstring(Node::kTypeName), Node::iffTag(), &Node::creator, Node::sMeta,
                               HPxNode::nodeKindDependency, nullptr);
}

}  // namespace

}  // namespace facetkit

using namespace facetkit;

HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "201600";

HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject obj)
{
    HStatus status = HStatus::statusSuccess;
    TpluginHevra plugin(obj, "Quorvane", "Version 8.0, unsupported - cut 201502261803", "Any");
    for (HStatus (*reg)(TpluginHevra&) : {&registerNodeOf<TdnpolyDigits>, &registerNodeOf<TdnpolyDual>,
                                          &registerNodeOf<TdnpolySubdFaceAny>, &registerNodeOf<TdnpolyTriPatch>}) {
        status = reg(plugin);
        if (!status) {
            status.perror("registerNode");
            return status;
        }
    }
    for (const char* name : {"polyDigits", "polyDual", "polyTriPatch", "polySubdivideFaceAny"}) {
        status = plugin.registerCommand(Tstring(name));
        if (!status) {
            status.perror("registerCommand");
            return status;
        }
    }
    return status;
}

HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject obj)
{
    TpluginHevra plugin(obj, "Unknown", "Unknown", "Any");
    if (!commandsUnloaded) {
        for (const char* name : {"polyDigits", "polyDual", "polyTriPatch", "polySubdivideFaceAny"})
            TmetaCommand::unloadCommand(name);
        commandsUnloaded = true;
    }
    return HStatus::statusSuccess;
}
