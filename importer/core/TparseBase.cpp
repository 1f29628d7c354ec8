/*
 * Gives every byte source typed reads on top of one virtual read(): readSwapped takes sizeof(T)
 * raw bytes from read() and reverses them when the byte-swap flag held in the kvx context is set,
 * and the vector and color readers are built from those reads. LclTparseFile reads through its kvx
 * context whenever one is set and falls back to its own FILE only without a context.
 * TparseScene::create hands out a KVX parser, and the scene keeps a chain of name lists to answer
 * filter queries.
 */
#include "TparseBase.h"

#include "TparseKovex.h"

#include <cstdlib>
#include <cstring>

// --- TparseBase -----------------------------------------------------------------

TparseBase::~TparseBase() = default;

int TparseBase::rewind()
{
    // The base rewind moves no read position; it only clears the byte-swap flag in the context and
    // reports success.
    kvxSetSwapFlag(context, 0);
    return 1;
}

namespace {
template <typename T>
int readSwapped(TparseBase* source, T* v)
{
    unsigned char b[sizeof(T)];
    if (!source->read(b, sizeof b)) return 0;
    // Example: the bytes 01 02 03 04 read for an int32_t become 04 03 02 01 before the copy; with
    // the flag clear the bytes are copied in the order read.
    if (source->swapBytes()) {
        for (size_t i = 0; i < sizeof b / 2; ++i) {
            unsigned char t = b[i];
            b[i] = b[sizeof b - 1 - i];
            b[sizeof b - 1 - i] = t;
        }
    }
    std::memcpy(v, b, sizeof b);
    return 1;
}
}  // namespace

int TparseBase::readChar(char* c)
{
    return read(c, 1);
}
int TparseBase::readByte(unsigned char* b)
{
    return read(b, 1);
}
int TparseBase::readShort(int16_t* v)
{
    return readSwapped(this, v);
}
int TparseBase::readInt(int32_t* v)
{
    return readSwapped(this, v);
}
int TparseBase::readUInt(uint32_t* v)
{
    return readSwapped(this, v);
}
int TparseBase::readLong(int32_t* v)
{
    return readSwapped(this, v);
}
int TparseBase::readFloat(float* v)
{
    return readSwapped(this, v);
}

int TparseBase::readVector(float v[3])
{
    for (int i = 0; i < 3; ++i) {
        if (!readFloat(&v[i])) return 0;
    }
    return 1;
}

int TparseBase::readColor24(float c[3])
{
    for (int i = 0; i < 3; ++i) {
        unsigned char b;
        if (!readByte(&b)) return 0;
        // Byte values are not scaled: a byte of 200 becomes 200.0f, not a fraction of 1.
        c[i] = static_cast<float>(b);
    }
    return 1;
}

int TparseBase::readLine(char* buffer, int limit)
{
    if (!buffer) return 0;
    int i = 0;
    buffer[0] = '\0';
    while (i < limit) {
        char c;
        if (!readChar(&c)) break;
        if (c == '\0' || c == '\n' || c == '\r') {
            buffer[i] = '\0';
            return 1;
        }
        buffer[i++] = c;
    }
    // A full buffer consumes one more character, discards it and returns 0. Example: limit 3 and
    // input "abcd\n" leave "abc", drop 'd', and the next call returns an empty line with 1 because
    // it starts at the '\n'.
    if (i >= limit && limit >= 0) {
        char dropped;
        readChar(&dropped);  // the character read at the limit is dropped
    }
    buffer[i] = '\0';
    return 0;
}

