// Texture node framework: what the ten texture plug-ins share on the host side.
//
// A texture plug-in registers one node type that computes outColor and
// outAlpha from surface coordinates (2D) or from a placed solid point (3D).
// This header gives it, as one piece each:
//
//   - the common attribute blocks, built by AttributeBuilder in the order the
//     saved scenes rely on, with the per-texture departures of BlockOptions;
//   - helpers that create the node's own attributes with exactly the host
//     calls the texture asks for (Settings);
//   - the node classes Texture2DNode<Node> and Texture3DNode<Node>, which own
//     the common attribute handles and run the compute skeleton around the
//     texture's pattern step;
//   - the plug-in entry points with the render-node window refresh text
//     (TEXNODE_DEFINE_PLUGIN).
//
// The arithmetic of the skeletons is in textureSkeleton.h, host-free.
//
// Writing a texture
// -----------------
//
//   class scallopNode : public texnode::Texture2DNode<scallopNode> {
//    public:
//     static const texnode::Registration kRegistration;   // name, id, vendor, ...
//     static HTypeId id;                                  // HTypeId(kRegistration.typeId)
//     static HObject aBgColor, aBgColorR, ...;            // own handles
//     static HStatus initialize();
//
//     struct Inputs { ... };                              // own input values
//     static Inputs readInputs(HDataBlock& data);         // reads them, in order
//     static texnode::Sample pattern(const texnode::Context2D& c, Inputs& in);
//   };
//   TEXNODE_DEFINE_PLUGIN(scallopNode, "201650")          // in the .cpp
//
// A 3D texture derives from Texture3DNode<Node> instead, and its pattern
// takes a texnode::Context3D (the placed point Q, the placement matrix M and
// the filter sizes).
//
// Optional static member of Node, looked up by the bases:
//   static texnode::BlockOptions blockOptions();   // departures from the block
// Without it: the plain 2D block, or the 3D block without uv and filter-size
// rows, with the eye-to-world matrix named "matrixEyeToWorld". The bases'
// options() is blockOptions() with the dimension filled in.
//
// Own affects lists: b.affects(list, aOutColor) then b.affects(list,
// aOutAlpha); the lists are the texture's own (they may differ).
//
// initialize() then reads, in the order of creation and addition:
//
//   texnode::AttributeBuilder b(options());        // or (options(), check)
//   createCommonInputs(b);                         // the block's inputs
//   aBgColor = b.color("backgroundColor", "bg", {&aBgColorR, "backgroundColorR", "bgr"},
//                      {&aBgColorG, ...}, {&aBgColorB, ...}, {1, 1, 1},
//                      texnode::Settings().storable(true).keyable(true)...);
//   aUFrequency = b.floatAttribute("uFrequency", "ufq", 6.0f, texnode::Settings()...);
//   ...
//   createOutputs(b);                              // outAlpha, outColor
//   addCommonAttributes(b);                        // common addAttribute order
//   b.add({aBgColor, aScallopColor, ...});         // own addAttribute order
//   declareCommonAffects(b);                       // the common affects lists
//   b.affects({aBgColorR, ..., aEdgeFalloff}, aOutColor);
//   b.affects({aBgColorR, ..., aEdgeFalloff}, aOutAlpha);
//   return HStatus::statusSuccess;
//
// Every host call the builder makes (creation, each setting, addAttribute,
// attributeAffects) is handed, with its status, to the builder's CallCheck if
// one is given: a texture that reports failed calls (denim) does it there.
//
// Compute (done by the bases; the texture writes only readInputs and pattern):
//   - a plug other than outColor, outColorR/G/B or outAlpha gives
//     statusUnknownParameter and nothing is read or written;
//   - every common input is read through the data block first, then
//     Node::readInputs(data); the filter sizes are held as references into
//     the block, so the update is seen by the pattern and later reads;
//   - the skeleton runs (textureSkeleton.h), Node::pattern gives the colour
//     and alpha, and outAlpha then outColor are written and marked clean
//     whichever of the five plugs was asked for.
// A pattern step keeps no state and writes nothing but what its Inputs hold
// as references into the block (splatter's minDiameter guard).
#pragma once

