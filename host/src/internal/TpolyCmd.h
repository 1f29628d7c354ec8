// The framework's history commands over the host's command engine.
//
// A history command's flags are the numeric attributes of its node type,
// long or short names. Without -e or -q it makes nodes: a modifier command
// (TpolyModifierCmd) inserts one node per selected (or named) mesh into the
// mesh's history, a creator (TpolyCreateCmd) makes a transform, a mesh shape
// and the node feeding it. "-e NODE" sets flags on existing nodes of the
// command's type, "-q -FLAG NODE" gives one value. Undo takes the nodes out
// and the meshes back; redo puts them in again.
//
// Command types are announced through singletons (TmetaCommand), which the
// plug-in registers with the host (TpluginHevra::registerCommand). `help`
// lists a registered command's flags from the same attributes doIt reads
// them by: name, short name, type, what each does (Tattribute::description)
// with its default and limits.
#pragma once

#include "internal/Tdepend.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HPxCommand.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hevra::scene {
class EditRecord;
}

namespace hevra::internal {

class TbaseHistoryCmdBase;

// Flags a command syntax describes (the argument types of the framework).
enum { internalArgType0 = 0, internalArgType17 = 17 };

class TcommandSyntax {
public:
    struct Flag {
        std::string shortName, longName;
        int argType;
    };
    std::vector<Flag> flags;
};

class Tsyntax {
public:
    static void addFlag(TcommandSyntax* syntax, const char* shortName, const char* longName, int argType);
};

// A command type. Constructing one announces it; the plug-in registers it
// with the host by name.
class TmetaCommand {
public:
    using Dispatch = void (*)(void* first, void* second, TmetaCommand* command);

    TmetaCommand(const char* name, TcommandSyntax* syntax, int);
    virtual ~TmetaCommand();
    TmetaCommand(const TmetaCommand&) = delete;
    TmetaCommand& operator=(const TmetaCommand&) = delete;

    const std::string& name() const { return m_name; }
    // A new command object with no node.
    virtual TbaseHistoryCmdBase* createCommand() = 0;

    void setDispatch(Dispatch dispatch) { m_dispatch = dispatch; }
    Dispatch dispatch() const { return m_dispatch; }

    // Removes a registered command from the host by name.
    static bool unloadCommand(const char* name);
    static TmetaCommand* find(const std::string& name);

private:
    std::string m_name;
    Dispatch m_dispatch = nullptr;
};

// A command type whose objects the framework may also ask for through a
// second entry.
class TmetaCommandReq : public TmetaCommand {
public:
    TmetaCommandReq(const char* name, TcommandSyntax* syntax) : TmetaCommand(name, syntax, 0) {}
    virtual TbaseHistoryCmdBase* createCommandReq() { return createCommand(); }
};

template <class Command>
class TmetaCommandReqSingleton : public TmetaCommandReq {
public:
    using TmetaCommandReq::TmetaCommandReq;
    TbaseHistoryCmdBase* createCommand() override;
    TbaseHistoryCmdBase* createCommandReq() override { return createCommand(); }
};

template <class Command>
class TmetaCommandSingletonOld : public TmetaCommand {
public:
    using TmetaCommand::TmetaCommand;
    TbaseHistoryCmdBase* createCommand() override;
};

// The scripting door of command types: announcing records the type;
// dispatching runs the command with the argument text given.
bool pythonRegisterHevraCommand(TmetaCommand* command);
void pythonDispatchHevraCommand(void* arguments, void* result, TmetaCommand* command);

class TbaseHistoryCmdBase : public HPxCommand {
public:
    // Bit 36 of the flag word: the framework's; kept, meaning nothing here.
    static constexpr uint64_t kFlagBit36 = uint64_t(1) << 36;

    explicit TbaseHistoryCmdBase(TdependNode* node);
    ~TbaseHistoryCmdBase() override;

