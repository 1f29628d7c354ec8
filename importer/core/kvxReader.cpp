/*
 * Reads a chunked binary scene file through a buffered window over a FILE and reports what it
 * finds to a callback. Each chunk starts with a 16-bit id and a 32-bit length counted from the
 * chunk's first byte. kvxReadFile checks the first id, then kvxWalkChunks walks the chunks
 * recursively. It fills the one kvxObject and the one kvxMaterial held in a kvxWalkState and
 * raises begin, filter, mesh, camera, light, material and end events. Numbers are little-endian
 * unless the swap flag is set, and positions are turned from (x, y, z) into (-x, z, -y). Small 4x4
 * matrix helpers use row vectors with the translation in elements 12 to 14.
 */
#include "kvxReader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The starting buffer size, and the least size kvxFillWindow ever asks for.
constexpr uint32_t kInitialBufferSize = 1024;

// Reverses n bytes in place: for n = 4, bytes 0 and 3 trade places, then bytes 1 and 2; the middle
// byte of an odd n stays put.
void swapBytes(unsigned char* p, int n)
{
    for (int i = 0; i < n / 2; ++i) {
        unsigned char t = p[i];
        p[i] = p[n - 1 - i];
        p[n - 1 - i] = t;
    }
}

// Bytes in the file from `offset` on (0 when it cannot be told).
uint32_t bytesLeftInFile(FILE* file, uint32_t offset)
{
    // Seeking to the end to learn the size moves the file position, which is why loadWindow seeks
    // again before it reads.
    if (!file || std::fseek(file, 0, SEEK_END) != 0) return 0;
    long size = std::ftell(file);
    if (size < 0 || static_cast<unsigned long>(size) <= offset) return 0;
    unsigned long left = static_cast<unsigned long>(size) - offset;
    // The result is clamped to the largest uint32_t, since offsets here are 32-bit.
    return left > 0xFFFFFFFFul ? 0xFFFFFFFFu : static_cast<uint32_t>(left);
}

bool growBuffer(kvxContext* ctx, uint32_t size)
{
    // realloc leaves the old block in place when it fails, so on false ctx still holds a valid
    // buffer and its old size.
    unsigned char* grown = static_cast<unsigned char*>(std::realloc(ctx->buffer, size));
    if (!grown) return false;
    ctx->buffer = grown;
    ctx->bufferSize = size;
    return true;
}

// Makes a window of zero bytes at offset: kvxTell then returns offset, and the next read finds
// nothing buffered and loads from there.
void emptyWindowAt(kvxContext* ctx, uint32_t offset)
{
    ctx->windowStart = offset;
    ctx->windowEnd = offset;
    ctx->position = 0;
    ctx->bytesInWindow = 0;
}

// Loads `size` bytes of the file from `offset` into the buffer (which holds at
// least that many) and makes them the window. Returns the bytes read.
uint32_t loadWindow(kvxContext* ctx, uint32_t offset, uint32_t size)
{
    // The window is emptied first, so a failed seek or a short read leaves kvxTell at offset with
    // only the bytes actually read available.
    emptyWindowAt(ctx, offset);
    if (!ctx->file || std::fseek(ctx->file, static_cast<long>(offset), SEEK_SET) != 0) return 0;
    size_t got = std::fread(ctx->buffer, 1, size, ctx->file);
    ctx->bytesInWindow = static_cast<uint32_t>(got);
    ctx->windowEnd = offset + ctx->bytesInWindow;
    return ctx->bytesInWindow;
}

void freeGroups(kvxFaceGroup* first)
{
    // The first group is embedded in the object, so only its name and faces are freed here. The
    // chained groups after it were allocated by readFaceMaterial and are deleted whole.
    std::free(first->name);
    delete[] first->faces;
    kvxFaceGroup* g = first->next;
    while (g) {
        kvxFaceGroup* next = g->next;
        std::free(g->name);
        delete[] g->faces;
        delete g;
        g = next;
    }
    *first = kvxFaceGroup();
}

// --- chunk handlers -------------------------------------------------------

// Stay chunks trust a record count read from the file: their records must fit
// before `bound` (the chunk's declared end and the parent's end; the parent's
// end alone for a chunk whose length lies inside its own header).
bool recordsFit(const kvxContext* ctx, uint32_t bound, uint64_t bytes)
{
    // The sum is done in 64 bits so that a large count cannot wrap. With kvxTell at 100 and 65535
    // vertices of 12 bytes each, 100 + 786420 must not exceed bound.
    return static_cast<uint64_t>(kvxTell(ctx)) + bytes <= bound;
}

