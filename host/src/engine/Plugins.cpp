/*
 * Loads plug-in shared libraries, keeps one PluginRecord per loaded plug-in in m_plugins, and
 * registers node types and commands on their behalf through HFnPlugin. A load goes from resolve
 * (name or path to file) to duplicate checks, then checkSharedObject, which vets the ELF headers
 * before the file reaches dlopen, then the three required symbols and the API version, and finally
 * initializePlugin, with the record already listed and marked initializing. An unload refuses
 * while nodes of the plug-in's types exist or one of its commands runs. It then drops queued
 * entries, runs the leaver hooks, calls uninitializePlugin, clears whatever registrations are
 * left, runs the remover hooks and only then calls dlclose. A failed initializePlugin is rolled
 * back along much the same path.
 */
#include "engine/Plugins.h"

#include "engine/Commands.h"
#include "engine/UndoQueue.h"
#include "engine/Events.h"
#include "scene/Hooks.h"
#include "engine/CommandDoor.h"
#include "scene/NodeType.h"

#include <hevra/HFnPlugin.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace hevra::engine {

namespace {

// Only a regular file that stat can reach counts, so a directory or a missing path makes resolve
// try ".so" or the next directory.
bool isFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// realpath allocates its result with malloc, hence the free; when it fails, the path is returned
// unchanged, so the comparison in load still works on the plain text.
std::string canonical(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out(real);
    std::free(real);
    return out;
}

// The error pointer is optional; callers that pass nullptr drop the message.
void fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

using EntryPoint = HStatus (*)(HObject);

// Hooks run once the plug-in's own code has been asked to go (after uninitializePlugin, or after a
// failed initializePlugin). The list is allocated on the heap and never freed, so it outlives
// static destruction.
std::vector<PluginRemover>& removers()
{
    static auto* list = new std::vector<PluginRemover>;  // lives as long as the process
    return *list;
}

// Hooks run at unload before uninitializePlugin is called; a failed initializePlugin does not run
// them.
std::vector<PluginRemover>& leavers()
{
    static auto* list = new std::vector<PluginRemover>;  // lives as long as the process
    return *list;
}

void runRemovers(PluginRecord* plugin)
{
    for (PluginRemover r : removers()) r(plugin);
}

// A null hook or one already listed is ignored, and the result is true either way, so a caller
// cannot tell a repeated add from a new one.
bool addTo(std::vector<PluginRemover>& list, PluginRemover hook)
{
    if (hook && std::find(list.begin(), list.end(), hook) == list.end()) list.push_back(hook);
    return true;
}

}  // namespace

