// Rendering: pictures of what nodes compute, written as image files.
//
// renderTexture NODE -file PATH [-resolution N] [-depth Z] [-threads N]
//
//   Renders a texture node (classification "texture/2d" or "texture/3d") to
//   an image of N x N samples (default 256) beside its alpha: the left half
//   of the image is outColor, the right half outAlpha as grey. A 2D texture
//   is sampled over the uv square (pixel centres; v grows upwards), a 3D one
//   over the plane z = Z (default 0) through the unit cube, x and y from -1
//   to 1, as refPointObj with local on. The samples go through the host's
//   per-sample evaluation path, on every core (or -threads N) when the node
//   is safe for parallel evaluation, on one thread otherwise. The format
//   follows the file's extension (png, jpg, tif). Result: the path written.
//   Changes nothing in the scene (nothing to undo).
//
// renderShader NODE -file PATH [-resolution N] [-light DX DY DZ R G B AMB DIF SPECULAR ...] [-threads N]
//
//   Renders a surface shader (classification "shader/surface...") on a lit
//   sphere to an N x N image (default 256): a unit sphere centred at
//   (0, 0, -3) in camera space, seen from the origin looking down -z with a
//   40 degree field of view. Each pixel centre on the sphere is one sample
//   of outColor with pointCamera, normalCamera (the unit normal) and, when
//   the shader has them, tangentUCamera (along the longitude) and
//   tangentVCamera (normal x tangentU) set to that point; pixels off the
//   sphere are the background, grey 0.2. Each -light (repeatable; none is
//   allowed) is one element of lightDataArray, in the order given:
//   DX DY DZ the direction from the surface towards the light in camera
//   space (normalised here; it must have a length), R G B the light's colour
//   times its intensity (lightIntensity), AMB DIF SPECULAR whether it lights the
//   ambient, diffuse and specular terms (1/0 or true/false). Shadow
//   fraction, pre-shadow intensity and blind data keep the attribute's
//   element default. The lights take the place of the node's own elements
//   in what every sample starts from (the node's stored values are never
//   written), so the command changes nothing in the scene (nothing to
//   undo); a shader whose lightDataArray has an incoming connection is
//   refused. Samples run as renderTexture's
//   do (every core or -threads N when the node is safe for parallel
//   evaluation). Format by extension; result: the path written.
//
//     renderShader skin -file "out/skin.png" -resolution 256
//         -light 0 0 1 0.2 0.2 0.2 1 0 0      // ambient
//         -light -1 1 1 1 1 1 0 1 1;          // from the upper left, front
//
// contactSheet -file PATH [-columns N] [-label TEXT ...] IMAGE ...
//
//   Tiles PNG images into one image, in the order given: row by row, left
//   to right, N per row (default: the smallest N with N x N >= the number of
//   images). Every cell is the size of the largest image, which sits
//   centred in it; cells are 8 pixels apart and from the edge, on dark grey
//   (0.1). Grey images come out grey; alpha is dropped. With labels (one
//   per image, in the images' order: -label is repeatable and a string
//   array gives one label per element) every cell has a band of
//   kLabelBand pixels under its image, in which the image's label is
//   written in light grey (0.85), centred, in the host's bitmap font at
//   twice its size (geometry/ImageText.h); a label wider than the cell ends
//   in "...". Format of PATH by extension; result: the path written.
//   Changes nothing in the scene.
//   Each image and the sheet may have at most 2^27 pixels (the host's image
//   limit, geometry::Image::kMaxPixels): the sizes come from the images'
//   headers and are checked before any image is decoded.
#include "commands/Render.h"

#include "commands/Builtins.h"
#include "geometry/Image.h"
#include "geometry/ImageText.h"
#include "geometry/SphereView.h"
#include "scene/NodeSampler.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

