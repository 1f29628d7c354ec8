/*
 * Turns a KVX file into a recorded render scene, the process-wide material list and the node tree.
 * parse() releases the previous scene, opens a recording and records a fixed projection, clipping,
 * camera, two lights and a surface, then readData() gives the context to kvxReadFile, which calls
 * chunkEvent for each event it meets. chunkEvent dispatches to the on* handlers that fill
 * materialList, sceneTreeRoot and the recording. After the walk, parse fits the camera, rewrites
 * the recorded clipping planes and splices texture requests in after the Begin node; gParsedHead
 * and gSceneOwner tie the recording to the parser that made it.
 */
#include "TparseKovex.h"

#include "RiCapture.h"
#include "RiParams.h"

#include <cstdlib>
#include <cstring>
#include <vector>

RtMaterial* materialList = nullptr;
RtNodeData* sceneTreeRoot = nullptr;

namespace {

RtScene* gParsedHead = nullptr;  // the recording the last parse started
const TparseKovex* gSceneOwner = nullptr;

// Uses an explicit stack instead of recursion, so deep trees or long sibling chains do not grow
// the call stack; only camera nodes have their data deleted.
void releaseTree(RtNodeData* root)
{
    std::vector<RtNodeData*> pending;
    if (root) pending.push_back(root);
    while (!pending.empty()) {
        RtNodeData* node = pending.back();
        pending.pop_back();
        if (node->firstChild) pending.push_back(node->firstChild);
        if (node->nextSibling) pending.push_back(node->nextSibling);
        if (node->kind == RtNodeData::kCamera) {
            delete node->data;  // the tree owns the cameras read from the file
            node->data = nullptr;
        }
        delete node;
    }
}

void releaseLists()
{
    releaseTree(sceneTreeRoot);
    sceneTreeRoot = nullptr;
    RtMaterial::deleteList(materialList);
    materialList = nullptr;
}

RtMaterial* lastMaterial()
{
    // New materials are inserted right after the head, so the tail is the first material read from
    // the file, or the default head when none was read.
    RtMaterial* m = materialList;
    while (m && m->next) m = m->next;
    return m;
}

// The first material named `name`; the last one of the list when none before it matches.
RtMaterial* materialNamed(const char* name)
{
    for (RtMaterial* m = materialList; m; m = m->next) {
        // The tail test comes before the name test, so the tail is returned whether or not it
        // matches. Later materials sit nearer the head, so a duplicated name resolves to the one
        // read last. Example: plastic, B, A with no match for "X" returns A.
        if (!m->next || RtStringEqual(m->materialName, name)) return m;
    }
    return nullptr;
}

void onBegin()
{
    releaseLists();
    RtMaterial* head = new RtMaterial;
    head->name = kvxStrdup("plastic");
    head->materialName = kvxStrdup("plastic");
    materialList = head;
    sceneTreeRoot = new RtNodeData(kvxStrdup("world"), 0, nullptr);
    sceneTreeRoot->insertChild(new RtNodeData(kvxStrdup("Materials"), RtNodeData::kGroup, nullptr));
    // This attribute block stays open for the whole walk and is closed by the end event in
    // chunkEvent.
    RiAttributeBegin();
}

void onMaterial(kvxMaterial* rec)
{
    if (!materialList || !sceneTreeRoot) return;
    RtMaterial* mat = new RtMaterial;
    // The shader and name strings are moved: the record's pointers are cleared once the material
    // holds them, while the texture name is copied.
    mat->name = rec->shader;
    rec->shader = nullptr;
    std::memcpy(mat->specularcolor, rec->specular, sizeof mat->specularcolor);
    // With a texture the diffuse color is set to white (1, 1, 1); without one the file's diffuse
    // color is copied.
    if (rec->texture) {
        mat->color[0] = mat->color[1] = mat->color[2] = 1.0f;
    } else {
        std::memcpy(mat->color, rec->diffuse, sizeof mat->color);
    }
    std::memcpy(mat->opacity, rec->opacity, sizeof mat->opacity);
    mat->texturename = kvxStrdup(rec->texture);
    mat->materialName = rec->name;
    rec->name = nullptr;
    mat->next = materialList->next;
    materialList->next = mat;
    RtNodeData* node = new RtNodeData(kvxStrdup(mat->materialName), RtNodeData::kMaterialNode, mat);
    sceneTreeRoot->firstChild->insertChild(node);
}

void onMesh(kvxObject* obj)
{
    if (!materialList || !sceneTreeRoot) return;
    RtMaterialPointsPolygons* mesh = new RtMaterialPointsPolygons;
    // This value is kept only when groupCount is zero or less; otherwise the first pass of the
    // loop below replaces it with the material named by the first group.
    mesh->group.material = lastMaterial();
    RtFaceGroup* tail = nullptr;
    int taken = 0;
    // At most groupCount groups are taken, even if the chain is longer; the first fills the mesh's
    // inline group and each later one is allocated and linked through tail.
    for (kvxFaceGroup* g = &obj->group; g && taken < obj->groupCount; g = g->next, ++taken) {
        RtFaceGroup* dst = taken == 0 ? &mesh->group : new RtFaceGroup;
        if (taken > 0) tail->next = dst;
        tail = dst;
        dst->material = materialNamed(g->name);
        dst->faceCount = g->faces ? g->count : 0;
        dst->faces = g->faces;
        g->faces = nullptr;
        g->count = 0;
    }
    mesh->groupCount = taken;
    // The smaller of the two counts is kept: 12 faces with a face array of 10 give 10 polygons.
    mesh->polygonCount = obj->faceCount < obj->faceArrayCount ? obj->faceCount : obj->faceArrayCount;
    mesh->hidden = static_cast<int16_t>(obj->hidden);
    mesh->positionToken = RI_P;
    mesh->positions = obj->vertices;
    mesh->vertexListCount = obj->vertices ? obj->vertexCount : 0;
    obj->vertices = nullptr;
    obj->vertexCount = 0;
    mesh->textureToken = obj->uvs ? RI_ST : nullptr;
    mesh->textures = obj->uvs;
    mesh->uvListCount = obj->uvs ? obj->uvCount : 0;
    obj->uvs = nullptr;
    obj->uvCount = 0;
    mesh->vertexCounts = obj->faceSizes;
    mesh->vertexIndices = obj->faceIndices;
    obj->faceSizes = nullptr;
    obj->faceIndices = nullptr;
    obj->faceArrayCount = 0;
    std::memcpy(mesh->matrix.matrix, obj->matrix, sizeof(RtMatrix));
    std::memcpy(mesh->pivot, obj->pivot, sizeof mesh->pivot);

    RiAttributeBegin();
    RiAttribute(RI_IDENTIFIER, RI_NAME, &obj->name, RI_NULL);
    mesh->group.material->emit(nullptr);
    bool recorded = RiRecord(kPointsPolygonsID, mesh);
    RiAttributeEnd();
    // When RiRecord reports failure, no tree node is made and the name stays with the record.
    if (!recorded) return;
    sceneTreeRoot->appendChild(new RtNodeData(obj->name, RtNodeData::kObject, mesh));
    obj->name = nullptr;
}

void onLight(kvxObject* obj)
{
    if (!sceneTreeRoot) return;
    sceneTreeRoot->insertChild(new RtNodeData(obj->name, RtNodeData::kLight, nullptr));
    obj->name = nullptr;
}

void onCamera(TparseKovex* parser, kvxObject* obj)
{
    if (!sceneTreeRoot) return;
    RtCameraData* cam = new RtCameraData;
    kvxCamera zero;
    const kvxCamera* rec = obj->camera ? obj->camera : &zero;
    cam->setFrom(rec->position);
    cam->setTo(rec->target);
    cam->applyRoll(rec->bank);
    // Only the first camera of the file is copied into the recorded default camera. Setting
    // cameraFromFile also keeps parse from fitting that camera to the scene box. Copying the
    // fields, instead of replacing the pointer, changes the object the recording already holds.
    if (parser->defaultCamera && !parser->cameraFromFile) {
        RtCameraData* d = parser->defaultCamera;
        std::memcpy(d->matrix, cam->matrix, sizeof(RtMatrix));
        std::memcpy(d->from, cam->from, sizeof d->from);
        std::memcpy(d->to, cam->to, sizeof d->to);
        std::memcpy(d->up, cam->up, sizeof d->up);
        parser->cameraFromFile = 1;
    }
    sceneTreeRoot->insertChild(new RtNodeData(obj->name, RtNodeData::kCamera, cam));
    obj->name = nullptr;
}

}  // namespace

