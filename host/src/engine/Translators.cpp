// File translators: HFnPlugin::registerFileTranslator and its registry, and
// reading a file through a translator (`file -import`, `file -open`).
#include "engine/Translators.h"

#include "engine/CommandDoor.h"
#include "engine/Engine.h"
#include "engine/Plugins.h"
#include "scene/Hooks.h"

#include <hevra/HFileObject.h>
#include <hevra/HFnPlugin.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace hevra::engine {

namespace {

// One registration. A weak pointer to the plug-in lets alive() tell when the plug-in has gone
// without keeping its record alive. The pixmap, options script and default options are stored as
// given, with a null pointer stored as an empty string.
struct Registration {
    std::string name;
    HTranslatorCreatorFunction creator = nullptr;
    std::weak_ptr<scene::ObjectRecord> plugin;  // the plug-in that registered it
    std::string pluginName;
    std::string pixmap, optionsScript, defaultOptions;
    bool requiresFullScript = false;
};

std::vector<Registration>& registry()
{
    static auto* list = new std::vector<Registration>;  // lives as long as the process
    return *list;
}

// Gone means either the weak pointer has expired or the record still exists but is marked dead.
bool alive(const Registration& r)
{
    auto p = r.plugin.lock();
    return p && !p->isDead();
}

// Unloading a plug-in removes its translators (removeTranslatorsOf below);
// as a safeguard, registrations of plug-ins that are gone are also dropped
// before any use, so a creator inside an unloaded library is never called.
std::vector<Registration>& liveRegistry()
{
    auto& list = registry();
    // Erase-remove keeps the order of the rest, so translatorNames stays in registration order and
    // the first match wins in chooseTranslator.
    list.erase(std::remove_if(list.begin(), list.end(), [](const Registration& r) { return !alive(r); }), list.end());
    return list;
}

// Unloading a plug-in removes the translators it did not deregister itself.
void removeTranslatorsOf(PluginRecord* plugin)
{
    auto& list = registry();
    for (auto it = list.begin(); it != list.end();) {
        // Pointer comparison: a registration whose plug-in has expired locks to null and never
        // matches, and liveRegistry drops it on its next use.
        if (it->plugin.lock().get() != static_cast<scene::ObjectRecord*>(plugin)) {
            ++it;
            continue;
        }
        // Each removal is logged as a deregistration with a default status; erase returns the next
        // iterator, so the loop does not step past it.
        logRegistration(RegistrationEntry{"deregisterFileTranslator", plugin->name, it->name, 0, HStatus()});
        it = list.erase(it);
    }
}

// Set at static initialisation so that unloading any plug-in calls removeTranslatorsOf.
[[maybe_unused]] const bool removerAdded = addPluginRemover(removeTranslatorsOf);

// Returns null for a gone plug-in or a missing creator; otherwise the object the creator returns
// is owned by the unique_ptr and deleted when it goes out of scope.
std::unique_ptr<HPxFileTranslator> make(const Registration& r)
{
    if (!alive(r) || !r.creator) return nullptr;
    return std::unique_ptr<HPxFileTranslator>(static_cast<HPxFileTranslator*>(r.creator()));
}

std::string lower(std::string s)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127; "OBJ" becomes
    // "obj".
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

HStatus readThrough(const std::string& path, const std::string& type, const std::string& options, bool open,
                    std::string* error)
{
    // Every refusal below comes before newScene, so a failed open leaves the current scene as it
    // was.
    if (path.empty()) {
        fail(error, "No file named.");
        return HStatus::statusInvalidParameter;
    }
    std::string chosen;
    HStatus st = chooseTranslator(path, type, chosen, error);
    if (!st) return st;
    std::unique_ptr<HPxFileTranslator> translator = makeTranslator(chosen);
    if (!translator) {
        fail(error, "The \"" + chosen + "\" translator could not be made.");
        return HStatus::statusFailure;
    }
    if (!translator->supportsReading()) {
        fail(error, "The \"" + chosen + "\" translator cannot read files.");
        return HStatus::statusFailure;
    }
    if (open && !translator->supportsOpening()) {
        fail(error,
             "The \"" + chosen + "\" translator cannot open a file as a scene; import \"" + path + "\" instead.");
        return HStatus::statusFailure;
    }
    if (open) newScene();
    HFileObject file;
    file.setRawFullName(HString(path));
    st = translator->readFile(file, HString(options),
                              open ? HPxFileTranslator::openAccessMode : HPxFileTranslator::importAccessMode);
    // The translator is destroyed before the idle queue runs, and the queue runs whether readFile
    // succeeded or not.
    translator.reset();
    runIdleQueue();
    if (!st) {
        fail(error, "The \"" + chosen + "\" translator could not read \"" + path + "\".");
        return st;
    }
    return HStatus::statusSuccess;
}

}  // namespace