int readVertexList(kvxContext* ctx, kvxObject* obj, uint32_t bound)
{
    uint16_t n;
    // The 2-byte count itself must fit before its records are checked.
    if (!recordsFit(ctx, bound, 2) || !kvxReadU16(ctx, &n)) return 0;
    if (!recordsFit(ctx, bound, 12ull * n)) return 0;
    // With a count of 0, the previous vertices and vertexCount are kept.
    if (n > 0) {
        delete[] obj->vertices;
        obj->vertices = new float[3u * n];
        obj->vertexCount = n;
    }
    for (unsigned i = 0; i < n; ++i) {
        float p[3];
        if (!kvxReadVector(ctx, p)) return 0;
        // Converts (x, y, z) to (-x, z, -y), so (1, 2, 3) becomes (-1, 3, -2); readCamera maps
        // position and target the same way.
        obj->vertices[3 * i] = -p[0];
        obj->vertices[3 * i + 1] = p[2];
        obj->vertices[3 * i + 2] = -p[1];
    }
    return 1;
}

int readFaceList(kvxContext* ctx, kvxObject* obj, uint32_t bound)
{
    uint16_t n;
    if (!recordsFit(ctx, bound, 2) || !kvxReadU16(ctx, &n)) return 0;
    // Each face takes 8 bytes: three 16-bit vertex indices and a 16-bit flags word.
    if (!recordsFit(ctx, bound, 8ull * n)) return 0;
    // faceCount is set even when n is 0. That overwrites a camera or light kind marker with 0, so
    // readNamedObject then raises no event.
    obj->faceCount = n;
    if (n > 0) {
        delete[] obj->faceSizes;
        delete[] obj->faceIndices;
        obj->faceSizes = new int[n];
        obj->faceIndices = new int[3u * n];
        obj->faceArrayCount = n;
    }
    for (unsigned i = 0; i < n; ++i) {
        uint16_t a, b, c, flags;
        if (!kvxReadU16(ctx, &a) || !kvxReadU16(ctx, &b) || !kvxReadU16(ctx, &c) || !kvxReadU16(ctx, &flags)) return 0;
        obj->faceSizes[i] = 3;
        int* idx = obj->faceIndices + 3 * i;
        idx[0] = a;
        // Any of the low three flag bits swaps b and c, which reverses the winding: a=0, b=1, c=2
        // with flags 1 gives 0, 2, 1.
        if (flags & 7) {
            idx[1] = c;
            idx[2] = b;
        } else {
            idx[1] = b;
            idx[2] = c;
        }
    }
    return 1;
}

int readFaceMaterial(kvxContext* ctx, kvxObject* obj, uint32_t bound)
{
    char name[kvxNameLimit + 1];
    kvxReadString(ctx, name, kvxNameLimit);  // a cut name is kept as read
    kvxFaceGroup* group;
    // The first group is the object's embedded one. Later groups are allocated and appended at the
    // end of the chain, so groups stay in file order.
    if (obj->groupCount == 0) {
        group = &obj->group;
    } else {
        group = new kvxFaceGroup;
        kvxFaceGroup* last = &obj->group;
        while (last->next) last = last->next;
        last->next = group;
    }
    group->name = kvxStrdup(name);
    // The group is counted before its face count is read, so it stays counted even when that read
    // fails.
    obj->groupCount++;
    uint16_t n;
    if (!recordsFit(ctx, bound, 2) || !kvxReadU16(ctx, &n)) return 0;
    if (!recordsFit(ctx, bound, 2ull * n)) return 0;
    if (n > 0) {
        // Each entry is a 16-bit value read in turn, 2 bytes apiece, as checked above.
        group->faces = new uint16_t[n];
        group->count = n;
        for (unsigned i = 0; i < n; ++i) {
            if (!kvxReadU16(ctx, &group->faces[i])) return 0;
        }
    }
    return 1;
}

int readTexVerts(kvxContext* ctx, kvxObject* obj, uint32_t bound)
{
    uint16_t n;
    if (!recordsFit(ctx, bound, 2) || !kvxReadU16(ctx, &n)) return 0;
    // Each texture vertex is two floats, 8 bytes.
    if (!recordsFit(ctx, bound, 8ull * n)) return 0;
    if (n > 0) {
        delete[] obj->uvs;
        obj->uvs = new float[2u * n];
        obj->uvCount = n;
    }
    for (unsigned i = 0; i < n; ++i) {
        float u, v;
        if (!kvxReadFloat(ctx, &u) || !kvxReadFloat(ctx, &v)) return 0;
        obj->uvs[2 * i] = u;
        // v is flipped, so 0.25 becomes 0.75.
        obj->uvs[2 * i + 1] = 1.0f - v;
    }
    return 1;
}

