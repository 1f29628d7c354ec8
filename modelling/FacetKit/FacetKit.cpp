// FacetKit: the plug-in's registration.
#include "FacetKitNodes.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>

#include <memory>

namespace facetkit {

// ---------------------------------------------------------------------------
// What each node type keeps for the process, made while the plug-in loads.

namespace {

// Installed as the dispatch routine of every command singleton below; it only forwards its three
// arguments to pythonDispatchHevraCommand.
void dispatch(void* first, void* second, TmetaCommand* command)
{
    pythonDispatchHevraCommand(first, second, command);
}

// Holds everything one node type keeps for the process. Each instance is a namespace-scope
// constant, so its constructor runs while the library's statics initialise, before
// initializePlugin. It takes ownership of the command singleton and registers it with the Python
// layer. It then builds the metaclass, handing it the address of Node::sMeta, and the
// dependency-node metaclass that points at it. Last, it registers the node type, its "geometry"
// classification and its API type chain.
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
        // Marks the type as registered so the destructor knows to deregister it.
        depend->registered = true;
        TdependGraph::registerNodeType(depend.get());
        TclassificationMgr::registerClassification(Node::kTypeName, "geometry");
        // The API type's ancestry, from the most general type down to the node's own; the count 4
        // passed below must match this array's length.
        const int chain[4] = {HFn::typeBase, HFn::typeNamedObject, HFn::typeDependencyNode, Node::kApiType};
        HObjBase::add(Node::kApiType, chain, 4);
    }
    // Deregisters, then frees in reverse order of construction: the dependency metaclass was built
    // holding the metaclass pointer, so it goes first.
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

// Base class data handed to TypeStatics: the three modifiers take TdnMidModifier's, and the
// creator polyDigits takes TdnpolyCreator's.
TdependNodeVS* midModifierData()
{
    return TdnMidModifier::sVsBaseData();
}
TdependNodeVS* creatorData()
{
    return TdnpolyCreator::sVsBaseData();
}

// The command names given to these singletons must match the ones registered and unloaded below.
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

// Registers Node with the plug-in as a dependency node, under its type name, with its tag, creator
// and metaclass.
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

// Registers the four node types, then the four commands, stopping at the first failure. That
// status is printed and returned, and whatever was registered before it stays registered.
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
    // Commands are unloaded only on the first call in a process; later calls skip the loop and
    // still report success.
    if (!commandsUnloaded) {
        for (const char* name : {"polyDigits", "polyDual", "polyTriPatch", "polySubdivideFaceAny"})
            TmetaCommand::unloadCommand(name);
        commandsUnloaded = true;
    }
    return HStatus::statusSuccess;
}