namespace hevra::commands {

namespace {

int defaultThreads()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The options renderTexture and renderShader share.
bool readRenderOptions(Invocation& c, const Flags& f, int& size, int& threads, std::string& path)
{
    if (f.objects.size() != 1) return c.fail("Name one node.");
    if (!f.has("file") || f.text("file").empty()) return c.fail("Give the image file with -file.");
    if (f.has("resolution") && !toInt(c, f.value("resolution"), "-resolution", size)) return false;
    if (size < 1 || size > 8192) return c.fail("-resolution must lie between 1 and 8192.");
    if (f.has("threads") && !toInt(c, f.value("threads"), "-threads", threads)) return false;
    if (threads < 1 || threads > 256) return c.fail("-threads must lie between 1 and 256.");
    path = f.text("file");
    if (geometry::Image::formatOf(path).empty())
        return c.fail("Cannot tell the image format of \"" + path + "\": use .png, .jpg or .tif.");
    return true;
}

// The flags renderTexture and renderShader share.
FlagSyntax fileFlag()
{
    return {"f", "file", "path", "the image to write: .png, .jpg or .tif"};
}
FlagSyntax resolutionFlag()
{
    return {"res", "resolution", "int", "samples a side, 1 to 8192 (default 256)"};
}
FlagSyntax threadsFlag()
{
    return {"t", "threads", "int", "threads to sample on, 1 to 256 (default: every core)"};
}

const CommandSyntax kRenderTexture{
    "renders a texture node: outColor on the left, outAlpha as grey on the right (2D: over the uv square; "
    "3D: over a plane through the unit cube); gives the path",
    "NODE -file PATH [flags]",
    {
        fileFlag(),
        resolutionFlag(),
        {"d", "depth", "float", "3D textures: the z of the plane sampled (default 0)"},
        threadsFlag(),
    }};

bool renderTexture(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.objects.size() != 1) return c.fail("Name one texture node.");
    int size = 256, threads = defaultThreads();
    std::string path;
    if (!readRenderOptions(c, f, size, threads, path)) return false;
    double depth = 0.0;
    if (f.has("depth") && !toNumber(c, f.value("depth"), "-depth", depth)) return false;

    scene::Node* node = nullptr;
    if (!findNode(c, f.objects[0].toString(), node)) return false;
    const std::string& kind = node->type->classification;
    const bool solid = kind == "texture/3d";
    const scene::Attribute* color = node->type->findAttribute("outColor");
    const scene::Attribute* alpha = node->type->findAttribute("outAlpha");
    const scene::Attribute* where = node->type->findAttribute(solid ? "refPointObj" : "uvCoord");
    const scene::Attribute* local = solid ? node->type->findAttribute("local") : nullptr;
    if ((kind != "texture/2d" && !solid) || !color || !alpha || !where || (solid && !local))
        return c.fail("\"" + node->name() + "\" is not a texture node.");

    std::string error;
    std::unique_ptr<scene::NodeSampler> sampler = scene::NodeSampler::prepare(node, color->longName, &error);
    if (!sampler) return c.fail(error);
    const scene::NodeSampler::Slot whereSlot = sampler->slot(where->longName);
    const scene::NodeSampler::Slot localSlot = solid ? sampler->slot(local->longName) : scene::NodeSampler::Slot();
    const scene::NodeSampler::Slot colorSlot = sampler->slot(color->longName);
    const scene::NodeSampler::Slot alphaSlot = sampler->slot(alpha->longName);
    if (!whereSlot.valid() || !colorSlot.valid() || !alphaSlot.valid() || (solid && !localSlot.valid()))
        return c.fail("\"" + node->name() + "\" is not a texture node.");
    if (!sampler->parallel()) threads = 1;

    if (!geometry::Image::checkSize(2LL * size, size, "The image", &error)) return c.fail(error);
    geometry::Image image(2 * size, size, 3, geometry::Image::Float);
    if (!image.isValid()) return c.fail("Cannot make an image of that size.");
    const float z = static_cast<float>(depth);
    const bool on = true;
    // Each thread makes its own block and renders every threads-th row.
    const HStatus rendered = sampler->forRows(size, threads, [&](scene::NodeSampler::Scratch& scratch, int row) {
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = 1.0f - (static_cast<float>(row) + 0.5f) / static_cast<float>(size);
            const float uv[2] = {u, v};
            const float point[3] = {u * 2.0f - 1.0f, v * 2.0f - 1.0f, z};
            const scene::NodeSampler::Override o[2] = {{whereSlot, solid ? static_cast<const void*>(point) : uv},
                                                       {localSlot, &on}};
            const HStatus st = sampler->evaluate(scratch, o, solid ? 2 : 1);
            if (!st) return st;
            const HFloatVector rgb = scratch.get<HFloatVector>(colorSlot);
            const float a = scratch.get<float>(alphaSlot);
            image.setPixel(x, row, rgb.x, rgb.y, rgb.z);
            image.setPixel(size + x, row, a, a, a);
        }
        return HStatus(HStatus::statusSuccess);
    });
    if (!rendered) return c.fail("The compute of \"" + node->name() + ".outColor\" failed.");