// Returns an empty string when the file passes; otherwise it returns a phrase meant to follow the
// path in a sentence, as in "\"x.so\" is not a regular file". The class, byte order and machine
// are fixed at compile time and compared with the header, and then every program header and
// section header is checked to lie inside the file.
std::string checkSharedObject(const std::string& path)
{
#if defined(__LP64__)
    using Ehdr = Elf64_Ehdr;
    using Phdr = Elf64_Phdr;
    using Shdr = Elf64_Shdr;
    const unsigned char elfClass = ELFCLASS64;
#else
    using Ehdr = Elf32_Ehdr;
    using Phdr = Elf32_Phdr;
    using Shdr = Elf32_Shdr;
    const unsigned char elfClass = ELFCLASS32;
#endif
#if defined(__x86_64__)
    const int machine = EM_X86_64;
#elif defined(__aarch64__)
    const int machine = EM_AARCH64;
#elif defined(__i386__)
    const int machine = EM_386;
#elif defined(__arm__)
    const int machine = EM_ARM;
#elif defined(__riscv)
    const int machine = EM_RISCV;
#elif defined(__powerpc64__)
    const int machine = EM_PPC64;
#else
    // With no known machine, the e_machine comparison below is skipped.
    const int machine = -1;  // not checked
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const unsigned char byteOrder = ELFDATA2LSB;
#else
    const unsigned char byteOrder = ELFDATA2MSB;
#endif
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string("cannot be opened (") + std::strerror(errno) + ")";
    // Closes the descriptor on every return path below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "is not a regular file";
    const unsigned long long size = static_cast<unsigned long long>(st.st_size);
    // A short read counts as a failure, just like an error from pread.
    auto readAt = [fd](void* out, size_t bytes, unsigned long long offset) {
        return ::pread(fd, out, bytes, static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes);
    };
    // [offset, offset + bytes) within the file, without overflow.
    auto within = [size](unsigned long long offset, unsigned long long bytes) {
        // Comparing against size - offset instead of adding offset + bytes cannot wrap. With size
        // 100, offset 90 and bytes 20, 20 <= 10 fails, so the range lies outside the file.
        return offset <= size && bytes <= size - offset;
    };
    Ehdr eh;
    // The size test comes first, so a file shorter than the header fails without a read.
    if (size < sizeof eh || !readAt(&eh, sizeof eh, 0)) return "is too short to be a shared object";
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) return "is not a shared object (no ELF header)";
    // Any class byte other than ELFCLASS32, an invalid one included, is reported as 64-bit.
    if (eh.e_ident[EI_CLASS] != elfClass)
        return std::string("is built for ") + (eh.e_ident[EI_CLASS] == ELFCLASS32 ? "32" : "64") +
               "-bit machines, not this one";
    if (eh.e_ident[EI_DATA] != byteOrder) return "has the byte order of another machine";
    if (eh.e_ident[EI_VERSION] != EV_CURRENT || eh.e_version != EV_CURRENT) return "has an unknown ELF version";
    if (eh.e_type != ET_DYN) return "is not a shared object (ELF type " + std::to_string(eh.e_type) + ")";
    if (machine >= 0 && eh.e_machine != machine)
        return "is built for another machine (ELF machine " + std::to_string(eh.e_machine) + ")";
    // A header size that differs from this build's Ehdr means the fields read above cannot be
    // trusted.
    if (eh.e_ehsize != sizeof(Ehdr)) return "has a damaged ELF header";
    // A shared object needs program headers. The count is widened before the multiplication, so
    // the product does not overflow.
    if (eh.e_phnum == 0 || eh.e_phentsize != sizeof(Phdr) ||
        !within(eh.e_phoff, static_cast<unsigned long long>(eh.e_phnum) * sizeof(Phdr)))
        return "is damaged or cut short: its program headers lie outside the file";
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
        Phdr ph;
        if (!readAt(&ph, sizeof ph, eh.e_phoff + static_cast<unsigned long long>(i) * sizeof ph))
            return "cannot be read";
        // PT_NULL entries are unused, so their offsets are not checked.
        if (ph.p_type != PT_NULL && !within(ph.p_offset, ph.p_filesz))
            return "is damaged or cut short: segment " + std::to_string(i) + " lies outside the file";
    }
    // Section headers are optional, so they are checked only when the header names an offset or a
    // count for them.
    if (eh.e_shoff != 0 || eh.e_shnum != 0) {
        if (eh.e_shentsize != sizeof(Shdr) ||
            !within(eh.e_shoff, static_cast<unsigned long long>(eh.e_shnum) * sizeof(Shdr)))
            return "is damaged or cut short: its section headers lie outside the file";
        for (unsigned i = 0; i < eh.e_shnum; ++i) {
            Shdr sh;
            if (!readAt(&sh, sizeof sh, eh.e_shoff + static_cast<unsigned long long>(i) * sizeof sh))
                return "cannot be read";
            // SHT_NOBITS sections take no bytes in the file, and SHT_NULL entries are unused, so
            // only the other types must fit.
            if (sh.sh_type != SHT_NOBITS && sh.sh_type != SHT_NULL && !within(sh.sh_offset, sh.sh_size))
                return "is damaged or cut short: section " + std::to_string(i) + " lies outside the file";
        }
    }
    return std::string();
}

bool addPluginRemover(PluginRemover remover)
{
    return addTo(removers(), remover);
}

bool addPluginLeaver(PluginRemover leaver)
{
    return addTo(leavers(), leaver);
}

// Accepts only six or eight decimal digits and returns -1 for anything else. Six digits are scaled
// by 100 so that both forms compare on one scale: "123456" gives 12345600, while "12345678" stays
// 12345678. Eight digits cannot overflow stoll.
long long parseApiVersion(const std::string& text)
{
    if (text.size() != 6 && text.size() != 8) return -1;
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    long long v = std::stoll(text);
    return text.size() == 6 ? v * 100 : v;
}

// The search path starts from the compile-time default directory.
PluginLoader::PluginLoader() : m_path{HEVRA_DEFAULT_PLUGIN_DIR} {}

