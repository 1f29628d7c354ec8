// The "KVX" file translator: imports KVX scene files into the open scene.
// It only reads, and a KVX file cannot be opened as a scene of its own.
#pragma once

#include <hevra/HPxFileTranslator.h>

class TkvxReader : public HPxFileTranslator {
public:
    TkvxReader() = default;
    ~TkvxReader() override;

    static void* creator();

    // The import: parse the file into a recorded scene, then build host
    // objects from it. A file that cannot be opened or is no KVX file fails
    // with nothing created. A damaged file shows a warning naming it; what
    // was read before the damage is imported when the build makes anything
    // of it (a named material, a mesh, a camera), else the import fails
    // with the scene unchanged.
    HStatus readFile(const HFileObject& file, const HString& options, FileAccessMode mode) override;
    bool supportsReading() const override;
    HString fileExtension() const override;
    bool supportsOpening() const override;
    // Yes when the first two bytes are "MM" (the main chunk's id).
    FileMatch recognizeFile(const HFileObject& file, const char* buffer, short size) const override;
};
