// FacetKit's node types and commands on the internal modelling framework:
// polySubdFaceAny, polyDual and polyTriPatch (modifiers of a mesh's
// history) and polyDigits (a creator of a new mesh), each with the command
// that makes it (polySubdivideFaceAny, polyDual, polyTriPatch, polyDigits).
#pragma once

#include "internal/TpolyCmd.h"

#include <string>
#include <vector>

namespace facetkit {

using namespace hevra::internal;

// Class data of a FacetKit node type: its own attributes after the base's.
class FacetClassData : public TdependNodeVS {
public:
    // m_text is "n_" plus the type name (for example "n_polyDual") and becomes the text of every
    // attribute this class data creates. base is the class data whose attributes and dependencies
    // come before this class's own.
    FacetClassData(TdependNodeVS* base, const char* typeName) : m_base(base), m_text(std::string("n_") + typeName) {}
    ~FacetClassData() override;
    bool addClassAttributes(TattributeList& list) override;
    bool addClassDependencies(TdependencyMatrix& matrix) override;
    void configureClass(TdependNodeClass& nodeClass) override;

    // The framework's attribute flag every FacetKit attribute carries.
    static constexpr uint32_t kAttributeFlag = 0x80;

protected:
    // An attribute made with `args`; `words` say what it does.
    template <class A, class... Args>
    A* add(const char* words, Args... args)
    {
        // The new attribute is owned by m_attributes and deleted by the destructor. It is returned
        // so the subclass constructor can keep it in a named field.
        A* a = new A(args...);
        a->setDescription(words);
        a->setFlag(kAttributeFlag);
        a->setText(m_text);
        m_attributes.push_back(a);
        return a;
    }

private:
    TdependNodeVS* m_base;
    std::string m_text;
    std::vector<Tattribute*> m_attributes;  // creation order
};

// What every FacetKit node class offers the framework; Node names its type,
// Data is its class data.
template <class Node, class Base, class Data>
class FacetNode : public Base {
public:
    // Calling classData makes sure the type's class data exists before the first node uses it.
    FacetNode()
    {
        classData();
        // Each node starts with the default node flags cleared.
        this->clearNodeFlag(TdependNode::kDefaultFlags);
    }
    // Destroys the node's cached plug data before the base destructor runs.
    ~FacetNode() override { this->cachedPlug().destroyCache(nullptr); }

    int apiType() const override { return Node::kApiType; }
    const char* apiTypeString() const override { return Node::kApiTypeString; }
    Tmetaclass* typeof() const override { return sMeta; }
    // Answers with this object for its own metaclass and lets Base handle any other.
    void* cast(Tmetaclass* metaclass) override { return metaclass == sMeta ? this : Base::cast(metaclass); }
    TdependNodeVS* nodeStatics() override { return classData(); }
    // A new Tstring is allocated on each call.
    Tstring* nodeLabel() const override { return new Tstring(Node::kTypeName); }
    const TiffTag* nodeIffTag() override { return iffTag(); }

    // Made on the first call and kept until cleanup. Each FacetNode instantiation has its own
    // sData and sTag, so there is one per Node type.
    static Data* classData()
    {
        if (!sData) sData = new Data;
        return sData;
    }
    static TdependNodeVS* classDataFunction() { return classData(); }
    static const TiffTag* iffTag()
    {
        if (!sTag) sTag = new TiffTag(Node::kTag);
        return sTag;
    }
    static const char* typeName() { return Node::kTypeName; }
    // Frees the tag and the class data, running cleanupClass before the data is deleted, and
    // returns that result. The pointers are reset, so a later classData or iffTag call makes new
    // ones.
    static bool cleanup()
    {
        delete sTag;
        sTag = nullptr;
        const bool ok = TdependNodeVS::cleanupClass(sData);
        delete sData;
        sData = nullptr;
        return ok;
    }
    // The creator handed to the host.
    static void* creator()
    {
        // The node is recorded in the plug-in's node list before it is handed over as an HPxNode.
        Node* node = new Node;
        TpluginNodeList::insertNodeInPlugInList(node);
        return static_cast<HPxNode*>(node);
    }
    // The constructor procedure of the metaclass.
    static void* construct(Tmetaclass* as) { return (new Node)->cast(as); }