// The single loader is allocated once and never destroyed.
PluginLoader& plugins()
{
    static PluginLoader* loader = new PluginLoader;  // lives as long as the process
    return *loader;
}

// Linear search by plug-in name; nullptr when none matches.
PluginRecord* PluginLoader::find(const std::string& name) const
{
    for (auto& p : m_plugins)
        if (p->name == name) return p.get();
    return nullptr;
}

std::vector<std::string> PluginLoader::loaded() const
{
    std::vector<std::string> out;
    for (auto& p : m_plugins) out.push_back(p->name);
    return out;
}

// A name containing a slash is a path. It is tried as given, then with ".so" appended, and the
// name is the file part without ".so", so "lib/foo" with "lib/foo.so" on disk gives path
// "lib/foo.so" and name "foo". Otherwise each directory of m_path is tried in order, an empty one
// meaning ".", and the first hit wins.
HStatus PluginLoader::resolve(const std::string& nameOrPath, std::string& path, std::string& name,
                              std::string* error) const
{
    if (nameOrPath.empty()) {
        fail(error, "No plug-in named.");
        return HStatus::statusInvalidParameter;
    }
    // The size > 3 test keeps a bare ".so" from being stripped to an empty name.
    auto stripSo = [](std::string s) {
        if (s.size() > 3 && s.compare(s.size() - 3, 3, ".so") == 0) s.resize(s.size() - 3);
        return s;
    };
    if (nameOrPath.find('/') != std::string::npos) {
        path = nameOrPath;
        if (!isFile(path) && isFile(path + ".so")) path += ".so";
        if (!isFile(path)) {
            fail(error, "Cannot find plug-in file \"" + nameOrPath + "\".");
            return HStatus::statusNotFound;
        }
        name = stripSo(path.substr(path.rfind('/') + 1));
        return HStatus::statusSuccess;
    }
    name = stripSo(nameOrPath);
    std::string dirs;
    for (const std::string& dir : m_path) {
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name + ".so";
        if (isFile(candidate)) {
            path = candidate;
            return HStatus::statusSuccess;
        }
        // Collects the directories searched, joined by ':', for the error message.
        dirs += (dirs.empty() ? "" : ":") + dir;
    }
    fail(error, "Cannot find plug-in \"" + name + "\" on the plug-in path (" + dirs + ").");
    return HStatus::statusNotFound;
}