int readMeshMatrix(kvxContext* ctx, kvxObject* obj)
{
    float m[16];
    kvxMatrixIdentity(m);
    // Twelve floats are read as four rows of three, with row 3 holding the translation; the fourth
    // column is set to 0, 0, 0, 1.
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (!kvxReadFloat(ctx, &m[4 * row + col])) return 0;
        }
        m[4 * row + 3] = 0.0f;
    }
    m[15] = 1.0f;
    // The object keeps the inverse of the matrix read. If the matrix is singular, kvxMatrixInvert
    // writes nothing and obj->matrix keeps its previous value, which is identity after a reset.
    kvxMatrixInvert(m, obj->matrix);
    return 1;
}

int readCamera(kvxContext* ctx, kvxObject* obj)
{
    // faceCount doubles as the object's kind; this marker makes readNamedObject raise a camera
    // event.
    obj->faceCount = kvxKindCamera;
    // A second camera chunk in the same object replaces the first.
    delete obj->camera;
    obj->camera = new kvxCamera();
    float p[3], t[3];
    if (!kvxReadVector(ctx, p)) return 0;
    obj->camera->position[0] = -p[0];
    obj->camera->position[1] = p[2];
    obj->camera->position[2] = -p[1];
    if (!kvxReadVector(ctx, t)) return 0;
    obj->camera->target[0] = -t[0];
    obj->camera->target[1] = t[2];
    obj->camera->target[2] = -t[1];
    if (!kvxReadFloat(ctx, &obj->camera->bank)) return 0;
    return kvxReadFloat(ctx, &obj->camera->lens);
}

// Loads the rest of a named object or material with one file read.
void fillChunk(kvxContext* ctx, uint32_t chunkEnd)
{
    // Loading the rest of the chunk in one fill lets the nested records be served from the window
    // without further file reads.
    uint32_t at = kvxTell(ctx);
    if (at < chunkEnd) kvxFillWindow(ctx, chunkEnd - at);
}

int readNamedObject(kvxContext* ctx, uint32_t chunkEnd, kvxWalkState* state)
{
    fillChunk(ctx, chunkEnd);
    char name[kvxNameLimit + 1];
    int nameRead = kvxReadString(ctx, name, kvxNameLimit);
    // A nonzero return from the filter event skips the whole object. The result is then that of
    // the name read, so a cut or unreadable name still fails the walk.
    if (state->callback(kvxEventFilter, name, state->userData) != 0) {
        kvxSeek(ctx, chunkEnd);
        return nameRead;
    }
    kvxObject* obj = &state->object;
    // One kvxObject is reused for every object; the reset frees what the previous one held.
    kvxResetObject(obj);
    obj->name = kvxStrdup(name);
    int ok = kvxWalkChunks(ctx, chunkEnd, state);
    // The last chunk that wrote faceCount decides the event. A positive count raises a mesh event
    // only if the walk succeeded. The kind markers are tested only when faceCount is not positive,
    // so a camera chunk followed by a face list of 12 gives a mesh event.
    if (obj->faceCount > 0) {
        if (ok) state->callback(kvxEventMesh, obj, state->userData);
    } else if (obj->faceCount == kvxKindCamera) {
        // The camera event is raised even when the walk failed. The camera is freed right after
        // it, so the callback must copy whatever it keeps.
        state->callback(kvxEventCamera, obj, state->userData);
        delete obj->camera;
        obj->camera = nullptr;
    } else if (obj->faceCount == kvxKindLight) {
        state->callback(kvxEventLight, obj, state->userData);
    }
    return ok;
}

int readMaterial(kvxContext* ctx, uint32_t chunkEnd, kvxWalkState* state)
{
    fillChunk(ctx, chunkEnd);
    kvxMaterial* mat = &state->material;
    kvxResetMaterial(mat);
    // The shader name is set before the walk, and no chunk handled below changes it.
    mat->shader = kvxStrdup("paintedplastic");
    int ok = kvxWalkChunks(ctx, chunkEnd, state);
    // A failed walk raises no material event.
    if (!ok) return 0;
    state->callback(kvxEventMaterial, mat, state->userData);
    return 1;
}

