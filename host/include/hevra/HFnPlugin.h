// The function set a plug-in uses in its entry points to register what it
// offers.
#pragma once

#include <hevra/HFnBase.h>
#include <hevra/HPxFileTranslator.h>
#include <hevra/HPxNode.h>
#include <hevra/HSyntax.h>
#include <hevra/HString.h>
#include <hevra/HTypeId.h>

typedef HSyntax (*HCreateSyntaxFunction)();

class HEVRA_API HFnPlugin : public HFnBase {
public:
    HFnPlugin() = default;
    // Built on the plug-in object handed to initializePlugin/uninitializePlugin.
    // Fails when the object is not a loaded plug-in or when the required API
    // version is newer than the host's ("Any" accepts every host).
    explicit HFnPlugin(const HObject& plugin, const HString& vendor = "Unknown", const HString& version = "Unknown",
                       const HString& requiredApiVersion = "Any", HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    HString name(HStatus* ReturnStatus = nullptr) const;
    HString vendor(HStatus* ReturnStatus = nullptr) const;
    HString version(HStatus* ReturnStatus = nullptr) const;
    HString apiVersion(HStatus* ReturnStatus = nullptr) const;
    HString loadPath(HStatus* ReturnStatus = nullptr) const;

    // Registers a node type. The initializer runs once, inside this call. A
    // name or id that is already registered fails, as does a failing
    // initializer (nothing stays registered then).
    HStatus registerNode(const HString& typeName, const HTypeId& typeId, HCreatorFunction creatorFunction,
                         HInitializeFunction initFunction, HPxNode::Type type = HPxNode::nodeKindDependency,
                         const HString* classification = nullptr);
    // Fails when the id is not registered by this plug-in or when nodes of
    // the type exist.
    HStatus deregisterNode(const HTypeId& typeId);

    // Registers a command. `creatorFunction` returns a new object of an
    // HPxCommand subclass; `createSyntaxFunction` (optional) builds its
    // syntax. Fails for an empty name, a null creator, or a name that is
    // already a command (the host's own or another plug-in's).
    HStatus registerCommand(const HString& commandName, HCreatorFunction creatorFunction,
                            HCreateSyntaxFunction createSyntaxFunction = nullptr);
    // Removes a command this plug-in registered, with its entries on the undo
    // and redo queues. Refused while the command runs.
    HStatus deregisterCommand(const HString& commandName);

    // Registers a file translator under a name ("KVX"). The host calls the
    // creator for a translator object whenever it needs one and deletes it
    // afterwards. A name already registered fails. The options script, its
    // default options and requiresFullScript are kept for the host's file
    // dialogs; this host has none.
    HStatus registerFileTranslator(const HString& translatorName, const char* pixmapName,
                                   HTranslatorCreatorFunction creatorFunction, const char* optionsScriptName = nullptr,
                                   const char* defaultOptionsString = nullptr, bool requiresFullScript = false,
                                   const char* dataStorageLocation = kDefaultDataLocation);
    // Fails when this plug-in registered no translator of that name.
    HStatus deregisterFileTranslator(const HString& translatorName);

    // Registers a context command (HPxContextCommand.h): `creatorFunction`
    // returns a new object of an HPxContextCommand subclass. Fails like
    // registerCommand.
    HStatus registerContextCommand(const HString& commandName, HCreatorFunction creatorFunction);
    // Removes a context command this plug-in registered; the contexts it
    // made stay until the plug-in unloads.
    HStatus deregisterContextCommand(const HString& commandName);

    static const char* kDefaultDataLocation;
};
