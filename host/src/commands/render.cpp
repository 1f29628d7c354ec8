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
#include "Builtins.h"
#include "FastEvaluator.h"
#include "Image.h"

#include <algorithm>
#include <thread>

namespace hevra::commands {

namespace {

bool renderTexture(Invocation& c) {
  Flags f;
  if (!readFlags(c, {{"f", "file", 1}, {"res", "resolution", 1}, {"d", "depth", 1}, {"t", "threads", 1}}, f))
    return false;
  if (f.objects.size() != 1) return c.fail("Name one texture node.");
  if (!f.has("file") || f.text("file").empty()) return c.fail("Give the image file with -file.");
  int size = 256, threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  double depth = 0.0;
  if (f.has("resolution") && !toInt(c, f.value("resolution"), "-resolution", size)) return false;
  if (size < 1 || size > 8192) return c.fail("-resolution must lie between 1 and 8192.");
  if (f.has("depth") && !toNumber(c, f.value("depth"), "-depth", depth)) return false;
  if (f.has("threads") && !toInt(c, f.value("threads"), "-threads", threads)) return false;
  if (threads < 1 || threads > 256) return c.fail("-threads must lie between 1 and 256.");
  const std::string path = f.text("file");
  if (geometry::Image::formatOf(path).empty())
    return c.fail("Cannot tell the image format of \"" + path + "\": use .png, .jpg or .tif.");

  scene::Node* node = nullptr;
  if (!findNode(c, f.objects[0].toString(), node)) return false;
  const std::string& kind = node->type->classification;
  const bool solid = kind == "texture/3d";
  const scene::Attribute* color = node->type->findAttribute("outColor");
  const scene::Attribute* alpha = node->type->findAttribute("outAlpha");
  const scene::Attribute* where = node->type->findAttribute(solid ? "refPointObj" : "uvCoord");
  const scene::Attribute* local = solid ? node->type->findAttribute("local") : nullptr;
  if ((kind != "texture/2d" && !solid) || !color || !alpha || !where || (solid && !local))
    return c.fail("\"" + node->name + "\" is not a texture node.");

  std::string error;
  std::unique_ptr<scene::FastEvaluator> eval = scene::FastEvaluator::prepare(node, node->attributeHandle(color), &error);
  if (!eval) return c.fail(error);
  const scene::FastEvaluator::Slot whereSlot = eval->slot(node->attributeHandle(where));
  const scene::FastEvaluator::Slot localSlot = solid ? eval->slot(node->attributeHandle(local)) : scene::FastEvaluator::Slot();
  const scene::FastEvaluator::Slot colorSlot = eval->slot(node->attributeHandle(color));
  const scene::FastEvaluator::Slot alphaSlot = eval->slot(node->attributeHandle(alpha));
  if (!whereSlot.valid() || !colorSlot.valid() || !alphaSlot.valid() || (solid && !localSlot.valid()))
    return c.fail("\"" + node->name + "\" is not a texture node.");
  if (!eval->parallel()) threads = 1;

  geometry::Image image(2 * size, size, 3, geometry::Image::Float);
  if (!image.isValid()) return c.fail("Cannot make an image of that size.");
  std::vector<HStatus> status(static_cast<size_t>(threads));
  const float z = static_cast<float>(depth);
  // Each thread makes its own block and renders every threads-th row.
  auto work = [&eval, &image, &status, whereSlot, localSlot, colorSlot, alphaSlot, solid, size, threads,
               z](int first) {
    auto scratch = eval->makeScratch();
    const bool on = true;
    for (int row = first; row < size; row += threads)
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = 1.0f - (static_cast<float>(row) + 0.5f) / static_cast<float>(size);
      const float uv[2] = {u, v};
      const float point[3] = {u * 2.0f - 1.0f, v * 2.0f - 1.0f, z};
      const scene::FastEvaluator::Override o[2] = {{whereSlot, solid ? static_cast<const void*>(point) : uv},
                                                   {localSlot, &on}};
      const HStatus st = eval->evaluate(*scratch, o, solid ? 2 : 1);
      if (!st) {
        status[static_cast<size_t>(first)] = st;
        return;
      }
      const HFloatVector rgb = scratch->get<HFloatVector>(colorSlot);
      const float a = scratch->get<float>(alphaSlot);
      image.setPixel(x, row, rgb.x, rgb.y, rgb.z);
      image.setPixel(size + x, row, a, a, a);
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
  work(0);
  for (std::thread& t : pool) t.join();
  for (const HStatus& st : status)
    if (!st) return c.fail("The compute of \"" + node->name + ".outColor\" failed.");

  if (!image.write(path, "", &error)) return c.fail(error);
  c.result = lang::Value(path);
  return true;
}

[[maybe_unused]] const bool registered = engine::addBuiltins("render", {
    {"renderTexture", renderTexture},
});

}  // namespace

}  // namespace hevra::commands
