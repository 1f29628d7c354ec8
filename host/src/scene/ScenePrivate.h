// What the files of the class Scene share, and nothing else includes. The
// class lies over three files: Scene.cpp (nodes, names, plugs, stored values,
// connections, locks), SceneEvaluation.cpp (pull evaluation, computes, deep
// chains and cycles, dirty propagation) and SceneUndo.cpp (detaching and
// putting back nodes, connections and stored values for the edit path's
// undo).
#pragma once

#include "scene/Scene.h"

#include <string>
#include <tuple>

namespace hevra::scene::scenePrivate {

inline void fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

// Where a string inside an array element is kept (ValueStore::typedElements).
inline std::tuple<int, int, int> typedKey(const PlugRef& plug)
{
    const bool nested = Scene::outerArray(plug.attr->arrayRoot) != nullptr;
    return {plug.attr->slot, nested ? plug.outerIndex() : -1, plug.element};
}

}  // namespace hevra::scene::scenePrivate
