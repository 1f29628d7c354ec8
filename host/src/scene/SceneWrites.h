// The scene's mutators, for the edit path (its three files: scene/Edit.cpp,
// scene/EditSteps.cpp and scene/EditRecords.cpp, through their private
// header scene/EditSteps.h), the parent links the path makes
// (scene/Dag.cpp), the nodes every new scene has (scene/BuiltinNodes.cpp)
// and the scene's own unit tests: everything else changes the scene through
// the path's operations (scene/Edit.h), which record the inverse and post a
// notice. The test hevra.layers fails when any other file includes this.
#pragma once

#include "scene/Scene.h"

namespace hevra::scene {

class SceneWrites {
public:
    explicit SceneWrites(Scene& scene) : m_scene(scene) {}

    // What the writes' dirty propagations reached since the last call
    // (Scene::Reach bits), for the notice of the change they made.
    static unsigned takeReached() { return Scene::takeReached(); }

    HStatus createNode(const std::string& typeName, const std::string& requestedName, Node** created,
                       std::string* error = nullptr)
    {
        return m_scene.createNode(typeName, requestedName, created, error);
    }
    HStatus deleteNode(Node* node, std::string* error = nullptr) { return m_scene.deleteNode(node, error); }
    HStatus renameNode(Node* node, const std::string& requestedName, std::string* error = nullptr)
    {
        return m_scene.renameNode(node, requestedName, error);
    }
    void clear() { m_scene.clear(); }
    HStatus setNumbers(const PlugRef& plug, const double* values, size_t count, std::string* error = nullptr)
    {
        return m_scene.setNumbers(plug, values, count, error);
    }
    HStatus setString(const PlugRef& plug, const std::string& value, std::string* error = nullptr)
    {
        return m_scene.setString(plug, value, error);
    }
    HStatus setTyped(const PlugRef& plug, const TypedValue& value, std::string* error = nullptr)
    {
        return m_scene.setTyped(plug, value, error);
    }
    HStatus setMatrix(const PlugRef& plug, const HMatrix& value, std::string* error = nullptr)
    {
        return m_scene.setMatrix(plug, value, error);
    }
    HStatus connect(const PlugRef& src, const PlugRef& dst, std::string* error = nullptr)
    {
        return m_scene.connect(src, dst, error);
    }
    HStatus disconnect(const PlugRef& src, const PlugRef& dst, std::string* error = nullptr)
    {
        return m_scene.disconnect(src, dst, error);
    }
    HStatus addDynamicAttribute(Node* node, const std::shared_ptr<Attribute>& attribute, std::string* error = nullptr)
    {
        return m_scene.addDynamicAttribute(node, attribute, error);
    }
    void setLocked(const PlugRef& plug, bool locked) { m_scene.setLocked(plug, locked); }
    void restoreSaved(const PlugRef& plug, const Scene::SavedPlug& saved) { m_scene.restoreSaved(plug, saved); }
    HStatus removeElement(const PlugRef& plug, std::string* error = nullptr)
    {
        return m_scene.removeElement(plug, error);
    }
    HStatus detachNode(Node* node, Scene::Detached& out, std::string* error = nullptr)
    {
        return m_scene.detachNode(node, out, error);
    }
    HStatus reattachNode(const Scene::Detached& detached, std::string* error = nullptr)
    {
        return m_scene.reattachNode(detached, error);
    }
    void destroyDetached(Scene::Detached& detached) { m_scene.destroyDetached(detached); }
    void restoreStored(const PlugRef& plug, const PlugValue& value) { m_scene.restoreStored(plug, value); }
    HStatus restoreConnection(const Connection& connection, std::string* error = nullptr, size_t place = SIZE_MAX)
    {
        return m_scene.restoreConnection(connection, error, place);
    }

private:
    Scene& m_scene;
};

// Links a DAG node under another (null: the world), with the checks
// edit::setParent states (scene/Dag.cpp).
bool linkParent(Node* child, Node* parent, std::string* error = nullptr);

}  // namespace hevra::scene
