/*
 * Implements the destructors, list and tree operations, and small helpers for the payloads that
 * the Ri procedures record. A recorded scene is a singly linked RtScene chain in which each node
 * owns its payload. Strings come from kvxStrdup and are freed with std::free, while arrays come
 * from new[] and are freed with delete[]. Parameter lists are deep-copied cell by cell according
 * to the code RiTokenType gives each token. RtNodeData builds a hierarchy from firstChild and
 * nextSibling links, and insertChild keeps cameras and lights ahead of objects; comparison and
 * file-name helpers close the file.
 */
#include "RtData.h"

#include "RiCapture.h"
#include "TribRender.h"
#include "kvxReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

RtData::~RtData() = default;

// --- RtScene ----------------------------------------------------------------

RtScene::~RtScene()
{
    // Each node is detached before it is deleted, so its own destructor finds next null. The chain
    // is thus freed in this loop instead of by one nested destructor call per node.
    RtScene* node = next;
    next = nullptr;
    while (node) {
        RtScene* after = node->next;
        node->next = nullptr;
        delete node;
        node = after;
    }
    // Deleting a scene head frees every following node and every payload.
    delete payload;
}

RtScene* RtScene::find(int16_t code)
{
    // Returns the first node with the code, starting with this node itself.
    for (RtScene* node = this; node; node = node->next) {
        if (node->type == code) return node;
    }
    return nullptr;
}

RtTextureData* RtScene::findTexture(const char* textureName)
{
    for (RtScene* node = this; node; node = node->next) {
        // Texture nodes without a payload are skipped. Matching is on the texture name, not the
        // picture, and the first match wins.
        if (node->type != kMakeTextureID || !node->payload) continue;
        RtTextureData* tex = static_cast<RtTextureData*>(node->payload);
        if (RtStringEqual(tex->texture, textureName)) return tex;
    }
    return nullptr;
}

// --- value payloads ---------------------------------------------------------

RtStringData::RtStringData(const char* t) : text(kvxStrdup(t)) {}
RtStringData::~RtStringData()
{
    std::free(text);
}

// At least one element is allocated, so values is never null: n of 0 or -3 both give a one-element
// array.
RtFloatArray::RtFloatArray(int n) : values(new float[n > 0 ? n : 1]) {}
RtFloatArray::~RtFloatArray()
{
    delete[] values;
}

RtIntArray::RtIntArray(int n) : values(new int32_t[n > 0 ? n : 1]) {}
RtIntArray::~RtIntArray()
{
    delete[] values;
}

// A negative count becomes zero, and the two arrays are allocated only for a positive count.
RtKeyList::RtKeyList(int32_t ch, int32_t n) : channel(ch), count(n > 0 ? n : 0)
{
    if (count > 0) {
        times = new float[count];
        values = new float[count];
    }
}

RtKeyList::~RtKeyList()
{
    delete[] times;
    delete[] values;
}

// The base is constructed afresh, and the fields come from operator=, which copies valid and the
// three coordinate triples.
RtBoundingBox::RtBoundingBox(const RtBoundingBox& o) : RtData()
{
    *this = o;
}

RtBoundingBox& RtBoundingBox::operator=(const RtBoundingBox& o)
{
    valid = o.valid;
    for (int i = 0; i < 3; ++i) {
        min[i] = o.min[i];
        max[i] = o.max[i];
        center[i] = o.center[i];
    }
    return *this;
}

RtTextureData::~RtTextureData()
{
    std::free(picture);
    std::free(texture);
}

RtHangerData::~RtHangerData()
{
    // A hanger owns the payload it holds. RtNodeData::data, by contrast, is not deleted.
    delete data;
}

RtDataList::~RtDataList()
{
    // Uses the same detach-then-delete loop as RtScene, so long lists do not recurse.
    RtDataList* node = next;
    next = nullptr;
    while (node) {
        RtDataList* after = node->next;
        node->next = nullptr;
        delete node;
        node = after;
    }
}

void RtDataList::append(RtDataList* node)
{
    // Walks to the end on every call, so appending n nodes one at a time costs quadratic time.
    RtDataList* last = this;
    while (last->next) last = last->next;
    last->next = node;
}

RtNameList::RtNameList(const char* text) : name(kvxStrdup(text)) {}
RtNameList::~RtNameList()
{
    std::free(name);
}

RtNameList* RtNameList::find(RtNameList* first, const char* text)
{
    if (!text) return nullptr;
    for (RtDataList* node = first; node; node = node->next) {
        // Every node is treated as an RtNameList, so the list passed in must hold only those.
        // Matching is exact and case-sensitive, and nodes with a null name are skipped.
        RtNameList* n = static_cast<RtNameList*>(node);
        if (n->name && std::strcmp(n->name, text) == 0) return n;
    }
    return nullptr;
}