std::vector<std::string> translatorNames()
{
    std::vector<std::string> out;
    for (const Registration& r : liveRegistry()) out.push_back(r.name);
    return out;
}

std::vector<std::string> translatorsOf(const PluginRecord* plugin)
{
    std::vector<std::string> out;
    for (const Registration& r : liveRegistry())
        if (r.plugin.lock().get() == static_cast<const scene::ObjectRecord*>(plugin)) out.push_back(r.name);
    return out;
}

std::unique_ptr<HPxFileTranslator> makeTranslator(const std::string& name)
{
    for (const Registration& r : liveRegistry())
        if (r.name == name) return make(r);
    return nullptr;
}

HStatus chooseTranslator(const std::string& path, const std::string& type, std::string& chosen, std::string* error)
{
    auto& list = liveRegistry();
    // A type is matched to the name exactly, letter case included, and an unknown name fails
    // without the file being looked at.
    if (!type.empty()) {
        for (const Registration& r : list)
            if (r.name == type) {
                chosen = r.name;
                return HStatus::statusSuccess;
            }
        fail(error, "No file translator is named \"" + type + "\".");
        return HStatus::statusNotFound;
    }
    HFileObject file;
    file.setRawFullName(HString(path));
    // Both sides are lowered before comparing: for "Model.OBJ", a translator whose fileExtension()
    // is "obj" matches. A translator object is made and destroyed for each registration it asks.
    std::string ext = lower(file.extension().str());
    // With no extension, or no translator matching it, the choice falls through to the file's
    // contents.
    if (!ext.empty()) {
        for (const Registration& r : list) {
            auto t = make(r);
            if (t && t->supportsReading() && lower(t->fileExtension().str()) == ext) {
                chosen = r.name;
                return HStatus::statusSuccess;
            }
        }
    }
    // Neither a type nor the extension decides: the translators look at the first bytes.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        fail(error, "Cannot open \"" + path + "\".");
        return HStatus::statusNotFound;
    }
    // At most 1024 bytes are read, fewer for a short file (0 for an empty one), so the count
    // always fits in a short.
    char buffer[1024];
    size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    std::string maybe;
    for (const Registration& r : list) {
        auto t = make(r);
        if (!t || !t->supportsReading()) continue;
        HPxFileTranslator::FileMatch m = t->recognizeFile(file, buffer, static_cast<short>(n));
        if (m == HPxFileTranslator::fileMatchYes) {
            chosen = r.name;
            return HStatus::statusSuccess;
        }
        // Only the first maybe is remembered, and a later yes still wins: if A says maybe and B
        // says yes, B is chosen. When nothing fits, chosen is left unchanged.
        if (m == HPxFileTranslator::fileMatchMaybe && maybe.empty()) maybe = r.name;
    }
    if (!maybe.empty()) {
        chosen = maybe;
        return HStatus::statusSuccess;
    }
    fail(error, "No file translator recognises \"" + path + "\"; name one with -type.");
    return HStatus::statusFailure;
}

HStatus importFile(const std::string& path, const std::string& type, const std::string& options, std::string* error)
{
    return readThrough(path, type, options, false, error);
}