#include <hevra/HDataBlock.h>
#include <hevra/HDataHandle.h>
#include <hevra/HFnAttribute.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HFnPlugin.h>
#include <hevra/HGlobal.h>
#include <hevra/HMath.h>
#include <hevra/HObject.h>
#include <hevra/HPlug.h>
#include <hevra/HPxNode.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>
#include <hevra/HTypeId.h>
#include <hevra/HevraExport.h>

#include <refreshText.h>
#include <textureSkeleton.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>

// Private to each plug-in: every texture plug-in links its own copy.
#pragma GCC visibility push(hidden)

namespace texnode {

// ---------------------------------------------------------------------------
// Registration values
// ---------------------------------------------------------------------------

struct Registration {
    const char* typeName;        // "scallop"
    unsigned int typeId;         // 0x105344
    const char* classification;  // "texture/2d" or "texture/3d"
    const char* vendor;          // "Corlen"
    const char* version;         // "Hevra4.0"
    int refreshBlanks;           // blanks before "{" in the refresh text (denim 1, others 2)
};

// ---------------------------------------------------------------------------
// Attribute settings
// ---------------------------------------------------------------------------

// The host calls made on one attribute after its creation. A setting that is
// not named is not called, and the host's default applies.
//
// Calls are made in this order: disconnect behaviour (only when
// disconnectFirst), storable, keyable, readable, writable, hidden, default,
// disconnect behaviour, used as colour, soft minimum, soft maximum, minimum,
// maximum.
class Settings {
public:
    Settings& storable(bool on) { return set(m_storable, on); }
    Settings& keyable(bool on) { return set(m_keyable, on); }
    Settings& readable(bool on) { return set(m_readable, on); }
    Settings& writable(bool on) { return set(m_writable, on); }
    Settings& hidden(bool on) { return set(m_hidden, on); }
    Settings& usedAsColor(bool on) { return set(m_usedAsColor, on); }
    Settings& disconnect(HFnAttribute::DisconnectBehavior b)
    {
        m_disconnect = b;
        return *this;
    }
    // The disconnect behaviour is set right after creation, before the flags.
    Settings& disconnectFirst(HFnAttribute::DisconnectBehavior b)
    {
        m_disconnect = b;
        m_disconnectFirst = true;
        return *this;
    }
    Settings& softMin(double v) { return setD(m_softMin, v); }
    Settings& softMax(double v) { return setD(m_softMax, v); }
    Settings& softRange(double lo, double hi) { return softMin(lo).softMax(hi); }
    Settings& min(double v) { return setD(m_min, v); }
    Settings& max(double v) { return setD(m_max, v); }
    Settings& hardRange(double lo, double hi) { return min(lo).max(hi); }

    // storable, keyable, readable, writable on, hidden off: the usual input.
    static Settings input()
    {
        return Settings().storable(true).keyable(true).readable(true).writable(true).hidden(false);
    }
    // An own colour as most textures make it: storable, keyable, readable,
    // writable, used as colour, disconnect behaviour 1.
    static Settings ownColor()
    {
        return Settings().storable(true).keyable(true).readable(true).writable(true).usedAsColor(true).disconnect(
            HFnAttribute::disconnectBehavior1);
    }
    // An own number or flag as most textures make it: keyable, readable,
    // writable on, hidden off, disconnect behaviour 1 (storable left to the
    // host's default).
    static Settings ownValue()
    {
        return Settings().keyable(true).readable(true).writable(true).hidden(false).disconnect(
            HFnAttribute::disconnectBehavior1);
    }