// --- parameter lists ------------------------------------------------------------

namespace {

RtPointer copyCell(int type, RtPointer value)
{
    // Codes 2 and 6 store one copied string behind a char* cell, code 3 one float, and codes 4 and
    // 5 three floats. Any other code, or a null value for a numeric code, stores no cell.
    switch (type) {
        case 2:
        case 6: {
            char** cell = new char*[1];
            cell[0] = value ? kvxStrdup(*static_cast<char**>(value)) : nullptr;
            return cell;
        }
        case 3: {
            if (!value) return nullptr;
            float* cell = new float[1];
            cell[0] = *static_cast<float*>(value);
            return cell;
        }
        case 4:
        case 5: {
            if (!value) return nullptr;
            float* cell = new float[3];
            std::memcpy(cell, value, 3 * sizeof(float));
            return cell;
        }
        default:  // no value, point list
            return nullptr;
    }
}

void freeCell(int type, RtPointer cell)
{
    // freeCell must get the same code as copyCell. A string cell frees its text with std::free
    // before the pointer array; any other cell is a float array.
    if (!cell) return;
    if (type == 2 || type == 6) {
        char** text = static_cast<char**>(cell);
        std::free(text[0]);
        delete[] text;
    } else {
        delete[] static_cast<float*>(cell);
    }
}

}  // namespace

RtVData::RtVData(int n, const RtToken tokens[], const RtPointer vals[])
{
    copyList(n, tokens, vals);
}

void RtVData::copyList(int n, const RtToken tokens[], const RtPointer vals[])
{
    // A count of zero or less leaves the arrays unallocated.
    count = n > 0 ? n : 0;
    if (count == 0) return;
    // The arrays are value-initialized, so an entry skipped for an unknown token keeps a null
    // name, a null value and type 0. The destructor then frees these without effect.
    names = new char*[count]();
    values = new RtPointer[count]();
    types = new int32_t[count]();
    for (int i = 0; i < count; ++i) {
        int type = RiTokenType(tokens[i]);
        // RiTokenType returns 0 for a token it does not know; the message names that token, and
        // its slot stays empty.
        if (type == 0) {
            std::fprintf(stderr, "Unknown token: %s\n", tokens[i] ? tokens[i] : "(null)");
            continue;
        }
        types[i] = type;
        names[i] = kvxStrdup(tokens[i]);
        // A null vals array gives every cell a null value: strings then hold a null text, and
        // numbers get no cell.
        values[i] = copyCell(type, vals ? vals[i] : nullptr);
    }
}

RtVData::~RtVData()
{
    for (int i = 0; i < count; ++i) {
        std::free(names[i]);
        freeCell(types[i], values[i]);
    }
    delete[] names;
    delete[] values;
    delete[] types;
}

RtNameData::RtNameData(const char* n) : name(kvxStrdup(n)) {}

RtNameData::RtNameData(const char* n, int count, const RtToken tokens[], const RtPointer vals[]) : name(kvxStrdup(n))
{
    copyList(count, tokens, vals);
}

RtNameData::~RtNameData()
{
    std::free(name);
}

RtAttributeData::~RtAttributeData()
{
    std::free(value);
}

// --- shaders and materials ------------------------------------------------------

RtShader::~RtShader()
{
    std::free(name);
    std::free(texturename);
}

void RtShader::emit(TribRender* renderer)
{
    // Without a renderer, the shader is replayed through the global Ri procedures; otherwise it
    // goes through the renderer's methods. Both paths give paintedplastic its full parameter list
    // and other shaders only their name.
    if (!renderer) {
        if (name) {
            if (RtStringEqual(name, RI_PAINTEDPLASTIC)) {
                // The string parameter is passed as the address of the char* field, matching how
                // copyCell reads string values as char**.
                RiSurface(name, RI_TEXTURENAME, &texturename, RI_KA, &Ka, RI_KD, &Kd, RI_KS, &Ks, RI_ROUGHNESS,
                          &roughness, RI_SPECULARCOLOR, specularcolor, RI_NULL);
            } else {
                RiSurface(name, RI_NULL);
            }
        }
        // Opacity and color are emitted even when the shader has no name.
        RiOpacity(opacity);
        RiColor(color);
        return;
    }
    if (name) {
        if (RtStringEqual(name, RI_PAINTEDPLASTIC)) {
            renderer->Surface(name, RI_KA, &Ka, RI_KD, &Kd, RI_KS, &Ks, RI_ROUGHNESS, &roughness, RI_SPECULARCOLOR,
                              specularcolor, RI_TEXTURENAME, &texturename, RI_NULL);
        } else {
            renderer->Surface(name, RI_NULL);
        }
    }
    renderer->Opacity(opacity);
    renderer->Color(color);
}