// loadedName is set as soon as the name is resolved, so a caller has it even when a later step
// fails. Comparing canonical paths also catches the same file reached through another path or a
// symlink.
HStatus PluginLoader::load(const std::string& nameOrPath, std::string* loadedName, std::string* error)
{
    std::string path, name;
    HStatus st = resolve(nameOrPath, path, name, error);
    if (!st) return st;
    if (loadedName) *loadedName = name;
    if (find(name)) {
        fail(error, "Plug-in \"" + name + "\" is already loaded.");
        return HStatus::statusFailure;
    }
    std::string real = canonical(path);
    for (auto& p : m_plugins)
        if (canonical(p->path) == real) {
            fail(error, "The file \"" + path + "\" is already loaded as plug-in \"" + p->name + "\".");
            return HStatus::statusFailure;
        }

    // A damaged or foreign file can end the process inside the system
    // loader, so it never gets there.
    const std::string damage = checkSharedObject(path);
    if (!damage.empty()) {
        fail(error, "Cannot load plug-in \"" + name + "\": \"" + path + "\" " + damage + ".");
        return HStatus::statusFailure;
    }

    // Clears any pending dlerror, so the text read after a failed dlopen belongs to this call.
    // RTLD_NOW makes unresolved symbols fail here rather than at first use, and RTLD_LOCAL keeps
    // the plug-in's symbols out of later lookups by other libraries.
    dlerror();
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        fail(error, "Cannot load plug-in \"" + name + "\": " + (why ? why : "unknown error") + ".");
        return HStatus::statusFailure;
    }
    auto init = reinterpret_cast<EntryPoint>(::dlsym(handle, "initializePlugin"));
    auto uninit = reinterpret_cast<EntryPoint>(::dlsym(handle, "uninitializePlugin"));
    auto version = static_cast<const char*>(::dlsym(handle, "HApiVersion"));
    std::string missing;
    if (!init) missing += " initializePlugin";
    if (!uninit) missing += " uninitializePlugin";
    if (!version) missing += " HApiVersion";
    if (!missing.empty()) {
        ::dlclose(handle);
        fail(error, "\"" + path + "\" is not a plug-in: it does not export" + missing + ".");
        return HStatus::statusFailure;
    }
    // strnlen caps the read at 32 bytes, so text that is not terminated is not read beyond that.
    std::string versionText(version, strnlen(version, 32));
    long long v = parseApiVersion(versionText);
    // A plug-in built for a newer API than the host's is refused, and older ones are accepted.
    if (v < 0 || v > kHostApiVersion) {
        ::dlclose(handle);
        fail(error, "Plug-in \"" + name + "\" was built for host API version \"" + versionText + "\"; this host is " +
                        std::to_string(kHostApiVersion) + ".");
        return HStatus::statusFailure;
    }

    // The record is listed before initializePlugin, so find and pluginOf see the plug-in while it
    // registers. The initializing flag lets HFnPlugin's constructor record vendor and version, and
    // keeps unload from running meanwhile.
    auto record = std::make_shared<PluginRecord>();
    record->name = name;
    record->path = path;
    record->apiVersion = versionText;
    record->handle = handle;
    m_plugins.push_back(record);
    record->initializing = true;
    HStatus result = init(HObject(record));
    record->initializing = false;
    if (!result) {
        // Take back whatever it registered before failing.
        dropEntriesOf(record.get());
        // Iterates over a copy, so changes to record->commands during deregistration do not
        // disturb the loop.
        for (std::string command : std::vector<std::string>(record->commands))
            deregisterCommandOf(record.get(), command, nullptr);
        removeCallbacksOf(record.get());
        runRemovers(record.get());
        // A type is removed from the registry only when no node of it exists.
        for (scene::NodeType* t : record->nodeTypes) {
            if (t->liveNodes == 0) scene::registry().remove(t);
        }
        record->nodeTypes.clear();
        record->unloaded = true;
        m_plugins.erase(std::find(m_plugins.begin(), m_plugins.end(), record));
        ::dlclose(handle);
        fail(error, "The initializePlugin of plug-in \"" + name + "\" failed (" + result.errorString().str() +
                        "); the plug-in is not loaded.");
        return HStatus::statusFailure;
    }
    logRegistration(RegistrationEntry{"loadPlugin", name, path, 0, HStatus()});
    return HStatus::statusSuccess;
}

// Refuses while nodes of the plug-in's types exist and reports their count and type names; one
// node of "a" and two of "b" gives "3 nodes of its types (a, b) exist". When uninitializePlugin
// fails, the plug-in stays loaded, but its queued entries have already been dropped and the
// leavers have already run.
HStatus PluginLoader::unload(const std::string& name, std::string* error)
{
    auto it = std::find_if(m_plugins.begin(), m_plugins.end(), [&](auto& p) { return p->name == name; });
    if (it == m_plugins.end()) {
        fail(error, "Plug-in \"" + name + "\" is not loaded.");
        return HStatus::statusInvalidParameter;
    }
    std::shared_ptr<PluginRecord> record = *it;
    std::string inUse;
    int count = 0;
    for (scene::NodeType* t : record->nodeTypes) {
        if (!t->liveNodes) continue;
        count += t->liveNodes;
        inUse += (inUse.empty() ? "" : ", ") + t->name;
    }
    if (count) {
        fail(error, "Cannot unload plug-in \"" + name + "\": " + std::to_string(count) + " node" +
                        (count == 1 ? "" : "s") + " of its types (" + inUse + ") exist" + (count == 1 ? "s" : "") +
                        ". Delete them first.");
        return HStatus::statusFailure;
    }
    if (pluginBusy(record.get()) || record->initializing) {
        fail(error, "Cannot unload plug-in \"" + name + "\" while one of its commands runs.");
        return HStatus::statusFailure;
    }
    // Queued commands of the plug-in, and entries that hold nodes of its
    // types, go before its code does.
    dropEntriesOf(record.get());
    // Its tool stops being current (and whatever else waits for its going is
    // told) before its code is asked to go.
    for (PluginRemover leave : leavers()) leave(record.get());
    // load already required this symbol, so it is found again from the handle.
    auto uninit = reinterpret_cast<EntryPoint>(::dlsym(record->handle, "uninitializePlugin"));
    HStatus result = uninit ? uninit(HObject(record)) : HStatus(HStatus::statusFailure);
    if (!result) {
        fail(error, "The uninitializePlugin of plug-in \"" + name + "\" failed (" + result.errorString().str() +
                        "); the plug-in stays loaded.");
        return HStatus::statusFailure;
    }
    // Whatever the plug-in did not deregister itself goes now.
    dropEntriesOf(record.get());
    for (std::string command : std::vector<std::string>(record->commands)) {
        logRegistration(RegistrationEntry{"deregisterCommand", name, command, 0, HStatus()});
        deregisterCommandOf(record.get(), command, nullptr);
    }
    removeCallbacksOf(record.get());
    runRemovers(record.get());
    // The live-node check at the start makes removing every remaining type unconditional here.
    for (scene::NodeType* t : record->nodeTypes) {
        logRegistration(RegistrationEntry{"deregisterNode", name, t->name, t->id, HStatus()});
        scene::registry().remove(t);
    }
    record->nodeTypes.clear();
    record->unloaded = true;
    // The local shared_ptr keeps the record alive after it leaves m_plugins. Its path is still
    // needed for the log, and any HObject still holding it sees unloaded set.
    m_plugins.erase(std::find(m_plugins.begin(), m_plugins.end(), record));
    logRegistration(RegistrationEntry{"unloadPlugin", name, record->path, 0, HStatus()});
    ::dlclose(record->handle);
    record->handle = nullptr;
    return HStatus::statusSuccess;
}