    if (!image.write(path, "", &error)) return c.fail(error);
    c.result = lang::Value(path);
    return true;
}

// ---------------------------------------------------------------------------
// renderShader

bool readLights(Invocation& c, const Flags& f, std::vector<ShaderLight>& lights)
{
    auto it = f.uses.find("light");
    if (it == f.uses.end()) return true;
    static const char* const names[6] = {"DX", "DY", "DZ", "R", "G", "B"};
    for (size_t i = 0; i < it->second.size(); ++i) {
        const std::vector<lang::Value>& v = it->second[i];
        const std::string which = "-light " + std::to_string(i + 1);
        double n[6];
        for (int k = 0; k < 6; ++k) {
            if (!toNumber(c, v[static_cast<size_t>(k)], which + " " + names[k], n[k])) return false;
            if (!std::isfinite(n[k])) return c.fail(which + " " + names[k] + " must be a finite number.");
        }
        ShaderLight l;
        if (!toBool(c, v[6], which + " AMB", l.ambient) || !toBool(c, v[7], which + " DIF", l.diffuse) ||
            !toBool(c, v[8], which + " SPECULAR", l.specular))
            return false;
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(length > 0.0) || !std::isfinite(length)) return c.fail("The direction of " + which + " has no length.");
        for (int k = 0; k < 3; ++k) {
            l.direction[k] = n[k] / length;
            l.intensity[k] = n[3 + k];
        }
        lights.push_back(l);
    }
    return true;
}

const CommandSyntax kRenderShader{
    "renders a surface shader on a unit sphere at (0, 0, -3) in camera space, 40 degree view, on grey; gives "
    "the path",
    "NODE -file PATH [flags]",
    {
        fileFlag(),
        resolutionFlag(),
        {"l", "light", "float float float float float float bool bool bool",
         "a light: direction towards it DX DY DZ (camera space), colour R G B, lights ambient, diffuse, specular",
         engine::kCreate | engine::kMulti},
        threadsFlag(),
    }};

bool renderShader(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.objects.size() != 1) return c.fail("Name one surface shader.");
    int size = 256, threads = defaultThreads();
    std::string path;
    if (!readRenderOptions(c, f, size, threads, path)) return false;
    std::vector<ShaderLight> lights;
    if (!readLights(c, f, lights)) return false;

    scene::Node* node = nullptr;
    if (!findNode(c, f.objects[0].toString(), node)) return false;
    std::string error;
    const std::unique_ptr<SphereShader> shader = SphereShader::prepare(node, lights, &error);
    if (!shader) return c.fail(error);

    geometry::Image image(size, size, 3, geometry::Image::Float);
    if (!image.isValid()) return c.fail("Cannot make an image of that size.");
    image.fill(0.2f, 0.2f, 0.2f);
    const HStatus shaded = shader->shade(size, size, threads, [&image](int x, int y, const HFloatVector& rgb) {
        image.setPixel(x, y, rgb.x, rgb.y, rgb.z);
    });
    if (!shaded) return c.fail("The compute of \"" + node->name() + ".outColor\" failed.");

    if (!image.write(path, "", &error)) return c.fail(error);
    c.result = lang::Value(path);
    return true;
}

// ---------------------------------------------------------------------------
// contactSheet

const CommandSyntax kContactSheet{
    "tiles PNG images into one image, row by row, in the order given; gives the path",
    "-file PATH [flags] IMAGE.png...",
    {
        {"f", "file", "path", "the sheet to write: .png, .jpg or .tif"},
        {"c", "columns", "int", "images a row (default: as many as rows)"},
        {"l", "label", "string", "the label under the next image (a string array: one per element)",
         engine::kCreate | engine::kMulti},
    }};

