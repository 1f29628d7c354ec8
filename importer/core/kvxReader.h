// KVX chunk reader: a windowed byte reader over an open file, the recursive
// chunk walker that hands finished materials and named objects to a callback,
// and the small 4x4 matrix helpers the walker uses.
//
// All numbers in a KVX file are little-endian; a chunk is a u16 id and a u32
// length that counts its own 6 header bytes, followed by its payload.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Chunk ids.
enum : uint16_t {
    ChunkColor24 = 0x0011,
    ChunkIntPercent = 0x0030,
    ChunkFloatPercent = 0x0031,
    ChunkAltMagicA = 0x3DAA,
    ChunkAltMagicB = 0x3DC2,
    ChunkEditor = 0x3D3D,
    ChunkNamedObject = 0x4000,
    ChunkObjectHidden = 0x4010,
    ChunkTriMesh = 0x4100,
    ChunkVertexList = 0x4110,
    ChunkFaceList = 0x4120,
    ChunkFaceMaterial = 0x4130,
    ChunkTexVerts = 0x4140,
    ChunkMeshMatrix = 0x4160,
    ChunkLight = 0x4600,
    ChunkAmbientLight = 0x4680,
    ChunkCamera = 0x4700,
    ChunkMain = 0x4D4D,
    ChunkMaterialName = 0xA000,
    ChunkAmbientColor = 0xA010,
    ChunkDiffuseColor = 0xA020,
    ChunkSpecularColor = 0xA030,
    ChunkTransparency = 0xA050,
    ChunkTextureMap = 0xA200,
    ChunkMapFileName = 0xA300,
    ChunkMaterial = 0xAFFF,
    ChunkKeyframer = 0xB000,
};

// Walker events handed to the callback.
enum {
    kvxEventBegin = 0,
    kvxEventMaterial = 1,
    kvxEventMesh = 2,
    kvxEventLight = 3,
    kvxEventCamera = 4,
    kvxEventKeyframe = 5,
    kvxEventFilter = 6,
    kvxEventEnd = 7,
};

// Kind values held in kvxObject::faceCount when it is not a face count.
enum { kvxKindLight = -1, kvxKindCamera = -2 };

// Longest name the walker reads (bytes before the NUL); name buffers hold one more.
constexpr int kvxNameLimit = 80;
// Deepest nesting of walked chunks the walker accepts; a well-formed file needs about 6.
constexpr int kvxMaxDepth = 32;

struct kvxContext {
    FILE* file = nullptr;        // not owned
    uint32_t windowEnd = 0;      // file offset just past the window
    int swap = 0;                // reverse the bytes of 2- and 4-byte values
    uint32_t windowStart = 0;    // file offset of the window's first byte
    uint32_t position = 0;       // read position inside the window
    uint32_t bytesInWindow = 0;  // valid bytes of the buffer
    unsigned char* buffer = nullptr;
    uint32_t bufferSize = 0;
};

struct kvxCamera {
    float position[3] = {0, 0, 0};
    float target[3] = {0, 0, 0};
    float lens = 0;
    float bank = 0;  // degrees
};

struct kvxFaceGroup {
    char* name = nullptr;  // owned
    uint16_t count = 0;
    uint16_t* faces = nullptr;     // owned, count entries
    kvxFaceGroup* next = nullptr;  // owned
};

// The named object being read. The callback may take over (move out) any owned
// member and leave a null pointer behind.
struct kvxObject {
    char* name = nullptr;         // owned
    kvxCamera* camera = nullptr;  // owned
    int hidden = 0;
    float matrix[16];  // identity after a reset
    float pivot[3] = {0, 0, 0};
    float* vertices = nullptr;   // owned, 3 floats per vertex
    int vertexCount = 0;         // points held by vertices
    float* uvs = nullptr;        // owned, 2 floats per pair
    int uvCount = 0;             // pairs held by uvs
    int faceCount = 0;           // faces, or kvxKindLight / kvxKindCamera
    int* faceSizes = nullptr;    // owned, one per face (always 3)
    int* faceIndices = nullptr;  // owned, 3 per face
    int faceArrayCount = 0;      // faces held by faceSizes / faceIndices
    int groupCount = 0;
    kvxFaceGroup group;  // first group; further ones linked from it
};