    // Its address is handed to the Tmetaclass made in TypeStatics; typeof, cast and the command's
    // createNode all read it.
    static inline Tmetaclass* sMeta = nullptr;

private:
    static inline Data* sData = nullptr;
    static inline TiffTag* sTag = nullptr;
};

// ---------------------------------------------------------------------------

class TdnVSTdnpolySubdFaceAny : public FacetClassData {
public:
    TdnVSTdnpolySubdFaceAny();
    TattributeInt32* divisions;
};

// The type name (polySubdFaceAny) differs from the command name (polySubdivideFaceAny). Node
// registration and classification use kTypeName, while the command is named from kCommandName.
class TdnpolySubdFaceAny : public FacetNode<TdnpolySubdFaceAny, TdnMidModifier, TdnVSTdnpolySubdFaceAny> {
public:
    using ClassData = TdnVSTdnpolySubdFaceAny;
    static constexpr const char* kTypeName = "polySubdFaceAny";
    static constexpr const char* kCommandName = "polySubdivideFaceAny";
    static constexpr const char* kTag = "PSFA";
    // kApiType ends the API type chain built in TypeStatics; the three modifier types share this
    // value.
    static constexpr int kApiType = 392;
    static constexpr const char* kApiTypeString = "kMidModifier";
    // The group type that this type's command passes to TpolyModifierCmd's constructor.
    static constexpr TpolyGrpType kGroup = polyGroupFaces;
    static Tattribute* divisions() { return classData()->divisions; }
    int modifyBody(TmidBody* body, TdataBlock& block) override;
};

class TdnVSTdnpolyDual : public FacetClassData {
public:
    TdnVSTdnpolyDual();
    TattributeInt32* nbSteps;
};

class TdnpolyDual : public FacetNode<TdnpolyDual, TdnMidModifier, TdnVSTdnpolyDual> {
public:
    using ClassData = TdnVSTdnpolyDual;
    static constexpr const char* kTypeName = "polyDual";
    static constexpr const char* kCommandName = "polyDual";
    static constexpr const char* kTag = "PDUA";
    static constexpr int kApiType = 392;
    static constexpr const char* kApiTypeString = "kMidModifier";
    static constexpr TpolyGrpType kGroup = polyGroup0;
    static Tattribute* nbSteps() { return classData()->nbSteps; }
    int modifyBody(TmidBody* body, TdataBlock& block) override;
};

// The fields are initialised in declaration order, and each initialiser calls add, so reordering
// these fields reorders the node's attributes.
class TdnVSTdnpolyDigits : public FacetClassData {
public:
    TdnVSTdnpolyDigits();
    TattributeInt32 *counter, *counterBlurRange;
    TattributeDouble* blurFlicker;
    TattributeInt32 *numDigits, *dotPosition;
    TattributeBoolean *displayComma, *noLeadZero;
    TattributeDouble *digitSpacing, *thickness, *segmentSpacing, *heightStretch, *slant;
};

// A creator: it computes outMesh itself in computePlug instead of modifying an input body. It has
// no kGroup because its command is a TpolyCreateCmd.
class TdnpolyDigits : public FacetNode<TdnpolyDigits, TdnpolyCreator, TdnVSTdnpolyDigits> {
public:
    using ClassData = TdnVSTdnpolyDigits;
    static constexpr const char* kTypeName = "polyDigits";
    static constexpr const char* kCommandName = "polyDigits";
    static constexpr const char* kTag = "PDIG";
    static constexpr int kApiType = 428;
    static constexpr const char* kApiTypeString = "kPolyCreator";
    static Tattribute* counter() { return classData()->counter; }
    HStatus computePlug(const Tplug& plug, TdataBlock& block) override;
};

class TdnVSTdnpolyTriPatch : public FacetClassData {
public:
    TdnVSTdnpolyTriPatch();
    TattributeInt32* divisions;
    TattributeFloat *flatness, *tangent, *bulge;
    TattributeBoolean* hole;
};

class TdnpolyTriPatch : public FacetNode<TdnpolyTriPatch, TdnMidModifier, TdnVSTdnpolyTriPatch> {
public:
    using ClassData = TdnVSTdnpolyTriPatch;
    static constexpr const char* kTypeName = "polyTriPatch";
    static constexpr const char* kCommandName = "polyTriPatch";
    static constexpr const char* kTag = "PTrP";
    static constexpr int kApiType = 392;
    static constexpr const char* kApiTypeString = "kMidModifier";
    static constexpr TpolyGrpType kGroup = polyGroupFaces;
    static Tattribute* divisions() { return classData()->divisions; }
    int modifyBody(TmidBody* body, TdataBlock& block) override;
};

// ---------------------------------------------------------------------------
// Commands

// What every FacetKit command offers the framework; Node is its node type.
template <class Node, class Base>
class FacetCommand : public Base {
public:
    // Any extra arguments go to Base's constructor unchanged; the modifier commands pass their
    // group and false.
    template <class... Args>
    explicit FacetCommand(TdependNode* node, Args... args) : Base(node, args...)
    {
        // Without a node the command makes its nodes when it runs.
        if (node) this->setEditFlag(true);
        this->setName(Node::kCommandName);
    }
    Tmetaclass* commandMetaclass() const override { return Node::sMeta; }
    // The flag value is static, so every command of one Node type shares it.
    int commandFlagValue() const override { return sFlagValue; }
    void setCommandFlagValue(int value) override { sFlagValue = value; }
    // Built on the first call and then shared by every command of this Node type, so the
    // inputCurve and createCurve flags depend on what the first caller answers.
    TcommandSyntax* commandSyntax() override
    {
        if (!sSyntax) {
            sSyntax = new TcommandSyntax;
            if (this->cmdAcceptsCurve()) Tsyntax::addFlag(sSyntax, "inc", "inputCurve", internalArgType17);
            if (this->cmdCanCreateCurve()) Tsyntax::addFlag(sSyntax, "cc", "createCurve", internalArgType0);
        }
        return sSyntax;
    }
    // Makes the node through the history command base, from Node's metaclass.
    TdependNode* createNode() override { return TbaseHistoryCmdBase::makeNode(Node::sMeta); }

private:
    static inline int sFlagValue = 0;
    static inline TcommandSyntax* sSyntax = nullptr;
};

class TpolySubdFaceAnyCmd : public FacetCommand<TdnpolySubdFaceAny, TpolyModifierCmd> {
public:
    explicit TpolySubdFaceAnyCmd(TdependNode* node);
    int requirement() const override { return TpolyModifierCmd::requirement(); }
};

class TpolyDualCmd : public FacetCommand<TdnpolyDual, TpolyModifierCmd> {
public:
    explicit TpolyDualCmd(TdependNode* node);
    int requirement() const override { return TpolyModifierCmd::requirement(); }
};

class TpolyDigitsCmd : public FacetCommand<TdnpolyDigits, TpolyCreateCmd> {
public:
    explicit TpolyDigitsCmd(TdependNode* node);
    TcommandSyntax* commandSyntax() override;  // no flags
};

class TpolyTriPatchCmd : public FacetCommand<TdnpolyTriPatch, TpolyModifierCmd> {
public:
    explicit TpolyTriPatchCmd(TdependNode* node);
};

}  // namespace facetkit