    std::optional<bool> m_storable, m_keyable, m_readable, m_writable, m_hidden, m_usedAsColor;
    std::optional<HFnAttribute::DisconnectBehavior> m_disconnect;
    bool m_disconnectFirst = false;
    std::optional<double> m_softMin, m_softMax, m_min, m_max;

private:
    Settings& set(std::optional<bool>& f, bool on)
    {
        f = on;
        return *this;
    }
    Settings& setD(std::optional<double>& f, double v)
    {
        f = v;
        return *this;
    }
};

// The default of a colour (or other triple), in the precision of the
// setDefault call that sets it: the float form unless inDouble.
struct Triple {
    double x, y, z;
    bool inDouble = false;
};

// A child of a compound: where its handle goes, and its names.
struct Child {
    HObject* handle;
    const char* name;
    const char* shortName;
};

// Settings of the three children of a colour, made on each child when it is
// created (before the compound exists), with a default of its own per child.
struct ChildSettings {
    Settings settings;
    std::optional<Triple> defaults;  // child R gets x, G y, B z (float setDefault)
};

// ---------------------------------------------------------------------------
// Host calls, for textures that check them
// ---------------------------------------------------------------------------

struct HostCall {
    enum Kind {
        create,
        setStorable,
        setKeyable,
        setReadable,
        setWritable,
        setHidden,
        setUsedAsColor,
        setDisconnectBehavior,
        setDefault,
        setSoftMin,
        setSoftMax,
        setMin,
        setMax,
        addAttribute,
        attributeAffects,
    };
    Kind kind;
    const char* attribute;  // long name of the attribute (attributeAffects: the input)
    const char* affected;   // attributeAffects: the long name of the output; else null
    int index;              // 0-based position among all calls of this builder
};

// Called after every host call of an AttributeBuilder with that call's status.
using CallCheck = std::function<void(const HostCall&, const HStatus&)>;

// ---------------------------------------------------------------------------
// The common blocks and their departures
// ---------------------------------------------------------------------------

enum class Dimension { twoD, threeD };

struct BlockOptions {
    Dimension dimension = Dimension::twoD;

    // --- 3D only.
    // uCoord, vCoord, uvCoord with the 2D settings, after invert (woodGrain).
    bool uvRows = false;
    // uvFilterSizeX/Y and uvFilterSize after wrap; the compute reads the filter
    // sizes, filter and filterOffset and makes the filter-size update
    // (woodGrain, corrosion). Without them, filter and filterOffset exist but
    // are never read (veining).
    bool filterSizeRows = false;
    // Long name of the eye-to-world matrix (corrosion: "eyeToWorldMatrix").
    const char* eyeToWorldName = "matrixEyeToWorld";
    // Disconnect behaviour of placementMatrix (veining: disconnectBehavior1).
    std::optional<HFnAttribute::DisconnectBehavior> placementMatrixDisconnect;
    // Outside test with a face of the unit cube counted as inside (veining).
    bool strictOutside = false;
    // Edge ratio of the edge fade in double (corrosion).
    bool doubleEdgeRatio = false;

    // --- Either block (denim, streaks).
    // Each child of defaultColor, colorGain and colorOffset is given storable
    // and keyable on and a default of its own when created (denim: 0.5, 1,
    // 0.5); the compound defaults are set afterwards as usual.
    struct ColorChildDefaults {
        float defaultColor, colorGain, colorOffset;
    };
    std::optional<ColorChildDefaults> colorChildDefaults;
    // alphaIsLuminance and invert hidden (instead of not hidden).
    bool hideAlphaIsLuminanceAndInvert = false;
    // uCoord and vCoord given keyable and storable on and this default.
    std::optional<float> uvChildDefault;
    // Storable setting of uvCoord (instead of on).
    std::optional<bool> uvCoordStorable;
    // uvFilterSizeX and uvFilterSizeY given storable off, readable, writable
    // and hidden on.
    bool filterSizeChildFlags = false;
    // Disconnect behaviour of uCoord, vCoord (right after each is created) and
    // uvCoord (right after it is created, before its flags) (streaks).
    std::optional<HFnAttribute::DisconnectBehavior> uvDisconnect;