struct kvxMaterial {
    char* shader = nullptr;  // owned
    float specular[3];
    float diffuse[3];
    float opacity[3];
    char* texture = nullptr;  // owned
    char* name = nullptr;     // owned
};

typedef int (*kvxCallback)(int event, void* record, void* userData);

struct kvxWalkState {
    kvxCallback callback = nullptr;
    void* userData = nullptr;
    int keyframe = 0;
    kvxObject object;
    kvxMaterial material;
    float color[3] = {0, 0, 0};
    float percent = 0;
    int depth = 0;  // walks open right now
};

kvxContext* kvxOpenContext(FILE* file, int swap);
int kvxFreeContext(kvxContext* ctx);
int kvxResetContext(kvxContext* ctx);
uint32_t kvxTell(const kvxContext* ctx);
int kvxSeek(kvxContext* ctx, uint32_t offset);
int kvxSwapFlag(const kvxContext* ctx);
int kvxSetSwapFlag(kvxContext* ctx, int flag);
FILE* kvxContextFile(const kvxContext* ctx);
int kvxFillWindow(kvxContext* ctx, uint32_t n);
int kvxReadBytes(kvxContext* ctx, void* destination, uint32_t n);
int kvxReadChar(kvxContext* ctx, char* destination);
int kvxReadU16(kvxContext* ctx, uint16_t* destination);
int kvxReadU32(kvxContext* ctx, uint32_t* destination);
int kvxReadFloat(kvxContext* ctx, float* destination);
int kvxReadVector(kvxContext* ctx, float v[3]);
int kvxReadColor24(kvxContext* ctx, float c[3]);
// Reads up to the NUL; fails when no NUL is among the first `limit` bytes
// (limit + 1 bytes are then consumed). `buffer` holds limit + 1 bytes.
int kvxReadString(kvxContext* ctx, char* buffer, int limit);
// Reads up to NUL, LF or CR; 1 when the end mark was met within `limit`.
int kvxReadLine(kvxContext* ctx, char* buffer, int limit);
// Skips delimiters (bytes whose signed value is at most 32), then copies the
// word up to the next delimiter, at most `limit` bytes; `buffer` holds limit + 1.
// 1 when the word ended with a delimiter, 0 at the end of input or when the
// word was cut at the limit (the rest of it is left unread).
int kvxReadWord(kvxContext* ctx, char* buffer, int limit);
int kvxCheckMagic(kvxContext* ctx);
// The whole read. Result 1 when the walk succeeded. Sets *headerRead (when not
// null) to 1 once the main chunk's header was read and the begin event sent.
int kvxReadFile(kvxContext* ctx, kvxCallback callback, void* userData, int keyframe, int* headerRead = nullptr);
int kvxWalkChunks(kvxContext* ctx, uint32_t end, kvxWalkState* state);
char* kvxStrdup(const char* text);  // free() the result

void kvxResetObject(kvxObject* object);
void kvxReleaseObject(kvxObject* object);
void kvxResetMaterial(kvxMaterial* material);
void kvxReleaseMaterial(kvxMaterial* material);

void kvxMatrixIdentity(float m[16]);
float kvxMatrixDeterminant(const float m[16]);
float* kvxMatrixInvert(const float m[16], float out[16]);
void kvxRotationXYZ(float m[16], float ax, float ay, float az);
void kvxProjectPoint(const float point[3], const float m[16], float out[3]);

// A keyframe track: keys of (time, value). The reader skips the keyframer
// section; the type completes the library.
struct kvxTrack {
    std::vector<float> times;
    std::vector<float> values;
};
float kvxTrackFirstValue(const kvxTrack* track);