bool contactSheet(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (!f.has("file") || f.text("file").empty()) return c.fail("Give the sheet's image file with -file.");
    const std::string path = f.text("file");
    if (geometry::Image::formatOf(path).empty())
        return c.fail("Cannot tell the image format of \"" + path + "\": use .png, .jpg or .tif.");
    if (f.objects.empty()) return c.fail("Name the PNG images to put on the sheet.");
    if (f.objects.size() > 4096) return c.fail("A sheet takes at most 4096 images.");
    const int count = static_cast<int>(f.objects.size());
    int columns = 1;
    while (columns * columns < count) ++columns;
    if (f.has("columns") && !toInt(c, f.value("columns"), "-columns", columns)) return false;
    if (columns < 1) return c.fail("-columns must be at least 1.");
    columns = std::min(columns, count);
    const int rows = (count + columns - 1) / columns;
    std::vector<std::string> labels;
    if (f.has("label"))
        for (const std::vector<lang::Value>& use : f.uses.at("label")) {
            const lang::Value& v = use[0];
            if (!v.isArray()) labels.push_back(v.toString());
            for (size_t k = 0; v.isArray() && k < v.arraySize(); ++k) labels.push_back(v.element(k).toString());
        }
    if (f.has("label") && labels.size() != f.objects.size())
        return c.fail("Give one -label per image: " + std::to_string(count) + (count == 1 ? " image, " : " images, ") +
                      std::to_string(labels.size()) + (labels.size() == 1 ? " label." : " labels."));
    const int band = labels.empty() ? 0 : kLabelBand;

    // Sizes from the headers first: an image or a sheet beyond the pixel
    // limit is refused before a pixel is decoded, and the images are then
    // decoded one at a time into the sheet.
    std::vector<geometry::Image::Header> headers(static_cast<size_t>(count));
    int cellW = 0, cellH = 0;
    for (int i = 0; i < count; ++i) {
        std::string error;
        const std::string name = f.objects[static_cast<size_t>(i)].toString();
        geometry::Image::Header& h = headers[static_cast<size_t>(i)];
        if (!geometry::Image::readHeader(name, h, &error)) return c.fail(error);
        if (h.format != "png") return c.fail("\"" + name + "\" is not a PNG image.");
        cellW = std::max(cellW, h.width);
        cellH = std::max(cellH, h.height);
    }
    constexpr int kGap = 8;
    const long long width = static_cast<long long>(columns) * (cellW + kGap) + kGap;
    const long long height = static_cast<long long>(rows) * (cellH + band + kGap) + kGap;
    std::string tooLarge;
    if (width > 65536 || height > 65536 || !geometry::Image::checkSize(width, height, "The sheet", &tooLarge))
        return c.fail(tooLarge.empty() ? "The sheet would be too large." : tooLarge);
    geometry::Image sheet(static_cast<int>(width), static_cast<int>(height), 3, geometry::Image::Byte);
    if (!sheet.isValid()) return c.fail("The sheet would be too large.");
    sheet.fill(0.1f, 0.1f, 0.1f);
    for (int i = 0; i < count; ++i) {
        geometry::Image im;
        std::string error;
        if (!geometry::Image::readPng(f.objects[static_cast<size_t>(i)].toString(), im, &error)) return c.fail(error);
        if (im.width() != headers[static_cast<size_t>(i)].width ||
            im.height() != headers[static_cast<size_t>(i)].height)
            return c.fail("\"" + f.objects[static_cast<size_t>(i)].toString() + "\" changed while it was read.");
        const int left = kGap + (i % columns) * (cellW + kGap) + (cellW - im.width()) / 2;
        const int cellTop = kGap + (i / columns) * (cellH + band + kGap);
        const int top = cellTop + (cellH - im.height()) / 2;
        const bool grey = im.channels() < 3;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) {
                const float r = im.channel(x, y, 0);
                sheet.setPixel(left + x, top + y, r, grey ? r : im.channel(x, y, 1), grey ? r : im.channel(x, y, 2));
            }
        if (labels.empty()) continue;
        const std::string text = geometry::fitText(labels[static_cast<size_t>(i)], kLabelScale, cellW);
        const int cellLeft = kGap + (i % columns) * (cellW + kGap);
        geometry::drawText(sheet, cellLeft + (cellW - geometry::textWidth(text, kLabelScale)) / 2,
                           cellTop + cellH + kLabelPadding, text, kLabelScale, 0.85f, 0.85f, 0.85f);
    }
    std::string error;
    if (!sheet.write(path, "", &error)) return c.fail(error);
    c.result = lang::Value(path);
    return true;
}