RtMaterial::~RtMaterial()
{
    std::free(materialName);
}

void RtMaterial::deleteList(RtMaterial* first)
{
    // The destructor frees only the name, so a chain of materials must be released through this
    // loop.
    while (first) {
        RtMaterial* next = first->next;
        delete first;
        first = next;
    }
}

// --- geometry payloads ----------------------------------------------------------

RtTokenData::~RtTokenData()
{
    delete[] positions;
    delete[] normals;
    delete[] textures;
}

RtGeneralPolygon::~RtGeneralPolygon()
{
    delete[] vertexCounts;
}

RtPointsPolygons::~RtPointsPolygons()
{
    delete[] vertexCounts;
    delete[] vertexIndices;
}

int64_t RtPointsPolygons::indexTotal() const
{
    int64_t total = 0;
    // Negative counts add nothing: {3, -1, 4} totals 7.
    for (int i = 0; vertexCounts && i < polygonCount; ++i) total += vertexCounts[i] > 0 ? vertexCounts[i] : 0;
    return total;
}

int32_t RtPointsPolygons::largestIndex() const
{
    // Gives -1 when there are no indices; otherwise the largest of the first indexTotal entries.
    int32_t m = -1;
    int64_t total = indexTotal();
    for (int64_t i = 0; vertexIndices && i < total; ++i) {
        if (vertexIndices[i] > m) m = vertexIndices[i];
    }
    return m;
}

RtPointsGeneralPolygons::~RtPointsGeneralPolygons()
{
    delete[] loopCounts;
    delete[] vertexCounts;
    delete[] vertexIndices;
}

RtNuPatch::~RtNuPatch()
{
    delete[] uknot;
    delete[] vknot;
}

RtFaceGroup::~RtFaceGroup()
{
    // Frees this group's faces, then the following groups in a loop, detaching each so that its
    // own destructor does not walk the chain again.
    delete[] faces;
    RtFaceGroup* g = next;
    next = nullptr;
    while (g) {
        RtFaceGroup* after = g->next;
        g->next = nullptr;
        delete g;
        g = after;
    }
}

// --- hierarchy ----------------------------------------------------------------

RtNodeData::~RtNodeData()
{
    // data is not owned; only name is freed.
    data = nullptr;  // only a reference
    std::free(name);
}

void RtNodeData::appendSibling(RtNodeData* node)
{
    if (!node) return;
    RtNodeData* last = this;
    while (last->nextSibling) last = last->nextSibling;
    last->nextSibling = node;
}

void RtNodeData::appendChild(RtNodeData* node)
{
    if (!node) return;
    if (!firstChild) {
        firstChild = node;
    } else {
        // The hint is a child of this node only while the list it was taken
        // from is still the one firstChild starts.
        RtNodeData* last = m_tailHint && m_tailHead == firstChild ? m_tailHint : firstChild;
        while (last->nextSibling) last = last->nextSibling;
        last->nextSibling = node;
    }
    // The appended node may bring siblings of its own: the end is past them.
    RtNodeData* end = node;
    while (end->nextSibling) end = end->nextSibling;
    // Example: appending C, itself followed by D, to children A, B makes the hint D and the head
    // A. The next append then starts its walk at D instead of A.
    m_tailHint = end;
    m_tailHead = firstChild;
}

namespace {
bool goesBefore(const RtNodeData* node, const RtNodeData* sibling)
{
    // Cameras precede every non-camera and lights precede objects. Any other pairing never moves
    // ahead, so nodes of equal kind keep their arrival order.
    if (node->kind == RtNodeData::kCamera) return sibling->kind != RtNodeData::kCamera;
    if (node->kind == RtNodeData::kLight) return sibling->kind == RtNodeData::kObject;
    return false;
}
}  // namespace

void RtNodeData::insertChild(RtNodeData* node)
{
    if (!node) return;
    if (!firstChild) {
        firstChild = node;
        return;
    }
    // Example: with children (object A, camera C), inserting light L gives A, L, C, because the
    // first child stays first even when L would sort ahead of it.
    if (goesBefore(node, firstChild)) {
        // the first child always stays first
        node->nextSibling = firstChild->nextSibling;
        firstChild->nextSibling = node;
        return;
    }
    RtNodeData* prev = firstChild;
    while (prev->nextSibling && !goesBefore(node, prev->nextSibling)) prev = prev->nextSibling;
    node->nextSibling = prev->nextSibling;
    prev->nextSibling = node;
}