TparseKovex::TparseKovex(TparseBase* src) : TparseScene(src) {}

TparseKovex::~TparseKovex()
{
    // Only the parser that built the current scene releases it; a parser whose scene was already
    // released by a later parse leaves the newer one alone.
    if (gSceneOwner == this) releaseScene();
}

void TparseKovex::releaseScene()
{
    if (gParsedHead) {
        if (RiSceneHead() == gParsedHead) RiDetachRecording();
        delete gParsedHead;
        gParsedHead = nullptr;
    }
    releaseLists();
    gSceneOwner = nullptr;
}

int TparseKovex::readData()
{
    if (!source) return 0;
    headerRead = 0;
    return kvxReadFile(source->context, &TparseKovex::chunkEvent, this, keyframe, &headerRead);
}

int TparseKovex::chunkEvent(int event, void* record, void* user)
{
    TparseKovex* parser = static_cast<TparseKovex*>(user);
    // A null user pointer makes the call return 0. The filter event returns 1 only for a name
    // found in the filter list, and every other event returns 1.
    if (!parser) return 0;
    switch (event) {
        case kvxEventBegin:
            parser->begun = 1;
            onBegin();
            break;
        case kvxEventMaterial:
            onMaterial(static_cast<kvxMaterial*>(record));
            break;
        case kvxEventMesh:
            onMesh(static_cast<kvxObject*>(record));
            break;
        case kvxEventLight:
            onLight(static_cast<kvxObject*>(record));
            break;
        case kvxEventCamera:
            onCamera(parser, static_cast<kvxObject*>(record));
            break;
        case kvxEventFilter:
            return parser->isFiltered(static_cast<const char*>(record));
        case kvxEventEnd:
            RiAttributeEnd();
            break;
        default:
            break;
    }
    return 1;
}