// Unloads in reverse load order, last loaded first, and stops at the first failure, leaving that
// plug-in and those before it loaded.
HStatus PluginLoader::unloadAll(std::string* error)
{
    while (!m_plugins.empty()) {
        HStatus st = unload(m_plugins.back()->name, error);
        if (!st) return st;
    }
    return HStatus::statusSuccess;
}

// Checks that a name, creator and initializer are given and that the kind lies in range, then that
// the name and the id are both unused. While the initializer runs, NodeTypeRegistry::current()
// points at the new type, so code it calls can reach that type. On failure the unique_ptr frees
// the type. A null p registers a type of the host's own, which deregisterBuiltinType recognizes by
// its null plugin.
HStatus registerNodeType(PluginRecord* p, const std::string& typeName, unsigned int typeId, HCreatorFunction creator,
                         HInitializeFunction initializer, int kind, const std::string& classification,
                         std::string* error)
{
    auto& registry = scene::registry();
    std::string prefix = "Cannot register node type \"" + typeName + "\": ";
    if (typeName.empty() || !creator || !initializer || kind < HPxNode::nodeKindDependency ||
        kind >= HPxNode::nodeKindLast) {
        fail(error, prefix + "it needs a name, a creator and an initializer.");
        return HStatus::statusInvalidParameter;
    }
    if (registry.find(typeName)) {
        fail(error, prefix + "the name is already registered.");
        return HStatus::statusFailure;
    }
    if (scene::NodeType* other = registry.find(typeId)) {
        fail(error, prefix + "type id " + std::to_string(typeId) + " is already used by \"" + other->name + "\".");
        return HStatus::statusFailure;
    }
    // A non-null current() means this call comes from inside another type's initializer.
    if (scene::NodeTypeRegistry::current()) {
        fail(error, prefix + "a type cannot be registered inside another type's initializer.");
        return HStatus::statusFailure;
    }
    auto nodeType = std::make_unique<scene::NodeType>(typeName, typeId);
    nodeType->creator = creator;
    nodeType->initializer = initializer;
    nodeType->kind = kind;
    nodeType->classification = classification;
    nodeType->plugin = p;
    scene::NodeType* raw = nodeType.get();
    scene::NodeTypeRegistry::current() = raw;
    HStatus initialized = initializer();
    scene::NodeTypeRegistry::current() = nullptr;
    if (!initialized) {
        fail(error, prefix + "its initializer failed.");
        return initialized;
    }
    raw->finalize();
    std::string why;
    HStatus added = registry.add(std::move(nodeType), &why);
    if (!added) {
        fail(error, prefix + why + ".");
        return added;
    }
    // Recorded on the plug-in only once the registry has taken the type, so unload removes exactly
    // the types that were added.
    if (p) p->nodeTypes.push_back(raw);
    return HStatus::statusSuccess;
}