int TparseBase::readWord(char* buffer, int limit)
{
    if (!buffer) return 0;
    buffer[0] = '\0';
    if (limit < 0) return 0;
    signed char c;
    // Because c is a signed char, every byte from 0x80 up is negative and counts as a delimiter,
    // together with space and the control characters.
    do {
        if (!readChar(reinterpret_cast<char*>(&c))) return 0;
    } while (c <= 32);
    int i = 0;
    for (;;) {
        // The character that did not fit has already been consumed and is lost. Example: limit 2
        // and input "abc " give "ab" and 0, and the next read starts at the space.
        if (i >= limit) {
            buffer[limit] = '\0';
            return 0;
        }
        buffer[i++] = static_cast<char>(c);
        if (!readChar(reinterpret_cast<char*>(&c))) {
            buffer[i] = '\0';
            return 0;
        }
        if (c <= 32) {
            buffer[i] = '\0';
            return 1;
        }
    }
}

void TparseBase::setSwapBytes(int flag)
{
    // The flag is stored in the kvx context and not in this object, so every source on the same
    // context sees the same setting.
    kvxSetSwapFlag(context, flag);
}
int TparseBase::swapBytes() const
{
    return kvxSwapFlag(context);
}

// --- LclTparseFile ------------------------------------------------------------------

LclTparseFile::LclTparseFile(const char* p)
{
    open(p);
}

LclTparseFile::~LclTparseFile()
{
    if (file) std::fclose(file);
    std::free(path);
}

int LclTparseFile::open(const char* p)
{
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    std::free(path);
    path = nullptr;
    if (!p) return 0;
    path = kvxStrdup(p);
    file = std::fopen(p, "rb");
    return file != nullptr;
}

int LclTparseFile::read(void* buffer, size_t n)
{
    if (!buffer || n == 0) return 0;
    // With a context the FILE is never consulted; a request too large for 32 bits returns 0.
    if (context) return n <= 0xFFFFFFFFu && kvxReadBytes(context, buffer, static_cast<uint32_t>(n));
    if (!file || std::feof(file) || std::ferror(file)) return 0;
    // One item of n bytes is requested, so a short read near the end of the file returns 0 even
    // though some bytes were consumed.
    return std::fread(buffer, n, 1, file) == 1 && !std::ferror(file);
}

int LclTparseFile::rewind()
{
    if (context) return kvxResetContext(context);
    if (!file || std::ferror(file)) return 0;
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::feof(file) || std::ferror(file)) return 0;
    return 1;
}

long LclTparseFile::tell()
{
    if (context) return static_cast<long>(kvxTell(context));
    return file ? std::ftell(file) : -1;
}

int LclTparseFile::seek(long offset)
{
    if (context) return offset >= 0 && kvxSeek(context, static_cast<uint32_t>(offset));
    return file && offset != -1 && std::fseek(file, offset, SEEK_SET) == 0 && !std::ferror(file);
}

void LclTparseFile::directoryPart(std::string* out) const
{
    if (!out || !path) return;
    // strrchr finds the last colon, so "a:b:c" splits into "a:b" and "c".
    const char* colon = std::strrchr(path, ':');
    out->assign(colon ? std::string(path, static_cast<size_t>(colon - path)) : std::string());
}

void LclTparseFile::namePart(std::string* out) const
{
    if (!out || !path) return;
    const char* colon = std::strrchr(path, ':');
    out->assign(colon ? colon + 1 : path);
}

// --- TparseScene -------------------------------------------------------------------

TparseScene::TparseScene(TparseBase* src) : source(src) {}

TparseScene::~TparseScene()
{
    delete filterList;
}

TparseScene* TparseScene::create(TparseBase* src)
{
    // The magic check needs the context, so a source that has an open file but no context never
    // gets a parser.
    if (!src || !src->context || !kvxCheckMagic(src->context)) return nullptr;
    return new TparseKovex(src);
}

void TparseScene::addFilterName(const char* name)
{
    if (!name) return;
    addFilterList(new RtNameList(name));
}

void TparseScene::addFilterList(RtNameList* list)
{
    if (!list) return;
    if (!filterList)
        filterList = list;
    else
        filterList->append(list);
}

int TparseScene::isFiltered(const char* name) const
{
    if (!name || !filterList) return 0;
    return RtNameList::find(filterList, name) != nullptr;
}