HStatus openFile(const std::string& path, const std::string& type, const std::string& options, std::string* error)
{
    return readThrough(path, type, options, true, error);
}

}  // namespace hevra::engine

// ---------------------------------------------------------------------------
// HFnPlugin

using namespace hevra::engine;

// The last parameter is unused. A plug-in that has unloaded counts as none. The checks go in
// order: the test hook first (which fails with no message), then the plug-in, then the arguments,
// then whether the name is free. Every call is logged with its final status.
HStatus HFnPlugin::registerFileTranslator(const HString& translatorName, const char* pixmapName,
                                          HTranslatorCreatorFunction creatorFunction, const char* optionsScriptName,
                                          const char* defaultOptionsString, bool requiresFullScript, const char*)
{
    PluginRecord* p = pluginOf(m_object);
    if (p && p->unloaded) p = nullptr;
    RegistrationEntry entry{"registerFileTranslator", p ? p->name : std::string(), translatorName.str(), 0, HStatus()};
    std::string why;
    HStatus st;
    if (hevra::hooks::shouldFail("HFnPlugin::registerFileTranslator")) {
        st = HStatus::statusFailure;
    } else if (!p) {
        st = HStatus::statusFailure;
        why = "registerFileTranslator needs the plug-in object of a loaded plug-in.";
    } else if (translatorName.isEmpty() || !creatorFunction) {
        st = HStatus::statusInvalidParameter;
        why = "A file translator needs a name and a creator.";
    } else {
        // liveRegistry first drops the registrations of gone plug-ins, so a name they held can be
        // registered again.
        auto& list = liveRegistry();
        bool taken = std::any_of(list.begin(), list.end(),
                                 [&](const Registration& r) { return r.name == translatorName.str(); });
        if (taken) {
            st = HStatus::statusFailure;
            why = "Cannot register file translator \"" + translatorName.str() + "\": the name is already registered.";
        } else {
            Registration r;
            r.name = translatorName.str();
            r.creator = creatorFunction;
            r.plugin = p->shared_from_this();
            r.pluginName = p->name;
            r.pixmap = pixmapName ? pixmapName : "";
            r.optionsScript = optionsScriptName ? optionsScriptName : "";
            r.defaultOptions = defaultOptionsString ? defaultOptionsString : "";
            r.requiresFullScript = requiresFullScript;
            // Appended at the end, which gives this translator the lowest priority in
            // chooseTranslator's first-match searches.
            list.push_back(std::move(r));
        }
    }
    entry.status = st;
    logRegistration(entry);
    // An error is posted only when a reason was set, so a failure from the test hook posts
    // nothing.
    if (!st && !why.empty()) postMessage(MessageKind::error, why);
    return st;
}

HStatus HFnPlugin::deregisterFileTranslator(const HString& translatorName)
{
    PluginRecord* p = pluginOf(m_object);
    if (p && p->unloaded) p = nullptr;
    RegistrationEntry entry{"deregisterFileTranslator", p ? p->name : std::string(), translatorName.str(), 0,
                            HStatus()};
    HStatus st = HStatus::statusSuccess;
    if (hevra::hooks::shouldFail("HFnPlugin::deregisterFileTranslator")) {
        st = HStatus::statusFailure;
    } else {
        auto& list = liveRegistry();
        auto it = std::find_if(list.begin(), list.end(), [&](const Registration& r) {
            // Only the plug-in that registered the name can remove it; with no loaded plug-in, p
            // is null, nothing matches and the call fails with a message.
            return p && r.name == translatorName.str() && r.plugin.lock().get() == p;
        });
        if (it == list.end()) {
            st = HStatus::statusInvalidParameter;
            postMessage(MessageKind::error, "Cannot deregister file translator \"" + translatorName.str() +
                                                "\": this plug-in did not register it.");
        } else {
            list.erase(it);
        }
    }
    entry.status = st;
    logRegistration(entry);
    return st;
}