HStatus deregisterCommandOf(PluginRecord* plugin, const std::string& name, std::string* error)
{
    // Dropped only when the deregistration below goes through: a refused one
    // leaves the command and its entries as they were.
    const CommandRegistration* reg = findCommand(name);
    if (plugin && reg && reg->plugin == plugin && !reg->running) dropEntriesOfCommand(reg);
    return deregisterPluginCommand(plugin, name, error);
}

// Only types with no owning plug-in qualify, and only while none of their nodes exist.
HStatus deregisterBuiltinType(const std::string& typeName, std::string* error)
{
    scene::NodeType* t = scene::registry().find(typeName);
    if (!t || t->plugin) {
        fail(error, "No node type \"" + typeName + "\" of the host's own.");
        return HStatus::statusInvalidParameter;
    }
    if (t->liveNodes) {
        fail(error, "Cannot deregister node type \"" + typeName + "\": " + std::to_string(t->liveNodes) +
                        " of its nodes exist.");
        return HStatus::statusFailure;
    }
    scene::registry().remove(t);
    return HStatus::statusSuccess;
}

}  // namespace hevra::engine

// ---------------------------------------------------------------------------
// HFnPlugin

using namespace hevra::engine;
using hevra::hooks::shouldFail;

const char* HFnPlugin::kDefaultDataLocation = "";

// Fails when the shouldFail hook fires, when the object is not a plug-in, or when the plug-in is
// unloaded. Vendor and version are stored only during initializePlugin, and "Unknown" leaves them
// as they were. A requiredApiVersion other than "Any" follows the same rule as load. m_object is
// still set when only that version check fails.
HFnPlugin::HFnPlugin(const HObject& plugin, const HString& vendor, const HString& version,
                     const HString& requiredApiVersion, HStatus* st)
{
    HStatus status;
    PluginRecord* p = pluginOf(plugin);
    if (shouldFail("HFnPlugin::HFnPlugin") || !p || p->unloaded) {
        status = HStatus::statusFailure;
    } else {
        m_object = plugin;
        if (p->initializing && vendor != "Unknown") p->vendor = vendor.str();
        if (p->initializing && version != "Unknown") p->version = version.str();
        if (requiredApiVersion != "Any") {
            long long v = parseApiVersion(requiredApiVersion.str());
            if (v < 0 || v > PluginLoader::kHostApiVersion) status = HStatus::statusFailure;
        }
    }
    if (st) *st = status;
}

namespace {
// Returns nullptr for objects that are not plug-ins and for unloaded plug-ins, and sets st to
// match when it is given.
PluginRecord* livePlugin(const HObject& o, HStatus* st)
{
    PluginRecord* p = pluginOf(o);
    if (!p || p->unloaded) p = nullptr;
    if (st) *st = p ? HStatus::statusSuccess : HStatus::statusFailure;
    return p;
}
}  // namespace

HString HFnPlugin::name(HStatus* st) const
{
    PluginRecord* p = livePlugin(m_object, st);
    return p ? HString(p->name) : HString();
}
HString HFnPlugin::vendor(HStatus* st) const
{
    PluginRecord* p = livePlugin(m_object, st);
    return p ? HString(p->vendor) : HString();
}
HString HFnPlugin::version(HStatus* st) const
{
    PluginRecord* p = livePlugin(m_object, st);
    return p ? HString(p->version) : HString();
}
HString HFnPlugin::apiVersion(HStatus* st) const
{
    PluginRecord* p = livePlugin(m_object, st);
    return p ? HString(p->apiVersion) : HString();
}
// Returns the directory part of the stored path, so "/opt/p/foo.so" gives "/opt/p"; a path without
// a slash gives ".".
HString HFnPlugin::loadPath(HStatus* st) const
{
    PluginRecord* p = livePlugin(m_object, st);
    if (!p) return HString();
    size_t slash = p->path.rfind('/');
    return HString(slash == std::string::npos ? std::string(".") : p->path.substr(0, slash));
}