    Options3D skeleton3D() const { return {filterSizeRows, strictOutside, doubleEdgeRatio}; }
};

// Where the common handles live (the node class's static members). Handles
// a block does not have stay null and are not used.
struct CommonHandles {
    HObject *defaultColor, *defaultColorR, *defaultColorG, *defaultColorB;
    HObject *colorGain, *colorGainR, *colorGainG, *colorGainB;
    HObject *colorOffset, *colorOffsetR, *colorOffsetG, *colorOffsetB;
    HObject *alphaGain, *alphaOffset, *alphaIsLuminance, *invert;
    HObject *uCoord, *vCoord, *uvCoord;
    HObject *filterSizeX, *filterSizeY, *filterSize, *filter, *filterOffset;
    HObject *outAlpha, *outColor, *outColorR, *outColorG, *outColorB;
    // 3D only.
    HObject *blend, *wrap, *local;
    HObject *refPointObj, *refPointObjX, *refPointObjY, *refPointObjZ;
    HObject *refPointCamera, *refPointCameraX, *refPointCameraY, *refPointCameraZ;
    HObject *placementMatrix, *eyeToWorldMatrix;
};

// Builds a texture node's attributes inside its initialize(). Creation,
// addition and dependency declarations go through it in the order they are
// made; it looks at no status itself.
class AttributeBuilder {
public:
    explicit AttributeBuilder(const BlockOptions& options, CallCheck check = CallCheck());

    const BlockOptions& options() const { return m_options; }

    // --- The common block.
    // Creates the common inputs (2D rows 1-24; 3D rows 1-16 and 17-37 as the
    // options say) into the handles.
    void commonInputs(const CommonHandles& h);
    // Creates outAlpha and outColor (with its children), after the own attributes.
    void commonOutputs(const CommonHandles& h);
    // addAttribute of the common parents and plain attributes, in block order.
    void addCommon(const CommonHandles& h);
    // The common attributeAffects declarations: every common input (children
    // included) to outColor, then the same without the colour children of
    // defaultColor, colorGain and colorOffset to outAlpha.
    void commonAffects(const CommonHandles& h);

    // --- Own attributes.
    // numericFloat created with default 0, then given `def`.
    HObject floatAttribute(const char* name, const char* shortName, float def, const Settings& s);
    // numericInt created with default 0, then given `def`.
    HObject intAttribute(const char* name, const char* shortName, int def, const Settings& s);
    // numericBoolean created with default 0, then given `def`.
    HObject boolAttribute(const char* name, const char* shortName, bool def, const Settings& s);
    // A float child (default 0), with settings and a default of its own if given.
    HObject child(const char* name, const char* shortName, const Settings& s = Settings(),
                  std::optional<float> def = std::nullopt);
    // A colour: three float children created first (with childSettings if
    // given), then the compound, its settings and its three-value default.
    HObject color(const char* name, const char* shortName, Child r, Child g, Child b, const Triple& def,
                  const Settings& s, const ChildSettings* childSettings = nullptr);

    // addAttribute of each, in order.
    void add(std::initializer_list<HObject> attributes);
    // attributeAffects(input, output) for each input, in order.
    void affects(std::initializer_list<HObject> inputs, const HObject& output);

    // Host calls made so far.
    int callCount() const { return m_calls; }

private:
    void note(HostCall::Kind kind, const char* attribute, const HStatus& status, const char* affected = nullptr);
    HObject createNumeric(const char* name, const char* shortName, int numericType, HStatus& status);
    void apply(HFnNumericAttribute& fn, const char* name, const Settings& s,
               const std::function<HStatus()>& setDefault);
    HObject compound(const char* name, const char* shortName, const HObject& a, const HObject& b, const HObject& c);
    HObject matrix(const char* name, const char* shortName);
    void affectsOne(const HObject& input, const HObject& output);

