/*
 * Builds the host attributes of a texture node. `AttributeBuilder` creates numeric, compound and
 * matrix attributes, applies optional `Settings` in a fixed order, adds them and declares what
 * affects what. Every host call goes through `note`, which numbers it and hands it with its status
 * to the `CallCheck` when one is set. The common block is built in phases: `commonInputs` and
 * `commonOutputs` create the attributes and store them through `CommonHandles`, `addCommon` adds
 * them in slot order, and `commonAffects` declares the dependencies. The handles must be filled
 * before the last two dereference them. `BlockOptions` choose between 2D and 3D and which optional
 * rows exist. The `detail` helpers read the common inputs, test output plugs, write outputs and
 * transform points during compute.
 */
#include "textureNode.h"

#include <hevra/HFnMatrixAttribute.h>

namespace texnode {

namespace {

// Every disconnect setting in the block uses this behaviour, except where options supply another
// (uv rows and placementMatrix).
const HFnAttribute::DisconnectBehavior kDisc1 = HFnAttribute::disconnectBehavior1;

// The returned pointer points into a thread_local string, so it stays valid only until the next
// call on the same thread. `note` hands it on at once.
const char* nameOf(const HObject& attribute)
{
    // Only for the call log handed to a CallCheck; the name is read back from
    // the host once per call, which the builder otherwise never does.
    static thread_local HString name;
    HFnAttribute fn(attribute);
    name = fn.name();
    return name.asChar();
}

}  // namespace

AttributeBuilder::AttributeBuilder(const BlockOptions& options, CallCheck check)
    : m_options(options), m_check(std::move(check))
{}

// The counter advances even without a check, so an index is always the call's position in the
// whole sequence. For example, the third call gets index 2.
void AttributeBuilder::note(HostCall::Kind kind, const char* attribute, const HStatus& status, const char* affected)
{
    const int index = m_calls++;
    if (m_check) m_check(HostCall{kind, attribute, affected, index}, status);
}

// The attribute is created with a default of 0.0, and any real default comes later through
// `apply`. The status is both returned to the caller and noted.
HObject AttributeBuilder::createNumeric(const char* name, const char* shortName, int numericType, HStatus& status)
{
    HFnNumericAttribute fn;
    const HObject a = fn.create(name, shortName, static_cast<HNumericTypes::NumericType>(numericType), 0.0, &status);
    note(HostCall::create, name, status);
    return a;
}

// The call order is fixed, and the call log records it. Disconnect behaviour goes before storable
// when `m_disconnectFirst` is set, otherwise after the default. Each setting is applied only when
// present, and the min/max limits come last.
void AttributeBuilder::apply(HFnNumericAttribute& fn, const char* name, const Settings& s,
                             const std::function<HStatus()>& setDefault)
{
    if (s.m_disconnect && s.m_disconnectFirst)
        note(HostCall::setDisconnectBehavior, name, fn.setDisconnectBehavior(*s.m_disconnect));
    if (s.m_storable) note(HostCall::setStorable, name, fn.setStorable(*s.m_storable));
    if (s.m_keyable) note(HostCall::setKeyable, name, fn.setKeyable(*s.m_keyable));
    if (s.m_readable) note(HostCall::setReadable, name, fn.setReadable(*s.m_readable));
    if (s.m_writable) note(HostCall::setWritable, name, fn.setWritable(*s.m_writable));
    if (s.m_hidden) note(HostCall::setHidden, name, fn.setHidden(*s.m_hidden));
    // An empty `setDefault` (children without defaults, compound pairs) makes no default call.
    if (setDefault) note(HostCall::setDefault, name, setDefault());
    if (s.m_disconnect && !s.m_disconnectFirst)
        note(HostCall::setDisconnectBehavior, name, fn.setDisconnectBehavior(*s.m_disconnect));
    if (s.m_usedAsColor) note(HostCall::setUsedAsColor, name, fn.setUsedAsColor(*s.m_usedAsColor));
    if (s.m_softMin) note(HostCall::setSoftMin, name, fn.setSoftMin(*s.m_softMin));
    if (s.m_softMax) note(HostCall::setSoftMax, name, fn.setSoftMax(*s.m_softMax));
    if (s.m_min) note(HostCall::setMin, name, fn.setMin(*s.m_min));
    if (s.m_max) note(HostCall::setMax, name, fn.setMax(*s.m_max));
}

HObject AttributeBuilder::floatAttribute(const char* name, const char* shortName, float def, const Settings& s)
{
    // `st` only receives the create status, which has already reached the check through `note`.
    HStatus st;
    const HObject a = createNumeric(name, shortName, HNumericTypes::numericFloat, st);
    HFnNumericAttribute fn(a);
    apply(fn, name, s, [&] { return fn.setDefault(def); });
    return a;
}

HObject AttributeBuilder::intAttribute(const char* name, const char* shortName, int def, const Settings& s)
{
    HStatus st;
    const HObject a = createNumeric(name, shortName, HNumericTypes::numericInt, st);
    HFnNumericAttribute fn(a);
    apply(fn, name, s, [&] { return fn.setDefault(def); });
    return a;
}

HObject AttributeBuilder::boolAttribute(const char* name, const char* shortName, bool def, const Settings& s)
{
    HStatus st;
    const HObject a = createNumeric(name, shortName, HNumericTypes::numericBoolean, st);
    HFnNumericAttribute fn(a);
    apply(fn, name, s, [&] { return fn.setDefault(def); });
    return a;
}

// Without `def` no default call is made, so the child keeps the 0.0 it was created with.
HObject AttributeBuilder::child(const char* name, const char* shortName, const Settings& s, std::optional<float> def)
{
    HStatus st;
    const HObject a = createNumeric(name, shortName, HNumericTypes::numericFloat, st);
    HFnNumericAttribute fn(a);
    std::function<HStatus()> setDefault;
    // The lambda captures `fn` and `def` by reference. `apply` runs it before this function
    // returns, while both are still alive.
    if (def) setDefault = [&] { return fn.setDefault(*def); };
    apply(fn, name, s, setDefault);
    return a;
}

// The third child may be `kNullObj` for two-child pairs such as uvCoord and uvFilterSize.
HObject AttributeBuilder::compound(const char* name, const char* shortName, const HObject& a, const HObject& b,
                                   const HObject& c)
{
    HFnNumericAttribute fn;
    HStatus st;
    const HObject parent = fn.create(name, shortName, a, b, c, &st);
    note(HostCall::create, name, st);
    return parent;
}

// The three float children are created first, with `childSettings` or empty settings. Then the
// parent compound is made and gets `s` and the triple default.
HObject AttributeBuilder::color(const char* name, const char* shortName, Child r, Child g, Child b, const Triple& def,
                                const Settings& s, const ChildSettings* childSettings)
{
    const Child children[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        std::optional<float> childDefault;
        Settings cs;
        if (childSettings) {
            cs = childSettings->settings;
            if (childSettings->defaults) {
                const Triple& d = *childSettings->defaults;
                // Child 0 takes d.x, child 1 takes d.y and child 2 takes d.z.
                childDefault = static_cast<float>(i == 0 ? d.x : i == 1 ? d.y : d.z);
            }
        }
        *children[i].handle = child(children[i].name, children[i].shortName, cs, childDefault);
    }
    const HObject parent = compound(name, shortName, *r.handle, *g.handle, *b.handle);
    HFnNumericAttribute fn(parent);
    apply(fn, name, s, [&] {
        // `inDouble` selects the double overload. Otherwise the values are narrowed and the float
        // overload is used.
        if (def.inDouble) return fn.setDefault(def.x, def.y, def.z);
        return fn.setDefault(static_cast<float>(def.x), static_cast<float>(def.y), static_cast<float>(def.z));
    });
    return parent;
}

// Only the create call is noted here, and `matrixRow` sets the flags afterwards.
HObject AttributeBuilder::matrix(const char* name, const char* shortName)
{
    HFnMatrixAttribute fn;
    HStatus st;
    const HObject a = fn.create(name, shortName, HFnMatrixAttribute::matrixFloat, &st);
    note(HostCall::create, name, st);
    return a;
}

void AttributeBuilder::add(std::initializer_list<HObject> attributes)
{
    for (const HObject& a : attributes) {
        const HStatus st = HPxNode::addAttribute(a);
        // Names are read from the host only when a check will consume them.
        note(HostCall::addAttribute, m_check ? nameOf(a) : nullptr, st);
    }
}

void AttributeBuilder::affectsOne(const HObject& input, const HObject& output)
{
    const HStatus st = HPxNode::attributeAffects(input, output);
    if (m_check) {
        const HString in = HFnAttribute(input).name();
        const HString out = HFnAttribute(output).name();
        note(HostCall::attributeAffects, in.asChar(), st, out.asChar());
    } else {
        // The counter is still bumped so later indices match those seen with a check.
        ++m_calls;
    }
}

void AttributeBuilder::affects(std::initializer_list<HObject> inputs, const HObject& output)
{
    for (const HObject& a : inputs) affectsOne(a, output);
}

// ---------------------------------------------------------------------------
// The common block
// ---------------------------------------------------------------------------

void AttributeBuilder::commonInputs(const CommonHandles& h)
{
    // This only creates attributes and fills the handles; nothing is added to the node here.
    const BlockOptions& o = m_options;
    const bool is3D = o.dimension == Dimension::threeD;

    // Rows 1-12: the three colours.
    const Settings colour = Settings::input().disconnect(kDisc1).usedAsColor(true);
    // Children get storable, keyable and a default of `childDefault` only when
    // `colorChildDefaults` is set; otherwise they receive no settings.
    auto makeColour = [&](const char* name, const char* shortName, Child r, Child g, Child b, float d,
                          float childDefault) {
        const ChildSettings cs{Settings().storable(true).keyable(true),
                               Triple{childDefault, childDefault, childDefault}};
        return color(name, shortName, r, g, b, Triple{d, d, d}, colour, o.colorChildDefaults ? &cs : nullptr);
    };
    // `value_or` keeps `cd` usable when the option is empty. In that case the child settings are
    // passed as null anyway.
    const BlockOptions::ColorChildDefaults cd = o.colorChildDefaults.value_or(BlockOptions::ColorChildDefaults{});
    *h.defaultColor = makeColour("defaultColor", "dc", {h.defaultColorR, "defaultColorR", "dcr"},
                                 {h.defaultColorG, "defaultColorG", "dcg"}, {h.defaultColorB, "defaultColorB", "dcb"},
                                 0.5f, cd.defaultColor);
    *h.colorGain =
        makeColour("colorGain", "cg", {h.colorGainR, "colorGainR", "cgr"}, {h.colorGainG, "colorGainG", "cgg"},
                   {h.colorGainB, "colorGainB", "cgb"}, 1.0f, cd.colorGain);
    *h.colorOffset = makeColour("colorOffset", "co", {h.colorOffsetR, "colorOffsetR", "cor"},
                                {h.colorOffsetG, "colorOffsetG", "cog"}, {h.colorOffsetB, "colorOffsetB", "cob"}, 0.0f,
                                cd.colorOffset);

    // Rows 13-16.
    const Settings unitInput = Settings::input().disconnect(kDisc1).softRange(0.0, 1.0);
    *h.alphaGain = floatAttribute("alphaGain", "ag", 1.0f, unitInput);
    *h.alphaOffset = floatAttribute("alphaOffset", "ao", 0.0f, unitInput);
    // `hidden` is always set, to the option's value, on both flags.
    const Settings flag = Settings::input().hidden(o.hideAlphaIsLuminanceAndInvert).disconnect(kDisc1);
    *h.alphaIsLuminance = boolAttribute("alphaIsLuminance", "ail", false, flag);
    *h.invert = boolAttribute("invert", "i", false, flag);

    // Rows 17-19: uv coordinates (2D; 3D only with uvRows).
    auto uvRows = [&] {
        Settings coord;
        std::optional<float> coordDefault;
        // The uv children become storable and keyable with a default only when `uvChildDefault` is
        // given. Otherwise they make no calls beyond an optional disconnect.
        if (o.uvChildDefault) {
            coord.storable(true).keyable(true);
            coordDefault = *o.uvChildDefault;
        }
        // `disconnectFirst` makes the disconnect call precede storable in the log.
        if (o.uvDisconnect) coord.disconnectFirst(*o.uvDisconnect);
        *h.uCoord = child("uCoord", "u", coord, coordDefault);
        *h.vCoord = child("vCoord", "v", coord, coordDefault);
        *h.uvCoord = compound("uvCoord", "uv", *h.uCoord, *h.vCoord, HObject::kNullObj);
        // The pair is storable unless `uvCoordStorable` says otherwise.
        Settings pair = Settings()
                            .storable(o.uvCoordStorable.value_or(true))
                            .keyable(true)
                            .readable(true)
                            .writable(true)
                            .hidden(true);
        if (o.uvDisconnect) pair.disconnectFirst(*o.uvDisconnect);
        HFnNumericAttribute fn(*h.uvCoord);
        // The pair gets no default call.
        apply(fn, "uvCoord", pair, nullptr);
    };
    // Rows 20-22: filter sizes (2D; 3D only with filterSizeRows).
    auto filterSizeRows = [&] {
        Settings size;
        // Without `filterSizeChildFlags` the size children make no setting calls.
        if (o.filterSizeChildFlags) size.storable(false).readable(true).writable(true).hidden(true);
        *h.filterSizeX = child("uvFilterSizeX", "fsx", size);
        *h.filterSizeY = child("uvFilterSizeY", "fsy", size);
        *h.filterSize = compound("uvFilterSize", "fs", *h.filterSizeX, *h.filterSizeY, HObject::kNullObj);
        HFnNumericAttribute fn(*h.filterSize);
        apply(fn, "uvFilterSize", Settings().storable(false).keyable(true).readable(true).writable(true).hidden(true),
              nullptr);
    };
    // Rows 23-24 (3D 25-26).
    auto filterRows = [&] {
        const Settings filter = Settings()
                                    .storable(false)
                                    .keyable(true)
                                    .readable(true)
                                    .writable(true)
                                    .hidden(false)
                                    .disconnect(kDisc1)
                                    .softRange(0.0, 1.0);
        *h.filter = floatAttribute("filter", "f", 1.0f, filter);
        *h.filterOffset = floatAttribute("filterOffset", "fo", 0.0f, filter);
    };

    // The 2D order is uv, filter size, then filter, and the return skips every 3D row.
    if (!is3D) {
        uvRows();
        filterSizeRows();
        filterRows();
        return;
    }

    // The 3D creation order is optional uv, blend, wrap, optional filter size, filter, local, the
    // two reference points, then the two matrices. This order fixes the call log indexes.
    if (o.uvRows) uvRows();
    *h.blend = floatAttribute("blend", "b", 0.0f, Settings().disconnect(kDisc1).softRange(0.0, 1.0));
    *h.wrap = boolAttribute("wrap", "w", true, Settings().disconnect(kDisc1));
    if (o.filterSizeRows) filterSizeRows();
    filterRows();
    *h.local = boolAttribute("local", "lo", false, Settings::input().disconnect(kDisc1));

    const Settings hiddenInput = Settings().storable(false).writable(true).hidden(true).disconnect(kDisc1);
    // The reference-point children get no settings and no default. Only the parent receives
    // `hiddenInput` and (0, 0, 0).
    auto triple = [&](HObject* parent, const char* name, const char* shortName, Child x, Child y, Child z) {
        *x.handle = child(x.name, x.shortName);
        *y.handle = child(y.name, y.shortName);
        *z.handle = child(z.name, z.shortName);
        *parent = compound(name, shortName, *x.handle, *y.handle, *z.handle);
        HFnNumericAttribute fn(*parent);
        apply(fn, name, hiddenInput, [&] { return fn.setDefault(0.0f, 0.0f, 0.0f); });
    };
    triple(h.refPointObj, "refPointObj", "rpo", {h.refPointObjX, "refPointObjX", "rpox"},
           {h.refPointObjY, "refPointObjY", "rpoy"}, {h.refPointObjZ, "refPointObjZ", "rpoz"});
    triple(h.refPointCamera, "refPointCamera", "rpc", {h.refPointCameraX, "refPointCameraX", "rpcx"},
           {h.refPointCameraY, "refPointCameraY", "rpcy"}, {h.refPointCameraZ, "refPointCameraZ", "rpcz"});

    // Matrix flags are set directly because `apply` takes an `HFnNumericAttribute`.
    auto matrixRow = [&](HObject* handle, const char* name, const char* shortName,
                         std::optional<HFnAttribute::DisconnectBehavior> disconnect) {
        *handle = matrix(name, shortName);
        HFnMatrixAttribute fn(*handle);
        note(HostCall::setStorable, name, fn.setStorable(false));
        note(HostCall::setWritable, name, fn.setWritable(true));
        note(HostCall::setHidden, name, fn.setHidden(true));
        // placementMatrix gets a disconnect call only when the option is set, while eyeToWorld
        // always gets `kDisc1`.
        if (disconnect) note(HostCall::setDisconnectBehavior, name, fn.setDisconnectBehavior(*disconnect));
    };
    matrixRow(h.placementMatrix, "placementMatrix", "pm", o.placementMatrixDisconnect);
    matrixRow(h.eyeToWorldMatrix, o.eyeToWorldName, "e2w", kDisc1);
}

void AttributeBuilder::commonOutputs(const CommonHandles& h)
{
    // Outputs are not storable, are readable but not writable, and are visible.
    const Settings output = Settings().storable(false).readable(true).writable(false).hidden(false);
    {
        HStatus st;
        *h.outAlpha = createNumeric("outAlpha", "obp", HNumericTypes::numericFloat, st);
        HFnNumericAttribute fn(*h.outAlpha);
        apply(fn, "outAlpha", output, nullptr);
    }
    *h.outColorR = child("outColorR", "ocr");
    *h.outColorG = child("outColorG", "ocg");
    *h.outColorB = child("outColorB", "ocb");
    *h.outColor = compound("outColor", "oc", *h.outColorR, *h.outColorG, *h.outColorB);
    HFnNumericAttribute fn(*h.outColor);
    apply(fn, "outColor", output, nullptr);
}

void AttributeBuilder::addCommon(const CommonHandles& h)
{
    const BlockOptions& o = m_options;
    // The seven colour and alpha inputs lead the slot order in both dimensions.
    add({*h.defaultColor, *h.colorGain, *h.colorOffset, *h.alphaGain, *h.alphaOffset, *h.alphaIsLuminance, *h.invert});
    if (o.dimension == Dimension::twoD) {
        // In 2D the outputs sit between these inputs and the uv rows.
        add({*h.outColor, *h.outAlpha, *h.uvCoord, *h.filterSize, *h.filter, *h.filterOffset});
        return;
    }
    // In 3D, blend comes before the outputs.
    add({*h.blend, *h.outColor, *h.outAlpha});
    if (o.uvRows) add({*h.uvCoord});
    add({*h.wrap});
    if (o.filterSizeRows) add({*h.filterSize});
    add({*h.filter, *h.filterOffset, *h.local, *h.refPointObj, *h.refPointCamera, *h.placementMatrix,
         *h.eyeToWorldMatrix});
}

void AttributeBuilder::commonAffects(const CommonHandles& h)
{
    const BlockOptions& o = m_options;
    // The same sequence runs twice, once for each output.
    for (const HObject* output : {h.outColor, h.outAlpha}) {
        const bool children = output == h.outColor;
        auto colourRow = [&](HObject* r, HObject* g, HObject* b, HObject* parent) {
            // Only outColor lists each colour's children before the parent. For example, outColor
            // gets defaultColorR, G and B, then defaultColor, while outAlpha gets defaultColor
            // alone.
            if (children) affects({*r, *g, *b}, *output);
            affectsOne(*parent, *output);
        };
        colourRow(h.defaultColorR, h.defaultColorG, h.defaultColorB, h.defaultColor);
        colourRow(h.colorGainR, h.colorGainG, h.colorGainB, h.colorGain);
        colourRow(h.colorOffsetR, h.colorOffsetG, h.colorOffsetB, h.colorOffset);
        affects({*h.alphaGain, *h.alphaOffset, *h.alphaIsLuminance, *h.invert}, *output);
        if (o.dimension == Dimension::twoD) {
            // Children precede their compound here as well: uCoord, vCoord, then uvCoord.
            affects({*h.uCoord, *h.vCoord, *h.uvCoord, *h.filterSizeX, *h.filterSizeY, *h.filterSize, *h.filter,
                     *h.filterOffset},
                    *output);
            continue;
        }
        affects({*h.blend}, *output);
        if (o.uvRows) affects({*h.uCoord, *h.vCoord, *h.uvCoord}, *output);
        affects({*h.wrap}, *output);
        if (o.filterSizeRows) affects({*h.filterSizeX, *h.filterSizeY, *h.filterSize}, *output);
        // The reference-point children come before their parents, matching the 2D pattern.
        affects({*h.filter, *h.filterOffset, *h.local, *h.refPointObjX, *h.refPointObjY, *h.refPointObjZ,
                 *h.refPointObj, *h.refPointCameraX, *h.refPointCameraY, *h.refPointCameraZ, *h.refPointCamera,
                 *h.placementMatrix, *h.eyeToWorldMatrix},
                *output);
    }
}

// ---------------------------------------------------------------------------
// Compute helpers
// ---------------------------------------------------------------------------

namespace detail {

// This matches the colour compound, each of its three children, and alpha.
bool isOutputPlug(const HPlug& plug, const CommonHandles& h)
{
    const bool color = plug == *h.outColor;
    const bool r = plug == *h.outColorR;
    const bool g = plug == *h.outColorG;
    const bool b = plug == *h.outColorB;
    const bool alpha = plug == *h.outAlpha;
    return color || r || g || b || alpha;
}

// Only the seven common colour and alpha inputs are read here.
Tail readTail(HDataBlock& data, const CommonHandles& h)
{
    Tail t;
    t.defaultColor = readColor(data, *h.defaultColor);
    t.colorGain = readColor(data, *h.colorGain);
    t.colorOffset = readColor(data, *h.colorOffset);
    t.alphaGain = readFloat(data, *h.alphaGain);
    t.alphaOffset = readFloat(data, *h.alphaOffset);
    t.alphaIsLuminance = readBool(data, *h.alphaIsLuminance);
    t.invert = readBool(data, *h.invert);
    return t;
}

// Each output is marked clean after it is written.
void writeOutputs(HDataBlock& data, const CommonHandles& h, const Sample& s)
{
    HDataHandle alpha = data.outputValue(*h.outAlpha);
    alpha.asFloat() = s.alpha;
    alpha.setClean();
    HDataHandle color = data.outputValue(*h.outColor);
    color.asFloatVector() = HFloatVector(s.color.x, s.color.y, s.color.z);
    color.setClean();
}

Vec3f place(const HFloatVector& p, const HFloatMatrix& m)
{
    // The point is extended with w = 1 and multiplied as a row vector, so the matrix's translation
    // row applies. The product's w is dropped, not divided by.
    const HFloatPoint q = HFloatPoint(p.x, p.y, p.z, 1.0f) * m;
    return {q.x, q.y, q.z};
}

}  // namespace detail

}  // namespace texnode