    void setEditFlag(bool on) { m_edit = on; }
    bool editFlag() const { return m_edit; }
    void setRequestedResultName(const char* name) { m_resultName = name ? name : ""; }
    const std::string& requestedResultName() const { return m_resultName; }
    bool cmdAcceptsCurve() const { return false; }
    bool cmdCanCreateCurve() const { return false; }
    // What must be selected: meshes.
    virtual int requirement() const { return 1; }

    virtual Tmetaclass* commandMetaclass() const = 0;
    virtual int commandFlagValue() const = 0;
    virtual void setCommandFlagValue(int value) = 0;
    virtual TcommandSyntax* commandSyntax() = 0;
    // A new node of the command's type, made in the host's scene.
    virtual TdependNode* createNode() = 0;

    void setNode(TdependNode* node) { m_node = node; }
    TdependNode* node() const { return m_node; }
    void setName(const char* name) { m_name = name; }
    const std::string& name() const { return m_name; }
    uint64_t& flagWord() { return m_flagWord; }

    HStatus doIt(const HArgList& args) override;
    HStatus undoIt() override;
    HStatus redoIt() override;
    bool isUndoable() const override { return m_undoable; }
    bool hasSyntax() const override { return false; }

    // Makes a node of a framework type in the host's scene.
    static TdependNode* makeNode(Tmetaclass* metaclass, const std::string& name = std::string());

protected:
    // Makes the nodes; `targets` are the meshes named (or selected).
    virtual HStatus makeHistory(const std::vector<std::string>& objects) = 0;
    // Sets the flag values given on a node made by this command.
    bool applyFlags(TdependNode* node, std::string& error);
    HStatus fail(const std::string& message);

    std::vector<std::pair<Tattribute*, double>> m_values;  // flags with values, in order
    // What doIt did, to take back: the edit path's record, whose type this
    // header (which plug-ins include) leaves incomplete.
    std::unique_ptr<scene::EditRecord> m_record;

private:
    HStatus edit(const std::vector<std::string>& objects);
    HStatus query(Tattribute* flag, const std::vector<std::string>& objects);

    TdependNode* m_node = nullptr;
    bool m_edit = false;
    bool m_undoable = false;
    std::string m_name, m_resultName;
    uint64_t m_flagWord = kFlagBit36;
};

// Edits a mesh's history through a modifier node.
class TpolyModifierCmd : public TbaseHistoryCmdBase {
public:
    TpolyModifierCmd(TdependNode* node, TpolyGrpType group, bool);
    int requirement() const override { return TbaseHistoryCmdBase::requirement(); }
    TpolyGrpType groupType() const { return m_group; }

protected:
    HStatus makeHistory(const std::vector<std::string>& objects) override;

private:
    TpolyGrpType m_group;
};

// Makes a new mesh from a creator node.
class TpolyCreateCmd : public TbaseHistoryCmdBase {
public:
    explicit TpolyCreateCmd(TdependNode* node);

protected:
    HStatus makeHistory(const std::vector<std::string>& objects) override;
};

template <class Command>
TbaseHistoryCmdBase* TmetaCommandReqSingleton<Command>::createCommand()
{
    return new Command(nullptr);
}

template <class Command>
TbaseHistoryCmdBase* TmetaCommandSingletonOld<Command>::createCommand()
{
    return new Command(nullptr);
}

// The plug-in object as the framework uses it.
class TpluginHevra : public HFnPlugin {
public:
    explicit TpluginHevra(const HObject& plugin, const char* vendor = "Unknown", const char* version = "Unknown",
                          const char* requiredApiVersion = "Any")
        : HFnPlugin(plugin, vendor, version, requiredApiVersion), m_plugin(plugin)
    {}

    // Registers a framework node type whose TdependNodeMetaClass is known
    // to TdependGraph.
    HStatus registerNode(const Tstring& typeName, const TiffTag* tag, HCreatorFunction creator, Tmetaclass* metaclass,
                         int kind, const Tstring* classification);
    // Registers the command type of that name (a TmetaCommand).
    HStatus registerCommand(const Tstring& name);

private:
    HObject m_plugin;
};

}  // namespace hevra::internal