int readNameInto(kvxContext* ctx, char** field)
{
    char name[kvxNameLimit + 1];
    // The field is replaced only after a complete read, so a cut or failed name leaves it
    // unchanged.
    if (!kvxReadString(ctx, name, kvxNameLimit)) return 0;
    std::free(*field);
    *field = kvxStrdup(name);
    return 1;
}

}  // namespace

// --- context and reads ----------------------------------------------------

kvxContext* kvxOpenContext(FILE* file, int swap)
{
    // The context does not own the file: kvxFreeContext frees only the buffer and the context, and
    // the caller closes the file.
    kvxContext* ctx = new kvxContext;
    ctx->file = file;
    ctx->swap = swap;
    ctx->buffer = static_cast<unsigned char*>(std::malloc(kInitialBufferSize));
    // When malloc fails the size is 0, and the first read that needs bytes tries to grow the
    // buffer.
    ctx->bufferSize = ctx->buffer ? kInitialBufferSize : 0;
    return ctx;
}

int kvxFreeContext(kvxContext* ctx)
{
    if (!ctx) return 0;
    std::free(ctx->buffer);
    delete ctx;
    return 1;
}

int kvxResetContext(kvxContext* ctx)
{
    if (!ctx) return 0;
    // The buffer is kept; only the window moves back to offset 0, and the swap flag is cleared.
    emptyWindowAt(ctx, 0);
    ctx->swap = 0;
    return 1;
}

uint32_t kvxTell(const kvxContext* ctx)
{
    return ctx ? ctx->windowStart + ctx->position : 0;
}

int kvxSeek(kvxContext* ctx, uint32_t offset)
{
    if (!ctx) return 0;
    // A seek inside the window only moves position. An offset at or past the window's end, or
    // before its start, empties the window there. With a window over [1000, 2024), a seek to 1500
    // sets position to 500, and a seek to 2024 empties the window at 2024.
    if (offset >= ctx->windowStart && offset - ctx->windowStart < ctx->bytesInWindow)
        ctx->position = offset - ctx->windowStart;
    else
        emptyWindowAt(ctx, offset);
    return 1;
}

int kvxSwapFlag(const kvxContext* ctx)
{
    return ctx ? ctx->swap : 0;
}

int kvxSetSwapFlag(kvxContext* ctx, int flag)
{
    if (!ctx) return 0;
    ctx->swap = flag;
    return 1;
}

FILE* kvxContextFile(const kvxContext* ctx)
{
    return ctx ? ctx->file : nullptr;
}

int kvxFillWindow(kvxContext* ctx, uint32_t n)
{
    if (!ctx) return 0;
    // position never exceeds bytesInWindow, so this unsigned difference does not wrap.
    if (ctx->bytesInWindow - ctx->position >= n) return 1;
    uint32_t offset = kvxTell(ctx);
    uint32_t left = bytesLeftInFile(ctx->file, offset);
    // n is clamped to the bytes left in the file. At the end of the file left is 0, and the call
    // succeeds without loading anything new.
    if (n > left) n = left;
    // The buffer is resized to exactly max(n, 1024), which can shrink a larger one. For n = 5000
    // at offset 100 of a 3000-byte file, n becomes 2900, the buffer becomes 2900 bytes, and the
    // load succeeds.
    uint32_t size = n > kInitialBufferSize ? n : kInitialBufferSize;
    if (size != ctx->bufferSize && !growBuffer(ctx, size)) {
        emptyWindowAt(ctx, offset);
        return 0;
    }
    return loadWindow(ctx, offset, size) >= n;
}

int kvxReadBytes(kvxContext* ctx, void* destination, uint32_t n)
{
    if (!ctx || (!destination && n > 0)) return 0;
    // A request for 0 bytes always takes this path.
    if (ctx->bytesInWindow - ctx->position >= n) {
        if (n > 0) std::memcpy(destination, ctx->buffer + ctx->position, n);
        ctx->position += n;
        return 1;
    }
    uint32_t offset = kvxTell(ctx);
    // The buffer grows only when n exceeds it. A full buffer is then reloaded from the current
    // offset, reading ahead, and must yield at least n bytes.
    if (n > ctx->bufferSize && !growBuffer(ctx, n)) {
        emptyWindowAt(ctx, offset);
        return 0;
    }
    if (loadWindow(ctx, offset, ctx->bufferSize) < n) {
        // The window is left empty at offset, so on failure kvxTell is unchanged and nothing
        // counts as consumed.
        emptyWindowAt(ctx, offset);
        return 0;
    }
    std::memcpy(destination, ctx->buffer, n);
    // The new window starts at offset, so the n bytes just copied end at position n.
    ctx->position = n;
    return 1;
}

