// Expected registration data of texture node types: the common 2D and 3D
// blocks as saved scenes and the dependency graph see them, and helpers to
// write a texture's own rows in the same form. Flags are the values the
// host ends up with: an explicit setting, or the host's default where the
// node makes no call (storable, readable, writable on; keyable, hidden,
// used as colour off; disconnect behaviour 2).
#pragma once

#include "hostExpect.h"
#include "sameBits.h"
#include "textureHostTest.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace texhost {

// flags: any of the letters S (storable), K (keyable), R (readable),
// W (writable), H (hidden), C (used as colour); a missing letter is off.
inline AttributeData row(const std::string& name, const std::string& shortName, const std::string& kind,
                         std::vector<double> def, const std::string& flags, int disconnect,
                         const std::string& parent = std::string())
{
    AttributeData d;
    d.name = name;
    d.shortName = shortName;
    d.kind = kind;
    d.def = std::move(def);
    d.parent = parent;
    auto has = [&](char c) { return flags.find(c) != std::string::npos; };
    d.storable = has('S'), d.keyable = has('K'), d.readable = has('R'), d.writable = has('W');
    d.hidden = has('H'), d.usedAsColor = has('C');
    d.disconnect = disconnect;
    return d;
}

inline AttributeData soft(AttributeData d, double lo, double hi)
{
    d.softMin = lo;
    d.softMax = hi;
    return d;
}

inline AttributeData hard(AttributeData d, double lo, double hi)
{
    d.min = lo;
    d.max = hi;
    return d;
}

// A float input with flags SKRW, disconnect behaviour 1 and a soft range.
inline AttributeData softFloat(const std::string& name, const std::string& shortName, double def, double lo, double hi)
{
    return soft(row(name, shortName, "float", {def}, "SKRW", 1), lo, hi);
}

