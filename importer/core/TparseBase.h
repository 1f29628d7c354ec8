// Byte sources (TparseBase, LclTparseFile) and the scene parser base
// (TparseScene) with its factory.
#pragma once

#include "RtData.h"
#include "kvxReader.h"

#include <cstdio>
#include <string>

class TparseBase {
public:
    TparseBase() = default;
    explicit TparseBase(kvxContext* ctx) : context(ctx) {}
    TparseBase(const TparseBase&) = delete;
    TparseBase& operator=(const TparseBase&) = delete;
    virtual ~TparseBase();

    virtual int read(void* buffer, size_t n) = 0;
    virtual int rewind();

    int readChar(char* c);
    int readByte(unsigned char* b);
    int readShort(int16_t* v);
    int readInt(int32_t* v);
    int readUInt(uint32_t* v);
    int readLong(int32_t* v);
    int readFloat(float* v);
    int readVector(float v[3]);
    int readColor24(float c[3]);
    // Reads up to NUL, LF or CR; `buffer` holds limit + 1 bytes.
    int readLine(char* buffer, int limit);
    // Skips delimiters, then reads one word of at most `limit` bytes; `buffer`
    // holds limit + 1 bytes. 0 at the end of input or when the word was cut.
    int readWord(char* buffer, int limit);

    void setSwapBytes(int flag);
    int swapBytes() const;

    kvxContext* context = nullptr;  // not owned
};

class LclTparseFile : public TparseBase {
public:
    LclTparseFile() = default;
    explicit LclTparseFile(kvxContext* ctx) : TparseBase(ctx) {}
    explicit LclTparseFile(const char* path);
    ~LclTparseFile() override;

    int open(const char* path);
    int read(void* buffer, size_t n) override;
    int rewind() override;
    long tell();
    int seek(long offset);
    // The kept path up to its last ':' (empty without one) / after it (the
    // whole path without one). Nothing happens when out or the path is null.
    void directoryPart(std::string* out) const;
    void namePart(std::string* out) const;

    FILE* file = nullptr;  // owned
    char* path = nullptr;  // owned
};

class TparseScene {
public:
    explicit TparseScene(TparseBase* source);
    TparseScene(const TparseScene&) = delete;
    TparseScene& operator=(const TparseScene&) = delete;
    virtual ~TparseScene();

    virtual int parse() = 0;
    virtual int readData() = 0;

    // A parser for the source when its first chunk id is a KVX magic, else null.
    static TparseScene* create(TparseBase* source);

    void addFilterName(const char* name);
    void addFilterList(RtNameList* list);
    int isFiltered(const char* name) const;

    TparseBase* source;  // not owned
    RtBoundingBox sceneBox;
    RtNameList* filterList = nullptr;       // owned
    RtCameraData* defaultCamera = nullptr;  // a payload of the recording, not owned
    int cameraFromFile = 0;
};