    BlockOptions m_options;
    CallCheck m_check;
    int m_calls = 0;
};

// ---------------------------------------------------------------------------
// What the pattern step sees
// ---------------------------------------------------------------------------

struct Context2D {
    float u, v;          // as read
    const float& sizeX;  // uvFilterSizeX after the update
    const float& sizeY;  // uvFilterSizeY after the update
};

struct Context3D {
    Vec3f q;                        // the placed point
    const HFloatMatrix& placement;  // M: placementMatrix, or eye-to-world x placementMatrix
    float sizeX, sizeY;             // the updated filter sizes (0 without filter-size rows)
};

// Reading values through the data block.
inline float readFloat(HDataBlock& data, const HObject& a)
{
    return data.inputValue(a).asFloat();
}
inline int readInt(HDataBlock& data, const HObject& a)
{
    return data.inputValue(a).asInt();
}
inline bool readBool(HDataBlock& data, const HObject& a)
{
    return data.inputValue(a).asBool();
}
inline Vec3f readColor(HDataBlock& data, const HObject& a)
{
    const HFloatVector& v = data.inputValue(a).asFloatVector();
    return {v.x, v.y, v.z};
}
// A reference to the value inside the block (for values a compute corrects).
inline float& inputFloatRef(HDataBlock& data, const HObject& a)
{
    return data.inputValue(a).asFloat();
}

namespace detail {

// Whether the plug is one of the five outputs (all five compared).
bool isOutputPlug(const HPlug& plug, const CommonHandles& h);
// Reads the common tail inputs in block order.
Tail readTail(HDataBlock& data, const CommonHandles& h);
// Writes outAlpha then outColor, each marked clean.
void writeOutputs(HDataBlock& data, const CommonHandles& h, const Sample& s);
// The placed point (x, y, z of (P, 1) x M) and M.
Vec3f place(const HFloatVector& p, const HFloatMatrix& m);

template <class Node, class = void>
struct HasBlockOptions : std::false_type {};
template <class Node>
struct HasBlockOptions<Node, std::void_t<decltype(Node::blockOptions())>> : std::true_type {};

template <class Node>
BlockOptions blockOptionsOf(Dimension d)
{
    if constexpr (HasBlockOptions<Node>::value) {
        BlockOptions o = Node::blockOptions();
        o.dimension = d;
        return o;
    } else {
        BlockOptions o;
        o.dimension = d;
        return o;
    }
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Node bases
// ---------------------------------------------------------------------------

// Members both bases share: the 2D block's handles, creator, the common
// block's parts of initialize(), postConstructor.
template <class Node>
class TextureNodeBase : public HPxNode {
public:
    inline static HObject aDefaultColor, aDefaultColorR, aDefaultColorG, aDefaultColorB;
    inline static HObject aColorGain, aColorGainR, aColorGainG, aColorGainB;
    inline static HObject aColorOffset, aColorOffsetR, aColorOffsetG, aColorOffsetB;
    inline static HObject aAlphaGain, aAlphaOffset, aAlphaIsLuminance, aInvert;
    inline static HObject aUCoord, aVCoord, aUVCoord;
    inline static HObject aFilterSizeX, aFilterSizeY, aFilterSize, aFilter, aFilterOffset;
    inline static HObject aOutAlpha, aOutColor, aOutColorR, aOutColorG, aOutColorB;

    static void* creator() { return new Node; }

    // The common block's parts of initialize(), on the handles of Node's base
    // (Texture2DNode or Texture3DNode).
    static void createCommonInputs(AttributeBuilder& b) { b.commonInputs(Node::commonHandles()); }
    static void createOutputs(AttributeBuilder& b) { b.commonOutputs(Node::commonHandles()); }
    static void addCommonAttributes(AttributeBuilder& b) { b.addCommon(Node::commonHandles()); }
    static void declareCommonAffects(AttributeBuilder& b) { b.commonAffects(Node::commonHandles()); }

    // Safe for parallel evaluation; exists without incoming connections.
    void postConstructor() override
    {
        setMPSafe(true);
        setExistWithoutInConnections(true);
    }

protected:
    static CommonHandles baseHandles()
    {
        CommonHandles h{};
        h.defaultColor = &aDefaultColor, h.defaultColorR = &aDefaultColorR, h.defaultColorG = &aDefaultColorG,
        h.defaultColorB = &aDefaultColorB;
        h.colorGain = &aColorGain, h.colorGainR = &aColorGainR, h.colorGainG = &aColorGainG,
        h.colorGainB = &aColorGainB;
        h.colorOffset = &aColorOffset, h.colorOffsetR = &aColorOffsetR, h.colorOffsetG = &aColorOffsetG,
        h.colorOffsetB = &aColorOffsetB;
        h.alphaGain = &aAlphaGain, h.alphaOffset = &aAlphaOffset, h.alphaIsLuminance = &aAlphaIsLuminance,
        h.invert = &aInvert;
        h.uCoord = &aUCoord, h.vCoord = &aVCoord, h.uvCoord = &aUVCoord;
        h.filterSizeX = &aFilterSizeX, h.filterSizeY = &aFilterSizeY, h.filterSize = &aFilterSize, h.filter = &aFilter,
        h.filterOffset = &aFilterOffset;
        h.outAlpha = &aOutAlpha, h.outColor = &aOutColor, h.outColorR = &aOutColorR, h.outColorG = &aOutColorG,
        h.outColorB = &aOutColorB;
        return h;
    }
};

// A 2D texture: compute is the 2D skeleton around Node::pattern.
template <class Node>
class Texture2DNode : public TextureNodeBase<Node> {
    using Base = TextureNodeBase<Node>;

public:
    static BlockOptions options() { return detail::blockOptionsOf<Node>(Dimension::twoD); }
    // Built once: the addresses of the static handles.
    static const CommonHandles& commonHandles()
    {
        static const CommonHandles h = Base::baseHandles();
        return h;
    }

    HStatus compute(const HPlug& plug, HDataBlock& data) override
    {
        const CommonHandles& h = commonHandles();
        if (!detail::isOutputPlug(plug, h)) return HStatus::statusUnknownParameter;
        const float u = data.inputValue(Base::aUCoord).asFloat();
        const float v = data.inputValue(Base::aVCoord).asFloat();
        float& sizeX = data.inputValue(Base::aFilterSizeX).asFloat();
        float& sizeY = data.inputValue(Base::aFilterSizeY).asFloat();
        const float filter = data.inputValue(Base::aFilter).asFloat();
        const float filterOffset = data.inputValue(Base::aFilterOffset).asFloat();
        const Tail tail = detail::readTail(data, h);
        auto own = Node::readInputs(data);
        const Sample s = run2D(u, v, sizeX, sizeY, filter, filterOffset, tail, [&] {
            return Node::pattern(Context2D{u, v, sizeX, sizeY}, own);
        });
        detail::writeOutputs(data, h, s);
        return HStatus::statusSuccess;
    }
};

// A 3D texture: compute is the 3D skeleton around Node::pattern.
template <class Node>
class Texture3DNode : public TextureNodeBase<Node> {
    using Base = TextureNodeBase<Node>;

public:
    inline static HObject aBlend, aWrap, aLocal;
    inline static HObject aRefPointObj, aRefPointObjX, aRefPointObjY, aRefPointObjZ;
    inline static HObject aRefPointCamera, aRefPointCameraX, aRefPointCameraY, aRefPointCameraZ;
    inline static HObject aPlacementMatrix, aEyeToWorldMatrix;

    static BlockOptions options() { return detail::blockOptionsOf<Node>(Dimension::threeD); }
    // Built once: the addresses of the static handles.
    static const CommonHandles& commonHandles()
    {
        static const CommonHandles handles = all();
        return handles;
    }
    static CommonHandles all()
    {
        CommonHandles h = Base::baseHandles();
        h.blend = &aBlend, h.wrap = &aWrap, h.local = &aLocal;
        h.refPointObj = &aRefPointObj, h.refPointObjX = &aRefPointObjX, h.refPointObjY = &aRefPointObjY,
        h.refPointObjZ = &aRefPointObjZ;
        h.refPointCamera = &aRefPointCamera, h.refPointCameraX = &aRefPointCameraX,
        h.refPointCameraY = &aRefPointCameraY, h.refPointCameraZ = &aRefPointCameraZ;
        h.placementMatrix = &aPlacementMatrix, h.eyeToWorldMatrix = &aEyeToWorldMatrix;
        return h;
    }

    HStatus compute(const HPlug& plug, HDataBlock& data) override
    {
        const CommonHandles& h = commonHandles();
        if (!detail::isOutputPlug(plug, h)) return HStatus::statusUnknownParameter;
        static const BlockOptions kOptions = options();
        const bool wrap = data.inputValue(aWrap).asBool();
        float noSize = 0.0f;
        float* sizeX = &noSize;
        float* sizeY = &noSize;
        float filter = 1.0f, filterOffset = 0.0f;
        if (kOptions.filterSizeRows) {
            sizeX = &data.inputValue(Base::aFilterSizeX).asFloat();
            sizeY = &data.inputValue(Base::aFilterSizeY).asFloat();
            filter = data.inputValue(Base::aFilter).asFloat();
            filterOffset = data.inputValue(Base::aFilterOffset).asFloat();
        }
        const HFloatMatrix& placement = data.inputValue(aPlacementMatrix).asFloatMatrix();
        const HFloatMatrix& eyeToWorld = data.inputValue(aEyeToWorldMatrix).asFloatMatrix();
        const HFloatVector& refObj = data.inputValue(aRefPointObj).asFloatVector();
        const HFloatVector& refCamera = data.inputValue(aRefPointCamera).asFloatVector();
        const bool local = data.inputValue(aLocal).asBool();
        const Tail tail = detail::readTail(data, h);
        const float blend = data.inputValue(aBlend).asFloat();
        auto own = Node::readInputs(data);

        if (kOptions.filterSizeRows) updateFilterSizes(*sizeX, *sizeY, filter, filterOffset);
        HFloatMatrix cameraPlacement;
        if (!local) cameraPlacement = eyeToWorld * placement;
        const HFloatMatrix& m = local ? placement : cameraPlacement;
        const Context3D c{detail::place(local ? refObj : refCamera, m), m, *sizeX, *sizeY};
        const Sample s = run3D(c.q, wrap, blend, kOptions.skeleton3D(), tail, [&] { return Node::pattern(c, own); });
        detail::writeOutputs(data, h, s);
        return HStatus::statusSuccess;
    }
};

// ---------------------------------------------------------------------------
// Plug-in entry points
// ---------------------------------------------------------------------------

// Registers Node and, once it is registered, runs the refresh text (display
// and undo off). A failed registration is printed ("registerNode: ...") and
// its status returned; the refresh text is not run then.
template <class Node>
HStatus initializePlugin(const HObject& plugin)
{
    const Registration& r = Node::kRegistration;
    const HString classification(r.classification);
    HFnPlugin fn(plugin, r.vendor, r.version, "Any");
    const HStatus status = fn.registerNode(r.typeName, Node::id, Node::creator, Node::initialize,
                                           HPxNode::nodeKindDependency, &classification);
    if (!status) {
        status.perror("registerNode");
        return status;
    }
    HGlobal::executeCommand(HString(refreshText(r.classification, r.refreshBlanks)), false, false);
    return HStatus::statusSuccess;
}

// Deregisters Node and then runs the same refresh text; a failed
// deregistration is printed ("deregisterNode: ...") and returned.
template <class Node>
HStatus uninitializePlugin(const HObject& plugin)
{
    const Registration& r = Node::kRegistration;
    HFnPlugin fn(plugin, "Unknown", "Unknown", "Any");
    const HStatus status = fn.deregisterNode(Node::id);
    if (!status) {
        status.perror("deregisterNode");
        return status;
    }
    HGlobal::executeCommand(HString(refreshText(r.classification, r.refreshBlanks)), false, false);
    return HStatus::statusSuccess;
}

}  // namespace texnode

#pragma GCC visibility pop

// The three exported symbols of a texture plug-in: HApiVersion and the two
// entry points for the node class Node.
#define TEXNODE_DEFINE_PLUGIN(Node, apiVersion)                    \
    HEVRA_PLUGIN_EXPORT const char HApiVersion[] = apiVersion;     \
    HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject plugin)   \
    {                                                              \
        return texnode::initializePlugin<Node>(plugin);            \
    }                                                              \
    HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject plugin) \
    {                                                              \
        return texnode::uninitializePlugin<Node>(plugin);          \
    }