[[maybe_unused]] const bool registered =
    engine::addBuiltins("render", {
                                      {"renderTexture", renderTexture, kRenderTexture},
                                      {"renderShader", renderShader, kRenderShader},
                                      {"contactSheet", contactSheet, kContactSheet},
                                  });

}  // namespace

// ---------------------------------------------------------------------------
// The sphere of renderShader

std::unique_ptr<SphereShader> SphereShader::prepare(scene::Node* node, const std::vector<ShaderLight>& lights,
                                                    std::string* error)
{
    auto fail = [error](const std::string& text) {
        if (error) *error = text;
        return std::unique_ptr<SphereShader>();
    };
    const scene::NodeType& type = *node->type;
    const std::string notShader = "\"" + node->name() + "\" is not a surface shader.";
    if (type.classification.rfind("shader/surface", 0) != 0) return fail(notShader);
    const scene::Attribute* array = type.findAttribute("lightDataArray");
    if (!type.findAttribute("outColor") || !type.findAttribute("pointCamera") || !type.findAttribute("normalCamera") ||
        !array || !array->array || array->api != HFn::typeLightDataAttribute || array->children.size() != 8 ||
        array->arrayIndex < 0)
        return fail(notShader);
    for (const scene::Connection& k : node->scene->connectionsInto(node))
        if (k.dst.attr && k.dst.attr->arrayRoot == array)
            return fail("\"" + node->name() +
                        ".lightDataArray\" has an incoming connection: renderShader sets the lights itself.");

    std::unique_ptr<SphereShader> shader(new SphereShader);
    shader->m_sampler = scene::NodeSampler::prepare(node, "outColor", error);
    if (!shader->m_sampler) return nullptr;
    scene::NodeSampler* sampler = shader->m_sampler.get();
    // The lights in place of the node's own elements: children in the order
    // direction, intensity, ambient, diffuse, specular, shadow fraction,
    // pre-shadow intensity, blind data.
    sampler->clearArray(array->longName);
    for (size_t i = 0; i < lights.size(); ++i) {
        const ShaderLight& l = lights[i];
        auto put = [&](size_t child, const std::vector<double>& numbers) {
            sampler->setStored(scene::PlugRef{node, array->children[child].get(), static_cast<int>(i)}, numbers);
        };
        put(0, {l.direction[0], l.direction[1], l.direction[2]});
        put(1, {l.intensity[0], l.intensity[1], l.intensity[2]});
        put(2, {l.ambient ? 1.0 : 0.0});
        put(3, {l.diffuse ? 1.0 : 0.0});
        put(4, {l.specular ? 1.0 : 0.0});
        if (l.shadowFraction) put(5, {*l.shadowFraction});
        if (l.preShadowIntensity) put(6, {*l.preShadowIntensity});
    }
    const int vector = static_cast<int>(sizeof(HFloatVector));
    shader->m_point = sampler->slot("pointCamera", vector);
    shader->m_normal = sampler->slot("normalCamera", vector);
    shader->m_tangentU = sampler->slot("tangentUCamera", vector);
    shader->m_tangentV = sampler->slot("tangentVCamera", vector);
    shader->m_color = sampler->slot("outColor", vector);
    if (!shader->m_point.valid() || !shader->m_normal.valid() || !shader->m_color.valid()) return fail(notShader);
    return shader;
}

HStatus SphereShader::shade(int width, int height, int threads,
                            const std::function<void(int x, int y, const HFloatVector& color)>& pixel) const
{
    if (!m_sampler->parallel()) threads = 1;
    const scene::NodeSampler::Slot slots[4] = {m_point, m_normal, m_tangentU, m_tangentV};
    return m_sampler->forRows(height, threads, [&](scene::NodeSampler::Scratch& scratch, int y) {
        std::vector<geometry::SphereSample> row;
        geometry::sphereRow(width, height, y, row);
        for (const geometry::SphereSample& s : row) {
            const HFloatVector* values[4] = {&s.point, &s.normal, &s.tangentU, &s.tangentV};
            scene::NodeSampler::Override o[4];
            size_t count = 0;
            for (int k = 0; k < 4; ++k)
                if (slots[k].valid()) o[count++] = {slots[k], values[k]};
            const HStatus st = m_sampler->evaluate(scratch, o, count);
            if (!st) return st;
            pixel(s.x, s.y, scratch.get<HFloatVector>(m_color));
        }
        return HStatus(HStatus::statusSuccess);
    });
}

}  // namespace hevra::commands