// A colour compound and its three children (host-default flags on the
// children, their defaults the compound's).
inline void colourRows(std::vector<AttributeData>& rows, const std::string& name, const std::string& shortName,
                       const char* const childNames[3][2], double r, double g, double b, const std::string& flags,
                       int disconnect)
{
    rows.push_back(row(name, shortName, "float3", {r, g, b}, flags, disconnect));
    const double d[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        rows.push_back(row(childNames[i][0], childNames[i][1], "float", {d[i]}, "SRW", 2, name));
}

struct CommonBlock {
    bool solid = false;           // the 3D block
    bool uvRows = false;          // 3D with uCoord, vCoord, uvCoord
    bool filterSizeRows = false;  // 3D with the filter-size rows
    std::string eyeToWorld = "matrixEyeToWorld";
    int placementDisconnect = 2;
};

// The common attributes in slot order. Own attributes come after them.
inline std::vector<AttributeData> commonRows(const CommonBlock& b)
{
    std::vector<AttributeData> rows;
    const char* const dc[3][2] = {{"defaultColorR", "dcr"}, {"defaultColorG", "dcg"}, {"defaultColorB", "dcb"}};
    const char* const cg[3][2] = {{"colorGainR", "cgr"}, {"colorGainG", "cgg"}, {"colorGainB", "cgb"}};
    const char* const co[3][2] = {{"colorOffsetR", "cor"}, {"colorOffsetG", "cog"}, {"colorOffsetB", "cob"}};
    colourRows(rows, "defaultColor", "dc", dc, 0.5, 0.5, 0.5, "SKRWC", 1);
    colourRows(rows, "colorGain", "cg", cg, 1, 1, 1, "SKRWC", 1);
    colourRows(rows, "colorOffset", "co", co, 0, 0, 0, "SKRWC", 1);
    rows.push_back(soft(row("alphaGain", "ag", "float", {1.0}, "SKRW", 1), 0, 1));
    rows.push_back(soft(row("alphaOffset", "ao", "float", {0.0}, "SKRW", 1), 0, 1));
    rows.push_back(row("alphaIsLuminance", "ail", "bool", {0}, "SKRW", 1));
    rows.push_back(row("invert", "i", "bool", {0}, "SKRW", 1));
    if (b.solid) rows.push_back(soft(row("blend", "b", "float", {0.0}, "SRW", 1), 0, 1));
    rows.push_back(row("outColor", "oc", "float3", {0, 0, 0}, "R", 2));
    rows.push_back(row("outColorR", "ocr", "float", {0}, "SRW", 2, "outColor"));
    rows.push_back(row("outColorG", "ocg", "float", {0}, "SRW", 2, "outColor"));
    rows.push_back(row("outColorB", "ocb", "float", {0}, "SRW", 2, "outColor"));
    rows.push_back(row("outAlpha", "obp", "float", {0}, "R", 2));
    auto uv = [&] {
        rows.push_back(row("uvCoord", "uv", "float2", {0, 0}, "SKRWH", 2));
        rows.push_back(row("uCoord", "u", "float", {0}, "SRW", 2, "uvCoord"));
        rows.push_back(row("vCoord", "v", "float", {0}, "SRW", 2, "uvCoord"));
    };
    auto sizes = [&] {
        rows.push_back(row("uvFilterSize", "fs", "float2", {0, 0}, "KRWH", 2));
        rows.push_back(row("uvFilterSizeX", "fsx", "float", {0}, "SRW", 2, "uvFilterSize"));
        rows.push_back(row("uvFilterSizeY", "fsy", "float", {0}, "SRW", 2, "uvFilterSize"));
    };
    auto filter = [&] {
        rows.push_back(soft(row("filter", "f", "float", {1.0}, "KRW", 1), 0, 1));
        rows.push_back(soft(row("filterOffset", "fo", "float", {0.0}, "KRW", 1), 0, 1));
    };
    if (!b.solid) {
        uv();
        sizes();
        filter();
        return rows;
    }
    if (b.uvRows) uv();
    rows.push_back(row("wrap", "w", "bool", {1}, "SRW", 1));
    if (b.filterSizeRows) sizes();
    filter();
    rows.push_back(row("local", "lo", "bool", {0}, "SKRW", 1));
    for (const char* p : {"refPointObj", "refPointCamera"}) {
        const std::string name = p;
        const std::string s = name == "refPointObj" ? "rpo" : "rpc";
        rows.push_back(row(name, s, "float3", {0, 0, 0}, "RWH", 1));
        for (const char* axis : {"X", "Y", "Z"}) {
            std::string lower = axis;
            lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
            rows.push_back(row(name + axis, s + lower, "float", {0}, "SRW", 2, name));
        }
    }
    rows.push_back(row("placementMatrix", "pm", "fmatrix", {}, "RWH", b.placementDisconnect));
    rows.push_back(row(b.eyeToWorld, "e2w", "fmatrix", {}, "RWH", 1));
    return rows;
}

// The common attributeAffects declarations, in order: every common input to
// outColor, then the same without the colour children to outAlpha.
inline std::vector<std::pair<std::string, std::string>> commonAffects(const CommonBlock& b)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* target : {"outColor", "outAlpha"}) {
        const bool children = std::string(target) == "outColor";
        std::vector<std::string> inputs;
        for (const char* c : {"defaultColor", "colorGain", "colorOffset"}) {
            if (children)
                for (const char* x : {"R", "G", "B"}) inputs.push_back(std::string(c) + x);
            inputs.push_back(c);
        }
        for (const char* n : {"alphaGain", "alphaOffset", "alphaIsLuminance", "invert"}) inputs.push_back(n);
        if (!b.solid) {
            for (const char* n : {"uCoord", "vCoord", "uvCoord", "uvFilterSizeX", "uvFilterSizeY", "uvFilterSize",
                                  "filter", "filterOffset"})
                inputs.push_back(n);
        } else {
            inputs.push_back("blend");
            if (b.uvRows)
                for (const char* n : {"uCoord", "vCoord", "uvCoord"}) inputs.push_back(n);
            inputs.push_back("wrap");
            if (b.filterSizeRows)
                for (const char* n : {"uvFilterSizeX", "uvFilterSizeY", "uvFilterSize"}) inputs.push_back(n);
            for (const char* n :
                 {"filter", "filterOffset", "local", "refPointObjX", "refPointObjY", "refPointObjZ", "refPointObj",
                  "refPointCameraX", "refPointCameraY", "refPointCameraZ", "refPointCamera", "placementMatrix"})
                inputs.push_back(n);
            inputs.push_back(b.eyeToWorld);
        }
        for (const std::string& i : inputs) out.emplace_back(i, target);
    }
    return out;
}

// Each of `inputs` to outColor, then each to outAlpha.
inline void ownAffects(std::vector<std::pair<std::string, std::string>>& out, const std::vector<std::string>& inputs)
{
    for (const char* target : {"outColor", "outAlpha"})
        for (const std::string& i : inputs) out.emplace_back(i, target);
}

inline std::string describe(const AttributeData& d)
{
    std::string s = d.name + " (" + d.shortName + ") " + d.kind + " parent '" + d.parent + "' def";
    for (double v : d.def) s += " " + std::to_string(v);
    auto opt = [](const std::optional<double>& o) { return o ? std::to_string(*o) : std::string("-"); };
    s += " soft " + opt(d.softMin) + ".." + opt(d.softMax) + " hard " + opt(d.min) + ".." + opt(d.max);
    s += std::string(" flags ") + (d.storable ? "S" : "") + (d.keyable ? "K" : "") + (d.readable ? "R" : "") +
         (d.writable ? "W" : "") + (d.hidden ? "H" : "") + (d.usedAsColor ? "C" : "");
    s += " disconnect " + std::to_string(d.disconnect);
    return s;
}