RtNodeData* RtNodeData::findByName(const char* text)
{
    if (!text) return nullptr;
    // Depth-first: the node, its children, then its following siblings; with
    // an explicit stack so that long sibling chains cannot exhaust the call stack.
    RtNodeData* stackStorage[64];
    RtNodeData** stack = stackStorage;
    size_t capacity = 64, size = 0;
    stack[size++] = this;
    RtNodeData* found = nullptr;
    while (size > 0 && !found) {
        RtNodeData* n = stack[--size];
        if (n->name && std::strcmp(n->name, text) == 0) {
            found = n;
            break;
        }
        // Pushing the sibling first means the child is popped first, so a subtree is searched
        // before the siblings that follow it. The siblings of this node itself are searched too.
        RtNodeData* push[2] = {n->nextSibling, n->firstChild};  // child visited first
        for (RtNodeData* p : push) {
            if (!p) continue;
            // The first 64 entries use the local array; beyond that the stack doubles on the heap.
            // Heap storage is freed on exit whether or not a match was found.
            if (size == capacity) {
                RtNodeData** grown = new RtNodeData*[capacity * 2];
                std::memcpy(grown, stack, size * sizeof(RtNodeData*));
                if (stack != stackStorage) delete[] stack;
                stack = grown;
                capacity *= 2;
            }
            stack[size++] = p;
        }
    }
    if (stack != stackStorage) delete[] stack;
    return found;
}

// --- comparisons and names ----------------------------------------------------------

bool RtStringEqual(const char* a, const char* b)
{
    // A null on either side is unequal, even when both are null. Identical pointers match without
    // comparing text.
    if (!a || !b) return false;
    if (a == b) return true;
    return std::strcmp(a, b) == 0;
}

bool RtFloatEqual(float a, float b)
{
    // The difference is taken in float and compared with a fixed 1e-10, so for ordinary magnitudes
    // only identical values match. For example, 1.0f and the next float above it differ by about
    // 1.2e-7 and are unequal.
    double d = static_cast<double>(a - b);
    return d >= -1e-10 && d <= 1e-10;
}

bool RtIsNonZero(float x, float y, float z)
{
    return !(RtFloatEqual(x, 0.0f) && RtFloatEqual(y, 0.0f) && RtFloatEqual(z, 0.0f));
}

bool RtIsRotation(float angle, float x, float y, float z)
{
    // A zero angle is no rotation whatever the axis; otherwise any non-zero axis component counts.
    if (RtFloatEqual(angle, 0.0f)) return false;
    return RtIsNonZero(x, y, z);
}

bool RtIsNonUnit(float x, float y, float z)
{
    return !(RtFloatEqual(x, 1.0f) && RtFloatEqual(y, 1.0f) && RtFloatEqual(z, 1.0f));
}

const char* RtFilterName(RtFilterFunc filter)
{
    if (filter == RiGaussianFilter) return "gaussian";
    if (filter == RiTriangleFilter) return "triangle";
    if (filter == RiCatmullRomFilter) return "catmull-rom";
    if (filter == RiSincFilter) return "sinc";
    if (filter == RiBSplineFilter) return "b-spline";
    // Any pointer not matched above, including null, gives "box".
    return "box";
}

namespace {
constexpr size_t kFileNameBuffer = 128;

char* replaceExtension(const char* name, const char* extension)
{
    if (!name) return nullptr;
    size_t length = std::strlen(name);
    size_t at = length;
    const char* dot = std::strrchr(name, '.');
    // The extension starts at the last dot unless that dot is the first character, in which case a
    // leading dot sets the cut to zero. Examples: "wood.png" gives "wood.tx", "noext" gives
    // "noext.tx", and ".hidden" gives ".tx".
    if (dot && dot != name)
        at = static_cast<size_t>(dot - name);
    else if (name[0] == '.')
        at = 0;
    size_t extLength = std::strlen(extension);
    // Stem, extension and terminator must fit in 128 bytes. A 124-character stem with ".tx" needs
    // exactly 128 and fits; a 125-character stem returns null.
    if (at + extLength + 1 > kFileNameBuffer) return nullptr;  // would not fit the name buffer
    char buffer[kFileNameBuffer];
    std::memcpy(buffer, name, at);
    std::memcpy(buffer + at, extension, extLength + 1);
    // The result is a kvxStrdup copy of the local buffer, released with std::free like the other
    // duplicated names here.
    return kvxStrdup(buffer);
}
}  // namespace

char* RtTifFileName(const char* name)
{
    return replaceExtension(name, ".tif");
}
char* RtTxFileName(const char* name)
{
    return replaceExtension(name, ".tx");
}
