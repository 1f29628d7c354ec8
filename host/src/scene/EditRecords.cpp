// The bottom of the edit path (scene/EditSteps.h says how its files stack
// up): undo records and the scopes that choose the one written to, replay,
// change notices and the watchers that hear them.
#include "scene/EditSteps.h"

#include <algorithm>
#include <iterator>

namespace hevra::scene {

namespace {

// The record that edit::record appends steps to. While it is null, recorded steps are dropped.
// Only RecordingScope sets it, and it restores the previous value when it ends.
EditRecord* g_current = nullptr;
// While this is set, every posted change is also queued in g_changes for takeChanges. Turning it
// off clears the queue.
bool g_wanted = false;
// A count rather than a flag, so that nested Replaying guards keep replaying() true until the
// outermost guard ends.
int g_replaying = 0;
std::vector<Change> g_changes;

struct Registered {
    Watcher watcher;
    std::string file;
};

std::vector<Registered>& watchers()
{
    // Never deleted, so the list can still be used whatever order static objects in other files
    // are built or torn down in.
    static auto* list = new std::vector<Registered>;  // lives as long as the process
    return *list;
}

void post(Change&& change)
{
    // The reach gathered by SceneWrites since it was last taken is OR'd into this notice, so every
    // post drains it.
    change.reach |= SceneWrites::takeReached();
    // Watchers hear the change first. The change is moved into the queue only afterwards, because
    // the move empties it.
    for (const Registered& r : watchers())
        if (r.watcher.change) r.watcher.change(change);
    if (g_wanted) g_changes.push_back(std::move(change));
}

constexpr const char* kChangeKindNames[] = {
    "nodeAdded", "nodeRemoved", "nodeRenamed", "valueSet", "lockChanged", "connected",
    "disconnected", "membership", "visibility", "selection", "geometry", "parented",
    "weights", "tweaks", "attributeAdded",
};
// Adding a Change::Kind without adding its name here fails to compile.
static_assert(std::size(kChangeKindNames) == Change::kindCount, "a name for every Change::Kind, in its order");

struct Replaying {
    Replaying() { ++g_replaying; }
    ~Replaying() { --g_replaying; }
};

}  // namespace

const char* Change::kindName(Kind kind)
{
    // A kind outside 0..kindCount-1 gives "?" instead of reading past the table.
    return kind >= 0 && kind < kindCount ? kChangeKindNames[kind] : "?";
}

// ---------------------------------------------------------------------------
// Records

EditRecord::~EditRecord()
{
    // Last first, as they were made (a node made and deleted in one command
    // is ended by the step that deleted it).
    while (!m_steps.empty()) m_steps.pop_back();
}

// Keeps the node alive for as long as the record lives, through the node's own weak self pointer.
// A node whose self has expired is not held.
void EditRecord::hold(Node* node)
{
    if (!node) return;
    // The common repeat is caught cheaply by comparing with the last entry. A full scan runs only
    // while fewer than 64 nodes are held, so larger records may hold a node twice rather than scan
    // on every call.
    if (!m_held.empty() && m_held.back().get() == node) return;
    if (m_held.size() < 64 &&
        std::find_if(m_held.begin(), m_held.end(), [node](auto& n) { return n.get() == node; }) != m_held.end())
        return;
    if (auto kept = node->self.lock()) m_held.push_back(std::move(kept));
}

void EditRecord::hold(const std::shared_ptr<Node>& node)
{
    hold(node.get());
}

bool EditRecord::undo(std::string& error)
{
    // Steps replay through the ordinary scene mutators. Clearing the current record keeps those
    // mutations out of any record, and the Replaying guard makes replaying() true.
    RecordingScope none(nullptr);
    Replaying replay;
    // Steps are undone from last to first. On the first failure it stops, and the later steps it
    // already undid stay undone. The failing step sets the error text.
    for (size_t i = m_steps.size(); i-- > 0;)
        if (!m_steps[i]->undo(error)) return false;
    return true;
}

bool EditRecord::redo(std::string& error)
{
    RecordingScope none(nullptr);
    Replaying replay;
    // Steps are redone from first to last, stopping at the first failure.
    for (auto& s : m_steps)
        if (!s->redo(error)) return false;
    return true;
}

bool EditRecord::holdsNodeOf(const void* plugin) const
{
    // Entries with no node or no type are skipped.
    for (auto& n : m_held)
        if (n && n->type && n->type->plugin == plugin) return true;
    return false;
}

size_t EditRecord::bytes() const
{
    // An estimate: it counts vector capacity, not size, plus each step's own estimate. The held
    // nodes themselves are not counted.
    size_t n = sizeof *this + m_held.capacity() * sizeof(std::shared_ptr<Node>) +
               m_steps.capacity() * sizeof(std::unique_ptr<EditStep>);
    for (auto& s : m_steps) n += s->bytes();
    return n;
}

EditRecord* currentRecord()
{
    return g_current;
}

// Scopes nest: each one saves the record that was current and puts it back when destroyed. They
// must therefore end in the reverse order they began, which automatic storage gives.
RecordingScope::RecordingScope(EditRecord* record) : m_previous(g_current)
{
    g_current = record;
}
RecordingScope::~RecordingScope()
{
    g_current = m_previous;
}

bool replaying()
{
    return g_replaying > 0;
}

namespace edit {

void record(std::unique_ptr<EditStep> step)
{
    // With no current record, the step is destroyed here unused.
    if (g_current) g_current->add(std::move(step));
}

}  // namespace edit

// ---------------------------------------------------------------------------
// Notices

void postChange(Change change)
{
    if (editpath::listening()) post(std::move(change));
}

bool watchChanges(const Watcher& watcher, const char* file)
{
    // A null file gives an empty name. A path containing "host/src/" keeps what follows it (9
    // characters), so ".../host/src/scene/Foo.cpp" becomes "scene/Foo.cpp". Otherwise only the
    // part after the last '/' is kept, and a name with no '/' stays whole, since npos + 1 is 0.
    std::string name = file ? file : "";
    const size_t root = name.rfind("host/src/");
    name = root == std::string::npos ? name.substr(name.find_last_of('/') + 1) : name.substr(root + 9);
    watchers().push_back({watcher, std::move(name)});
    return true;
}

std::vector<std::string> watcherList()
{
    std::vector<std::string> out;
    // Each entry reads "file: keeps", and a null keeps shows as empty.
    for (const Registered& r : watchers()) out.push_back(r.file + ": " + (r.watcher.keeps ? r.watcher.keeps : ""));
    return out;
}

void inputTaken(MeshShapeNode& shape, const std::shared_ptr<geometry::Mesh>& before,
                const std::shared_ptr<const geometry::MeshLineage>& beforeLineage)
{
    // Input notices go to watchers only. They are never queued for takeChanges.
    for (const Registered& r : watchers())
        if (r.watcher.input) r.watcher.input(shape, before, beforeLineage);
}

void setChangesWanted(bool wanted)
{
    g_wanted = wanted;
    if (!wanted) g_changes.clear();
}

bool changesWanted()
{
    return g_wanted;
}

std::vector<Change> takeChanges()
{
    std::vector<Change> out;
    // The swap leaves the queue empty but does not change g_wanted.
    out.swap(g_changes);
    return out;
}

namespace editpath {

std::shared_ptr<Node> held(Node* node)
{
    // Gives null when the node's owning pointer has expired, so a notice may carry no node.
    return node ? node->self.lock() : nullptr;
}

bool listening()
{
    // Notices are built only when someone will receive them: either the queue is wanted or at
    // least one watcher exists.
    return g_wanted || !watchers().empty();
}

void notifyNode(Change::Kind kind, Node* node, const std::string& name)
{
    if (!listening()) return;
    post(Change{kind, held(node), nullptr, PlugRef{}, PlugRef{}, name, nullptr});
}

void notifyPlug(Change::Kind kind, const PlugRef& plug, const PlugRef& source)
{
    if (!listening()) return;
    post(Change{kind, held(plug.node), held(source.node), plug, source, std::string(), nullptr});
}

void notifyGroup(Change::Kind kind, Node* node, Node* other)
{
    if (!listening()) return;
    post(Change{kind, held(node), held(other), PlugRef{}, PlugRef{}, std::string(), nullptr});
}

void notifyGeometry(Node* shape, std::shared_ptr<const geometry::MeshIndexMap> map)
{
    if (!listening()) return;
    post(Change{Change::geometry, held(shape), nullptr, PlugRef{}, PlugRef{}, std::string(), std::move(map)});
}

bool lastNoticeKeepsIdsOf(const Node* shape)
{
    // True only while queueing, when the newest queued notice is a geometry notice for this very
    // shape that carries no index map. Watchers' own copies are not looked at.
    return g_wanted && !g_changes.empty() && g_changes.back().kind == Change::geometry &&
           g_changes.back().node.get() == shape && !g_changes.back().map;
}

}  // namespace editpath

}  // namespace hevra::scene
