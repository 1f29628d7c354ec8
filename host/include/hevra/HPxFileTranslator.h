// Base class of file translators.
//
// A plug-in registers a translator with HFnPlugin::registerFileTranslator;
// the host makes a translator object through its creator whenever it needs
// one and deletes it afterwards. `file -import` and `file -open` choose the
// translator by an explicit type, else by the file's extension, and ask
// recognizeFile (with the file's first bytes) only when neither decides.
#pragma once

#include <hevra/HFileObject.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>

class HEVRA_API HPxFileTranslator {
public:
    enum FileAccessMode {
        unknownAccessMode = 0,
        openAccessMode = 1,
        importAccessMode = 2,
        referenceAccessMode = 3,
        saveAccessMode = 4,
        exportAccessMode = 5,
        exportActiveAccessMode = 6,
    };

    enum FileMatch {
        fileMatchYes = 0,
        fileMatchMaybe = 1,
        fileMatchNo = 2,
    };

    HPxFileTranslator() = default;
    virtual ~HPxFileTranslator();

    // Reads the file into the open scene. The base fails.
    virtual HStatus readFile(const HFileObject& file, const HString& optionsString, FileAccessMode mode);
    // Writes the scene (or the selection) to the file. The base fails.
    virtual HStatus writer(const HFileObject& file, const HString& optionsString, FileAccessMode mode);
    virtual bool supportsReading() const;
    virtual bool haveWriteMethod() const;
    virtual bool haveNamespaceSupport() const;
    virtual bool haveReferenceMethod() const;
    virtual bool allowMultipleFileOptimization() const;
    // The extension of its files, without the dot ("" for none).
    virtual HString fileExtension() const;
    // The file-name pattern of a file browser ("*.*" by default).
    virtual HString filter() const;
    // Whether a file can be opened as a scene of its own (true by default).
    virtual bool supportsOpening() const;
    // Whether the file is one of its own, judged from its first bytes. The
    // base answers fileMatchNo.
    virtual FileMatch recognizeFile(const HFileObject& file, const char* buffer, short size) const;

private:
    HPxFileTranslator(const HPxFileTranslator&) = delete;
    HPxFileTranslator& operator=(const HPxFileTranslator&) = delete;
};

typedef void* (*HTranslatorCreatorFunction)();
