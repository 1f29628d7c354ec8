// Runs the KVX chunk reader, then the scene parser and the renderer base, on
// arbitrary bytes, and reads every array a record or payload hands on within
// the counts it gives, as the host scene builder does.
#include "KvxMemFile.h"
#include "RiCapture.h"
#include "TparseKovex.h"
#include "TribRenderLog.h"

#include <cstdint>
#include <memory>

namespace {

// Every loop below stores into this volatile, so the compiler must keep each read it makes;
// nothing ever reads the value back.
volatile float gSink;

// Sums the n floats from values so that each of them is read; an n of 0 or less reads nothing.
void touch(const float* values, int64_t n)
{
    float s = 0;
    for (int64_t i = 0; i < n; ++i) s += values[i];
    gSink = s;
}

// Callback handed to kvxReadFile: it casts the record by its event kind, reads each array only
// within the counts the same record gives, and returns 0 for every event.
int touchRecord(int event, void* record, void*)
{
    if (event == kvxEventMesh || event == kvxEventLight || event == kvxEventCamera) {
        const kvxObject* o = static_cast<const kvxObject*>(record);
        // Vertices are read as vertexCount triples and uvs as uvCount pairs; the count is widened
        // to 64 bits before it is multiplied, so a large count cannot overflow int.
        if (o->vertices) touch(o->vertices, 3 * int64_t(o->vertexCount));
        if (o->uvs) touch(o->uvs, 2 * int64_t(o->uvCount));
        // Each face holds three indices and has one faceSizes entry, hence i / 3: with two faces,
        // i runs 0 to 5 and faceSizes is read at 0, 0, 0, 1, 1, 1.
        for (int i = 0; o->faceIndices && i < 3 * o->faceArrayCount; ++i)
            gSink = static_cast<float>(o->faceIndices[i] + o->faceSizes[i / 3]);
        const kvxFaceGroup* g = &o->group;
        // The first group lives inside the object and later ones are chained through next; the
        // walk stops at groupCount or at a null link, whichever comes first.
        for (int i = 0; i < o->groupCount && g; ++i, g = g->next)
            for (int f = 0; g->faces && f < g->count; ++f) gSink = g->faces[f];
        if (o->camera) gSink = o->camera->bank + o->camera->position[0];
    } else if (event == kvxEventMaterial) {
        const kvxMaterial* m = static_cast<const kvxMaterial*>(record);
        gSink = m->diffuse[0] + (m->name ? m->name[0] : 0) + (m->texture ? m->texture[0] : 0);
    } else if (event == kvxEventFilter) {
        // A filter record is read as text, and only its first character.
        gSink = static_cast<const char*>(record)[0];
    }
    return 0;
}

// Reads mesh payloads the way the builder will: only faces whose indices lie
// inside the vertex list, uvs only when there are enough of them.
struct CheckingRenderer : kvxtest::TribRenderLog {
    CheckingRenderer() { keepLines = false; }
    void onPointsPolygons(RtInt, const RtInt[], const RtInt[], const RiParams&) override
    {
        const RtMaterialPointsPolygons* m = static_cast<const RtMaterialPointsPolygons*>(currentNode()->payload);
        // at runs through vertexIndices across all polygons, because polygon f uses
        // vertexCounts[f] consecutive entries: with counts 3 and 4, the second polygon reads
        // entries 3 to 6.
        int64_t at = 0;
        for (int f = 0; m->vertexCounts && m->vertexIndices && f < m->polygonCount; ++f) {
            for (int k = 0; k < m->vertexCounts[f]; ++k, ++at) {
                int32_t v = m->vertexIndices[at];
                // An index outside the position list or the uv list is skipped, not read;
                // positions are read as triples and textures as pairs.
                if (v >= 0 && v < m->vertexListCount && m->positions) touch(m->positions + 3 * int64_t(v), 3);
                if (v >= 0 && v < m->uvListCount && m->textures) touch(m->textures + 2 * int64_t(v), 2);
            }
        }
        // Unlike the record walk, this follows every group in the chain; no count bounds it.
        for (const RtFaceGroup* g = &m->group; g; g = g->next) {
            if (g->material)
                gSink = g->material->color[0] + (g->material->materialName ? g->material->materialName[0] : 0);
            for (int i = 0; g->faces && i < g->faceCount; ++i) gSink = g->faces[i];
        }
    }
};

// Visits every node under root with an explicit stack instead of recursion, so a deep or long tree
// cannot exhaust the call stack; only camera nodes have their data read.
void walkTree(const RtNodeData* root)
{
    std::vector<const RtNodeData*> pending;
    if (root) pending.push_back(root);
    while (!pending.empty()) {
        const RtNodeData* n = pending.back();
        pending.pop_back();
        if (n->kind == RtNodeData::kCamera && n->data) gSink = static_cast<const RtCameraData*>(n->data)->from[0];
        if (n->firstChild) pending.push_back(n->firstChild);
        if (n->nextSibling) pending.push_back(n->nextSibling);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvxtest::KvxMemFile file(data, size);
    if (!file.ok()) return 0;
    // First pass: the raw chunk reader, calling touchRecord for each record it hands on.
    kvxReadFile(file.context(), touchRecord, nullptr, 0);

    // Second pass over the same bytes: a scene is rendered only if it parses, and then its node
    // tree and material list are walked as well.
    std::unique_ptr<TparseScene> parser(TparseScene::create(file.source()));
    if (parser && parser->parse()) {
        CheckingRenderer renderer;
        renderer.render(RiSceneHead(), 0);
        walkTree(sceneTreeRoot);
        for (const RtMaterial* m = materialList; m; m = m->next) gSink = m->opacity[0];
    }
    return 0;
}