int TparseKovex::parse()
{
    // Whatever an earlier import left is released first, so that nothing of
    // it can be read again.
    releaseScene();
    walkOk = 0;
    begun = 0;
    if (!source || !kvxCheckMagic(source->context)) return 0;

    RiBegin(RI_NULL);
    gParsedHead = RiSceneHead();
    gSceneOwner = this;
    float fov = 30.0f;
    RiProjection(RI_PERSPECTIVE, RI_FOV, &fov, RI_NULL);
    RiClipping(1.0f, 5000.0f);
    RtPoint from = {50.0f, 50.0f, -2000.0f};
    RtPoint to = {0.0f, 5.0f, 0.0f};
    defaultCamera = RiCameraLookAt(from, to, 0.0f);
    cameraFromFile = 0;
    RiWorldBegin();
    float intensity = 1.0f;
    RtColor ambient = {0.390625f, 0.390625f, 0.390625f};
    RiLightSource(RI_AMBIENTLIGHT, RI_INTENSITY, &intensity, RI_LIGHTCOLOR, ambient, RI_NULL);
    RtPoint lightFrom = {0.0f, 0.0f, 0.0f};
    RtPoint lightTo = {-0.40558f, -0.707107f, -0.579228f};
    RtColor distant = {0.996094f, 0.996094f, 0.996094f};
    RiLightSource(RI_DISTANTLIGHT, RI_FROM, lightFrom, RI_TO, lightTo, RI_INTENSITY, &intensity, RI_LIGHTCOLOR, distant,
                  RI_NULL);
    RiSurface(RI_PLASTIC, RI_NULL);

    // begun is set by the begin event; a walk that fails after it still counts as a parse, and
    // walkOk keeps the walk's result for walkSucceeded().
    walkOk = readData();
    if (!begun) return 0;  // the main chunk's header could not be read

    // Camera fit on the scene box (never extended by this parser).
    RtBoundingBox box;
    box.extend(sceneBox.min[0], sceneBox.min[1], sceneBox.max[2]);
    box.extend(sceneBox.max[0], sceneBox.max[1], sceneBox.min[2]);
    if (defaultCamera && !cameraFromFile) defaultCamera->fitBox(box);

    // Clipping planes from the box.
    RtScene* clip = gParsedHead->find(kClippingID);
    if (clip && clip->payload && defaultCamera) {
        defaultCamera->buildViewMatrix();
        float* nearFar = static_cast<RtFloatArray*>(clip->payload)->values;
        const float* lo = box.min;
        const float* hi = box.max;
        const float corners[8][3] = {{lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]},
                                     {lo[0], hi[1], lo[2]}, {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]},
                                     {lo[0], hi[1], hi[2]}, {hi[0], hi[1], hi[2]}};
        // Near and far become the smallest and largest camera-space z among the eight box corners;
        // corners whose z values span 1500 to 2500 give near 1500 and far 2500.
        for (int i = 0; i < 8; ++i) {
            float p[3] = {corners[i][0], corners[i][1], corners[i][2]};
            defaultCamera->applyToPoint(p);
            if (i == 0) {
                nearFar[0] = nearFar[1] = p[2];
            } else {
                if (p[2] < nearFar[0]) nearFar[0] = p[2];
                if (p[2] > nearFar[1]) nearFar[1] = p[2];
            }
        }
    }

    RiWorldEnd();
    RiEnd();

    // Texture requests go right after the Begin node.
    RtScene* begin = gParsedHead->find(kBeginID);
    if (begin) {
        // Texture calls go into a nested recording so they can be moved: the nested list's first
        // node is deleted and the rest is spliced after the Begin node, giving Begin, then the
        // textures, then the scene.
        RiPushRecording();
        for (RtMaterial* m = materialList; m; m = m->next) {
            if (RtStringEqual(m->name, RI_PAINTEDPLASTIC) && m->texturename)
                RiMakeTexture(nullptr, m->texturename, RI_BLACK, RI_BLACK, RiBoxFilter, 1.0f, 1.0f, RI_NULL);
        }
        RtScene* nested = RiSceneHead();
        RiPopRecording();
        RtScene* textures = nested->next;
        nested->next = nullptr;
        delete nested;
        RiSpliceAfter(begin, textures);
    }
    return 1;
}