int kvxReadChar(kvxContext* ctx, char* destination)
{
    return kvxReadBytes(ctx, destination, 1);
}

int kvxReadU16(kvxContext* ctx, uint16_t* destination)
{
    unsigned char b[2];
    // A null ctx falls through to kvxReadBytes, which returns 0 before ctx->swap is reached.
    if (ctx && ctx->bytesInWindow - ctx->position >= 2) {  // fast path inside the window
        b[0] = ctx->buffer[ctx->position];
        b[1] = ctx->buffer[ctx->position + 1];
        ctx->position += 2;
    } else if (!kvxReadBytes(ctx, b, 2)) {
        return 0;
    }
    // Without swap, the bytes 0x34 0x12 give 0x1234; with swap they give 0x3412.
    if (ctx->swap) swapBytes(b, 2);
    *destination = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return 1;
}

int kvxReadU32(kvxContext* ctx, uint32_t* destination)
{
    unsigned char b[4];
    if (ctx && ctx->bytesInWindow - ctx->position >= 4) {  // fast path inside the window
        std::memcpy(b, ctx->buffer + ctx->position, 4);
        ctx->position += 4;
    } else if (!kvxReadBytes(ctx, b, 4)) {
        return 0;
    }
    if (ctx->swap) swapBytes(b, 4);
    *destination = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                   (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return 1;
}

int kvxReadFloat(kvxContext* ctx, float* destination)
{
    uint32_t bits;
    if (!kvxReadU32(ctx, &bits)) return 0;
    // The 32 read bits are copied into the float as they are; memcpy does the reinterpretation.
    std::memcpy(destination, &bits, 4);
    return 1;
}

int kvxReadVector(kvxContext* ctx, float v[3])
{
    for (int i = 0; i < 3; ++i) {
        if (!kvxReadFloat(ctx, &v[i])) return 0;
    }
    return 1;
}

int kvxReadColor24(kvxContext* ctx, float c[3])
{
    for (int i = 0; i < 3; ++i) {
        unsigned char b;
        if (!kvxReadBytes(ctx, &b, 1)) return 0;
        // Each byte is stored as a raw 0–255 value; the walk scales it to 0–1.
        c[i] = static_cast<float>(b);
    }
    return 1;
}

// buffer must hold limit + 1 chars, and the result is always terminated.
int kvxReadString(kvxContext* ctx, char* buffer, int limit)
{
    if (!buffer) return 0;
    buffer[0] = '\0';
    if (limit < 0) return 0;
    for (int i = 0;; ++i) {
        char c;
        if (!kvxReadChar(ctx, &c)) {
            buffer[i < limit ? i : limit] = '\0';
            return 0;
        }
        // A string longer than limit fails after one extra byte is consumed. With limit 3 and
        // "abcd", the result is 0 with "abc", the d consumed and the rest left unread. With limit
        // 0, any byte fails, NUL included.
        if (i >= limit) {
            buffer[limit] = '\0';
            return 0;
        }
        buffer[i] = c;
        if (c == '\0') return 1;
    }
}

int kvxReadLine(kvxContext* ctx, char* buffer, int limit)
{
    if (!buffer) return 0;
    buffer[0] = '\0';
    int i = 0;
    while (i < limit) {
        char c;
        if (!kvxReadChar(ctx, &c)) break;
        // The terminator is consumed but not stored. After "\r\n" the next call reads the \n at
        // once and returns an empty line.
        if (c == '\0' || c == '\n' || c == '\r') {
            buffer[i] = '\0';
            return 1;
        }
        buffer[i++] = c;
    }
    // Reaching limit without a terminator returns 0 with limit chars stored, so buffer needs limit
    // + 1 chars.
    buffer[i < 0 ? 0 : i] = '\0';
    return 0;
}

int kvxReadWord(kvxContext* ctx, char* buffer, int limit)
{
    if (!buffer) return 0;
    buffer[0] = '\0';
    if (limit < 0) return 0;
    // Because c is a signed char, bytes 128–255 compare as negative and are skipped as separators,
    // like spaces and control bytes.
    signed char c;
    do {
        if (!kvxReadChar(ctx, reinterpret_cast<char*>(&c))) return 0;
    } while (c <= 32);
    int i = 0;
    for (;;) {
        if (i >= limit) {
            buffer[limit] = '\0';
            // Seeking back one byte puts back the byte that did not fit. The separator that ends a
            // word, by contrast, is consumed.
            kvxSeek(ctx, kvxTell(ctx) - 1);  // leave the uncopied byte unread
            return 0;
        }
        buffer[i++] = static_cast<char>(c);
        if (!kvxReadChar(ctx, reinterpret_cast<char*>(&c))) {
            // A word cut off by the end of the file is stored, but the result is 0.
            buffer[i] = '\0';
            return 0;
        }
        if (c <= 32) {
            buffer[i] = '\0';
            return 1;
        }
    }
}

int kvxCheckMagic(kvxContext* ctx)
{
    // The reset makes the id always read from offset 0 with swap cleared, so a caller sets the
    // swap flag only after this check.
    if (!kvxResetContext(ctx)) return 0;
    uint16_t id;
    if (!kvxReadU16(ctx, &id)) return 0;
    return id == ChunkMain || id == ChunkAltMagicA || id == ChunkAltMagicB;
}

char* kvxStrdup(const char* text)
{
    // The copy comes from malloc and is released with free, as the release functions do. A null
    // input or a failed malloc gives null.
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// --- records --------------------------------------------------------------

void kvxReleaseObject(kvxObject* obj)
{
    std::free(obj->name);
    delete obj->camera;
    delete[] obj->vertices;
    delete[] obj->uvs;
    delete[] obj->faceSizes;
    delete[] obj->faceIndices;
    freeGroups(&obj->group);
    // The pointers are cleared so that a later release or reset frees nothing twice; the counts
    // are left for kvxResetObject to zero.
    obj->name = nullptr;
    obj->camera = nullptr;
    obj->vertices = nullptr;
    obj->uvs = nullptr;
    obj->faceSizes = nullptr;
    obj->faceIndices = nullptr;
}

void kvxResetObject(kvxObject* obj)
{
    kvxReleaseObject(obj);
    obj->hidden = 0;
    kvxMatrixIdentity(obj->matrix);
    obj->pivot[0] = obj->pivot[1] = obj->pivot[2] = 0.0f;
    obj->vertexCount = 0;
    obj->uvCount = 0;
    obj->faceCount = 0;
    obj->faceArrayCount = 0;
    obj->groupCount = 0;
}

void kvxReleaseMaterial(kvxMaterial* mat)
{
    std::free(mat->shader);
    std::free(mat->texture);
    std::free(mat->name);
    mat->shader = mat->texture = mat->name = nullptr;
}

void kvxResetMaterial(kvxMaterial* mat)
{
    kvxReleaseMaterial(mat);
    // A reset material is white in diffuse and specular and fully opaque.
    for (int i = 0; i < 3; ++i) mat->specular[i] = mat->diffuse[i] = mat->opacity[i] = 1.0f;
}

// --- the walk ---------------------------------------------------------------

int kvxReadFile(kvxContext* ctx, kvxCallback callback, void* userData, int keyframe, int* headerRead)
{
    // headerRead tells the caller whether the magic and length were read, even when the walk later
    // fails.
    if (headerRead) *headerRead = 0;
    if (!ctx || !callback) return 0;
    if (!kvxCheckMagic(ctx)) return 0;
    uint32_t length;
    // The main chunk's length counts from offset 0, so it is also the offset where the walk ends.
    if (!kvxReadU32(ctx, &length)) return 0;
    kvxWalkState* state = new kvxWalkState;
    state->callback = callback;
    state->userData = userData;
    state->keyframe = keyframe;
    kvxResetObject(&state->object);
    kvxResetMaterial(&state->material);
    if (headerRead) *headerRead = 1;
    // Offset 6 is just past the main chunk's id and length.
    kvxSeek(ctx, 6);
    callback(kvxEventBegin, nullptr, userData);
    int ok = kvxWalkChunks(ctx, length, state);
    // The end event is raised even when the walk fails, and the shared records are released after
    // it.
    callback(kvxEventEnd, nullptr, userData);
    kvxReleaseObject(&state->object);
    kvxReleaseMaterial(&state->material);
    delete state;
    return ok == 1 ? 1 : 0;
}

int kvxWalkChunks(kvxContext* ctx, uint32_t end, kvxWalkState* state)
{
    // Nesting deeper than kvxMaxDepth fails the walk. The guard below restores depth on every
    // return from this function.
    if (state->depth >= kvxMaxDepth) {
        kvxSeek(ctx, end);
        return 0;
    }
    struct DepthGuard {
        int& d;
        explicit DepthGuard(int& depth) : d(depth) { ++d; }
        ~DepthGuard() { --d; }
    } guard(state->depth);

    kvxObject* obj = &state->object;
    kvxMaterial* mat = &state->material;
    for (;;) {
        uint32_t start = kvxTell(ctx);
        // At or past end, the walk seeks to end, so the caller resumes exactly there even if a
        // record read ran past it.
        if (start >= end) {
            kvxSeek(ctx, end);
            return 1;
        }
        uint16_t id;
        uint32_t length;
        if (!kvxReadU16(ctx, &id) || !kvxReadU32(ctx, &length)) return 0;
        uint32_t chunkEnd = start + length;
        // This catches a length of 0 and wraparound: a start of 0xFFFFFFF0 with length 0x20 gives
        // 0x10.
        if (chunkEnd <= start) {
            kvxSeek(ctx, end);
            return 0;
        }
        // Nothing inside a chunk is read past its parent's end: walks stop there
        // (a walk that ran on would read what follows the parent again, once
        // per level), and stay chunks keep their records inside it and inside
        // their own length. A length of 1 to 5 puts the chunk's end inside its
        // own header and says nothing of its extent: a stay chunk of that kind
        // reads its records up to the parent's end, and the walk goes on after
        // them.
        uint32_t bound = chunkEnd < end ? chunkEnd : end;
        // For a parent ending at 500 and a chunk at 100 with length 4, chunkEnd and bound are 104
        // while recordEnd is 500.
        uint32_t recordEnd = length < 6 ? end : bound;
        int ok = 1;
        bool skip = false;
        switch (id) {
            case ChunkColor24:
                if ((ok = kvxReadColor24(ctx, state->color))) {
                    // Scales bytes to 0–1: 255 gives 1.0 and 51 gives 0.2.
                    for (float& c : state->color) c = c / 255.0f;
                }
                skip = true;
                break;
            case ChunkIntPercent: {
                uint16_t p;
                if ((ok = kvxReadU16(ctx, &p))) state->percent = static_cast<float>(p);
                skip = true;
                break;
            }
            case ChunkFloatPercent:
                ok = kvxReadFloat(ctx, &state->percent);
                skip = true;
                break;
            // Container chunks have only child chunks; the nested walk reads them up to bound and
            // leaves the position there.
            case ChunkEditor:
            case ChunkTriMesh:
            case ChunkAmbientColor:
            case ChunkTextureMap:
                ok = kvxWalkChunks(ctx, bound, state);
                break;
            // An object or a material is read wherever it stands, inside
            // another one too: it resets the one record of its kind, and
            // what the outer one reads after it goes on into that record.
            case ChunkNamedObject:
                ok = readNamedObject(ctx, bound, state);
                break;
            case ChunkObjectHidden:
                obj->hidden = 1;
                skip = true;
                break;
            case ChunkVertexList:
                // List chunks are not skipped: the loop goes on right after their records, so
                // chunks stored after the records inside them are read at this level.
                ok = readVertexList(ctx, obj, recordEnd);
                break;
            case ChunkFaceList:
                ok = readFaceList(ctx, obj, recordEnd);
                break;
            case ChunkFaceMaterial:
                ok = readFaceMaterial(ctx, obj, recordEnd);
                break;
            case ChunkTexVerts:
                ok = readTexVerts(ctx, obj, recordEnd);
                break;
            case ChunkMeshMatrix:
                // The matrix is read with no fit check; the walk then seeks to chunkEnd.
                ok = readMeshMatrix(ctx, obj);
                skip = true;
                break;
            case ChunkLight:
            case ChunkAmbientLight:
                obj->faceCount = kvxKindLight;
                skip = true;
                break;
            case ChunkCamera:
                ok = readCamera(ctx, obj);
                skip = true;
                break;
            case ChunkMaterialName:
                ok = readNameInto(ctx, &mat->name);
                skip = true;
                break;
            case ChunkMapFileName:
                ok = readNameInto(ctx, &mat->texture);
                skip = true;
                break;
            case ChunkDiffuseColor:
            case ChunkSpecularColor:
                // This copies state->color as it stands after the walk. If the child holds no
                // colour chunk, the last colour read anywhere before is used.
                if ((ok = kvxWalkChunks(ctx, bound, state))) {
                    float* dst = id == ChunkDiffuseColor ? mat->diffuse : mat->specular;
                    for (int i = 0; i < 3; ++i) dst[i] = state->color[i];
                }
                break;
            case ChunkTransparency:
                if ((ok = kvxWalkChunks(ctx, bound, state))) {
                    // A percent of 25 gives an opacity of 0.75 in all three channels.
                    float o = 1.0f - state->percent / 100.0f;
                    for (float& c : mat->opacity) c = o;
                }
                break;
            case ChunkMaterial:
                ok = readMaterial(ctx, bound, state);
                break;
            case ChunkKeyframer:
            // Keyframer chunks and unknown ids are skipped whole.
            default:
                skip = true;
                break;
        }
        if (!ok) {
            // A failure at any depth ends every enclosing walk, each seeking to its own end.
            kvxSeek(ctx, end);
            return 0;
        }
        // If chunkEnd lies beyond the parent's end, the next pass finds start >= end and stops at
        // end.
        if (skip) kvxSeek(ctx, chunkEnd);
    }
}

// --- matrices ---------------------------------------------------------------

void kvxMatrixIdentity(float m[16])
{
    // Elements 0, 5, 10 and 15 are the diagonal of a row-major 4x4 matrix.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

namespace {
float det3(float a, float b, float c, float d, float e, float f, float g, float h, float i)
{
    // Cofactor expansion of the 3x3 matrix with rows (a, b, c), (d, e, f), (g, h, i) along its
    // first row.
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Minor of element (r, c) of a 4x4 matrix.
float minor4(const float m[16], int r, int c)
{
    // Copies, row by row, the 3x3 matrix left after deleting row r and column c.
    float s[9];
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == r) continue;
        for (int j = 0; j < 4; ++j) {
            if (j == c) continue;
            s[k++] = m[4 * i + j];
        }
    }
    return det3(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]);
}
}  // namespace

float kvxMatrixDeterminant(const float m[16])
{
    // Cofactor expansion along row 0, with alternating signs.
    return m[0] * minor4(m, 0, 0) - m[1] * minor4(m, 0, 1) + m[2] * minor4(m, 0, 2) - m[3] * minor4(m, 0, 3);
}

float* kvxMatrixInvert(const float m[16], float out[16])
{
    float det = kvxMatrixDeterminant(m);
    // Only an exact zero is rejected, and then out is left untouched.
    if (det == 0.0f) return nullptr;
    float adj[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float cof = minor4(m, r, c);
            if ((r + c) % 2) cof = -cof;
            // Dividing the adjugate by det gives the inverse: diag(2, 2, 2, 1) has det 8 and
            // inverse diag(0.5, 0.5, 0.5, 1).
            adj[4 * c + r] = cof;  // transpose of the cofactors
        }
    }
    for (int i = 0; i < 16; ++i) out[i] = adj[i] / det;
    return out;
}

