// Runs the importer core on bytes held in memory: an open FILE over the bytes
// (or a temporary file when the bytes are empty), a reader context and a byte
// source on it, as the import driver sets them up for a file on disk.
#pragma once

#include "TparseBase.h"
#include "kvxReader.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace kvxtest {

class KvxMemFile {
public:
    explicit KvxMemFile(const std::vector<uint8_t>& bytes) : KvxMemFile(bytes.data(), bytes.size()) {}
    KvxMemFile(const uint8_t* data, size_t size) : bytes_(data, data + size)
    {
        if (bytes_.empty())
            file_ = std::tmpfile();
        else
            file_ = fmemopen(bytes_.data(), bytes_.size(), "rb");
        context_ = kvxOpenContext(file_, 0);
        source_ = new LclTparseFile(context_);
    }
    KvxMemFile(const KvxMemFile&) = delete;
    KvxMemFile& operator=(const KvxMemFile&) = delete;
    ~KvxMemFile()
    {
        delete source_;
        if (file_) std::fclose(file_);
        kvxFreeContext(context_);
    }

    kvxContext* context() const { return context_; }
    LclTparseFile* source() const { return source_; }
    bool ok() const { return file_ != nullptr; }

private:
    std::vector<uint8_t> bytes_;
    FILE* file_ = nullptr;
    kvxContext* context_ = nullptr;
    LclTparseFile* source_ = nullptr;
};

}  // namespace kvxtest