// Each attempt is logged whether it succeeds or fails, with an empty plug-in name when the object
// is not live. A message is posted only when there is reason text, so a failure forced by
// shouldFail posts none.
HStatus HFnPlugin::registerNode(const HString& typeName, const HTypeId& typeId, HCreatorFunction creatorFunction,
                                HInitializeFunction initFunction, HPxNode::Type type, const HString* classification)
{
    PluginRecord* p = livePlugin(m_object, nullptr);
    RegistrationEntry entry{"registerNode", p ? p->name : std::string(), typeName.str(), typeId.id(), HStatus()};
    std::string why;
    HStatus st;
    if (shouldFail("HFnPlugin::registerNode"))
        st = HStatus::statusFailure;
    else if (!p)
        st = HStatus::statusFailure, why = "registerNode needs the plug-in object of a loaded plug-in.";
    else
        st = registerNodeType(p, typeName.str(), typeId.id(), creatorFunction, initFunction, type,
                              classification ? classification->str() : std::string(), &why);
    entry.status = st;
    logRegistration(entry);
    if (!st && !why.empty()) postMessage(MessageKind::error, why);
    return st;
}

HStatus HFnPlugin::deregisterNode(const HTypeId& typeId)
{
    PluginRecord* p = livePlugin(m_object, nullptr);
    // The type is looked up before the checks, so the log names it even when the call is refused.
    hevra::scene::NodeType* t = hevra::scene::registry().find(typeId.id());
    RegistrationEntry entry{"deregisterNode", p ? p->name : std::string(), t ? t->name : std::string(), typeId.id(),
                            HStatus()};
    auto finish = [&](HStatus st, const std::string& why) {
        entry.status = st;
        logRegistration(entry);
        if (!st && !why.empty()) postMessage(MessageKind::error, why);
        return st;
    };
    if (shouldFail("HFnPlugin::deregisterNode")) return finish(HStatus::statusFailure, "");
    if (!p) return finish(HStatus::statusFailure, "deregisterNode needs the plug-in object of a loaded plug-in.");
    // A plug-in may deregister only types it registered itself. Erasing the type from its list
    // keeps unload from removing it a second time.
    auto mine = std::find(p->nodeTypes.begin(), p->nodeTypes.end(), t);
    if (!t || mine == p->nodeTypes.end())
        return finish(HStatus::statusInvalidParameter, "Cannot deregister type id " + std::to_string(typeId.id()) +
                                                           ": plug-in \"" + p->name + "\" did not register it.");
    if (t->liveNodes)
        return finish(HStatus::statusFailure, "Cannot deregister node type \"" + t->name +
                                                  "\": " + std::to_string(t->liveNodes) + " of its nodes exist.");
    p->nodeTypes.erase(mine);
    hevra::scene::registry().remove(t);
    return finish(HStatus::statusSuccess, "");
}

// Follows the same pattern as registerNode: log every attempt, and post the reason text only on
// failure.
HStatus HFnPlugin::registerCommand(const HString& commandName, HCreatorFunction creatorFunction,
                                   HCreateSyntaxFunction createSyntaxFunction)
{
    PluginRecord* p = livePlugin(m_object, nullptr);
    RegistrationEntry entry{"registerCommand", p ? p->name : std::string(), commandName.str(), 0, HStatus()};
    std::string why;
    HStatus st;
    if (shouldFail("HFnPlugin::registerCommand"))
        st = HStatus::statusFailure;
    else if (!p)
        st = HStatus::statusFailure, why = "registerCommand needs the plug-in object of a loaded plug-in.";
    else
        st = registerPluginCommand(p, commandName.str(), creatorFunction, createSyntaxFunction, &why);
    entry.status = st;
    logRegistration(entry);
    if (!st && !why.empty()) postMessage(MessageKind::error, why);
    return st;
}

// Goes through deregisterCommandOf, so the command's queued entries are dropped only when the
// deregistration can go through.
HStatus HFnPlugin::deregisterCommand(const HString& commandName)
{
    PluginRecord* p = livePlugin(m_object, nullptr);
    RegistrationEntry entry{"deregisterCommand", p ? p->name : std::string(), commandName.str(), 0, HStatus()};
    std::string why;
    HStatus st;
    if (shouldFail("HFnPlugin::deregisterCommand"))
        st = HStatus::statusFailure;
    else if (!p)
        st = HStatus::statusFailure, why = "deregisterCommand needs the plug-in object of a loaded plug-in.";
    else
        st = deregisterCommandOf(p, commandName.str(), &why);
    entry.status = st;
    logRegistration(entry);
    if (!st && !why.empty()) postMessage(MessageKind::error, why);
    return st;
}