void kvxRotationXYZ(float m[16], float ax, float ay, float az)
{
    // The angles are in radians.
    float cx = std::cos(ax), sx = std::sin(ax);
    float cy = std::cos(ay), sy = std::sin(ay);
    float cz = std::cos(az), sz = std::sin(az);
    // Laid out for row vectors as kvxProjectPoint uses them. With only az set, the matrix maps (1,
    // 0, 0) to (cos az, sin az, 0).
    float r[16] = {cy * cz,
                   cy * sz,
                   -sy,
                   0,
                   sx * sy * cz - cx * sz,
                   sx * sy * sz + cx * cz,
                   sx * cy,
                   0,
                   cx * sy * cz + sx * sz,
                   cx * sy * sz - sx * cz,
                   cx * cy,
                   0,
                   0,
                   0,
                   0,
                   1};
    std::memcpy(m, r, sizeof r);
}

void kvxProjectPoint(const float p[3], const float m[16], float out[3])
{
    float r[4];
    // p is taken as the row vector (x, y, z, 1) times m. With identity plus 5 in m[12], (1, 2, 3)
    // becomes (6, 2, 3).
    for (int c = 0; c < 4; ++c) r[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
    // A w other than 1 divides the result through, as a perspective matrix needs.
    if (r[3] != 1.0f) {
        r[0] /= r[3];
        r[1] /= r[3];
        r[2] /= r[3];
    }
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

float kvxTrackFirstValue(const kvxTrack* track)
{
    // A null track or an empty value list gives 0.
    if (!track || track->values.empty()) return 0.0f;
    return track->values.front();
}
