// HFnLambertShader and HFnPhongShader.
#include "scene/Edit.h"
#include "scene/BuiltinNodes.h"
#include "scene/Hooks.h"
#include "scene/SdkAccess.h"

#include <hevra/HFnPhongShader.h>

using hevra::hooks::shouldFail;
using namespace hevra::scene;

HFnLambertShader::HFnLambertShader(const HObject& node, HStatus* st)
{
    setStatus(st, setObject(node));
}
HFnPhongShader::HFnPhongShader(const HObject& node, HStatus* st)
{
    setStatus(st, setObject(node));
}

HFn::Type HFnLambertShader::type() const
{
    return HFn::typeLambert;
}
HFn::Type HFnPhongShader::type() const
{
    return HFn::typePhong;
}

namespace {

// Built-in node types are registered before creating by type name. `Unrecorded` keeps the creation
// off the undo record. If the hook marks `call` to fail, or creation fails, a null object is
// returned. Otherwise the status comes from binding `fn` to the new node, and the handle is
// returned even if that binding failed.
HObject createShader(HFnBase& fn, const char* typeName, const char* call, HStatus* st)
{
    Node* n = nullptr;
    ensureBuiltinTypes();
    Unrecorded sdk;
    if (shouldFail(call) || !edit::createNode(typeName, "", &n) || !n) {
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    setStatus(st, fn.setObject(n->handle()));
    return n->handle();
}

}  // namespace

HObject HFnLambertShader::create(bool, HStatus* st)
{
    // The bool argument is not used.
    return createShader(*this, "lambert", "HFnLambertShader::create", st);
}

HObject HFnPhongShader::create(bool, HStatus* st)
{
    return createShader(*this, "phong", "HFnPhongShader::create", st);
}

// The attribute must read back as exactly three numbers. A dead node, a failed read or any other
// count gives failure and a default colour. The doubles are narrowed to float.
HColor HFnLambertShader::colorOf(const char* attribute, HStatus* st) const
{
    std::vector<double> v;
    Node* n = liveNode(m_object);
    if (!n || !readNumbers(n, attribute, v) || v.size() != 3) {
        setStatus(st, HStatus::statusFailure);
        return HColor();
    }
    setStatus(st, HStatus::statusSuccess);
    return HColor(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

HStatus HFnLambertShader::setColorOf(const char* attribute, const HColor& c)
{
    Node* n = liveNode(m_object);
    // Every colour setter, Phong's specular colour included, checks the same hook name,
    // "setColor".
    if (shouldFail("HFnLambertShader::setColor") || !n) return HStatus::statusFailure;
    Unrecorded sdk;
    // Written unrecorded, so the caller owns any undo.
    return writeNumbers(n, attribute, {c.r, c.g, c.b}) ? HStatus::statusSuccess : HStatus::statusFailure;
}

HColor HFnLambertShader::color(HStatus* st) const
{
    return colorOf("color", st);
}
HStatus HFnLambertShader::setColor(const HColor& c)
{
    return setColorOf("color", c);
}
HColor HFnLambertShader::transparency(HStatus* st) const
{
    return colorOf("transparency", st);
}
HStatus HFnLambertShader::setTransparency(const HColor& c)
{
    return setColorOf("transparency", c);
}
HColor HFnLambertShader::ambientColor(HStatus* st) const
{
    return colorOf("ambientColor", st);
}
HStatus HFnLambertShader::setAmbientColor(const HColor& c)
{
    return setColorOf("ambientColor", c);
}
HColor HFnLambertShader::incandescence(HStatus* st) const
{
    return colorOf("incandescence", st);
}
HStatus HFnLambertShader::setIncandescence(const HColor& c)
{
    return setColorOf("incandescence", c);
}
HColor HFnPhongShader::specularColor(HStatus* st) const
{
    return colorOf("specularColor", st);
}
HStatus HFnPhongShader::setSpecularColor(const HColor& c)
{
    return setColorOf("specularColor", c);
}

float HFnPhongShader::cosPower(HStatus* st) const
{
    std::vector<double> v;
    Node* n = liveNode(m_object);
    // Exactly one number is accepted; on failure the result is 0.
    bool ok = n && readNumbers(n, "cosinePower", v) && v.size() == 1;
    setStatus(st, ok ? HStatus::statusSuccess : HStatus::statusFailure);
    return ok ? static_cast<float>(v[0]) : 0.0f;
}

// Unlike the colour setters, this checks no failure hook; only a dead node fails before the write.
HStatus HFnPhongShader::setCosPower(float power)
{
    Node* n = liveNode(m_object);
    if (!n) return HStatus::statusFailure;
    Unrecorded sdk;
    return writeNumbers(n, "cosinePower", {power}) ? HStatus::statusSuccess : HStatus::statusFailure;
}