// Defaults compare as floats (the values are stored in single precision);
// ranges compare exactly, as the doubles the host was given.
inline bool sameRow(const AttributeData& g, const AttributeData& w)
{
    bool same = g.name == w.name && g.shortName == w.shortName && g.kind == w.kind && g.parent == w.parent &&
                g.softMin == w.softMin && g.softMax == w.softMax && g.min == w.min && g.max == w.max &&
                g.storable == w.storable && g.keyable == w.keyable && g.readable == w.readable &&
                g.writable == w.writable && g.hidden == w.hidden && g.usedAsColor == w.usedAsColor &&
                g.disconnect == w.disconnect && g.def.size() == w.def.size();
    for (size_t k = 0; same && k < g.def.size(); ++k)
        same = static_cast<float>(g.def[k]) == static_cast<float>(w.def[k]);
    return same;
}

inline void expectAttributes(const std::vector<AttributeData>& got, const std::vector<AttributeData>& want)
{
    shadingtest::expectRows(got, want, sameRow, describe);
}

}  // namespace texhost

namespace texhost {

// What every texture plug-in registers.
struct Plugin {
    std::string plugin, typeName;
    unsigned int typeId;
    std::string classification, vendor, version, apiVersion;
    int blanks;
};

inline std::string expectedRefreshText(const Plugin& d)
{
    return "if( `window -exists createRenderNodeWindow` )" + std::string(static_cast<size_t>(d.blanks), ' ') +
           "{refreshCreateRenderNodeWindow(\"" + d.classification + "\");}\n";
}

// Registration values, and the refresh text run once after registering and
// once after deregistering (display and undo off), byte for byte. A node is
// safe for parallel evaluation and exists without inputs.
inline void expectRegistrationAndRefresh(const Plugin& d)
{
    shadingtest::RegistrationWant w;
    w.plugin = d.plugin, w.typeName = d.typeName, w.typeId = d.typeId;
    w.classification = d.classification, w.vendor = d.vendor, w.version = d.version, w.apiVersion = d.apiVersion;
    w.loadText = w.unloadText = expectedRefreshText(d);
    w.checkNode = [](Node* n) {
        EXPECT_TRUE(n->mpSafe);
        EXPECT_TRUE(n->existWithoutIn);
    };
    shadingtest::expectRegistrationAndRefresh(w);
}

// A failed registration is returned (the plug-in does not load) and runs no
// refresh text; a failed deregistration keeps the plug-in loaded, likewise
// without the text.
inline void expectRegistrationFailuresPassedOn(const Plugin& d)
{
    shadingtest::expectRegistrationFailuresPassedOn(d.plugin, d.typeName);
}

using shadingtest::sameBits;

// The same swatch on 1 and on 8 threads, bit for bit.
inline void expectThreadCountInvariance(Node* node, int size = 48)
{
    const std::vector<Result> one = renderSwatch(node, size, size, 1);
    const std::vector<Result> eight = renderSwatch(node, size, size, 8);
    ASSERT_EQ(one.size(), static_cast<size_t>(size * size));
    ASSERT_EQ(eight.size(), one.size());
    int differing = 0;
    for (size_t i = 0; i < one.size(); ++i)
        differing += !(sameBits(one[i].r, eight[i].r) && sameBits(one[i].g, eight[i].g) &&
                       sameBits(one[i].b, eight[i].b) && sameBits(one[i].alpha, eight[i].alpha));
    EXPECT_EQ(differing, 0);
    // Not a flat swatch: the comparison means something.
    bool varies = false;
    for (const Result& r : one) varies = varies || r.r != one[0].r || r.alpha != one[0].alpha;
    EXPECT_TRUE(varies);
}

// Stored values to set on a node: (attribute, values) in order.
using StoredValues = std::vector<std::pair<std::string, std::vector<double>>>;

// The plug-in loaded, a node of its type made with `settings` stored,
// and the same swatch of it on 1 and on 8 threads, bit for bit.
inline void expectThreadCountInvariance(const Plugin& d, const StoredValues& settings = {})
{
    PluginScope p(d.plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    Node* n = createNode(d.typeName);
    for (const auto& [attribute, v] : settings) ASSERT_TRUE(setValues(n, attribute, v)) << attribute;
    expectThreadCountInvariance(n);
}

}  // namespace texhost
