#include "TkvxReader.h"

#include "RiCapture.h"
#include "TparseKovex.h"
#include "TribRenderHevra.h"

#include <hevra/HGlobal.h>

#include <cstdio>

TkvxReader::~TkvxReader() = default;

void* TkvxReader::creator()
{
    return new TkvxReader;
}

HStatus TkvxReader::readFile(const HFileObject& file, const HString&, FileAccessMode)
{
    HString path = file.fullName();
    FILE* f = std::fopen(path.asChar(), "rb");
    if (!f) return HStatus::statusFailure;
    kvxContext* context = kvxOpenContext(f, 0);
    LclTparseFile* source = new LclTparseFile(context);
    HStatus result = HStatus::statusFailure;
    TparseScene* parser = TparseScene::create(source);
    if (parser) {
        // The file passed the check of its first chunk id: a parse that
        // fails found the file ending inside that chunk's header.
        const bool parsed = parser->parse() != 0;
        auto* kovex = dynamic_cast<TparseKovex*>(parser);
        const bool damaged = !parsed || (kovex && !kovex->walkSucceeded());
        if (parsed) {
            RtScene* head = RiSceneHead();
            if (!damaged || TribRenderHevra::makesSomething(head)) {
                TribRenderHevra renderer;
                renderer.render(head, 0);
                result = HStatus::statusSuccess;
            }
        }
        // What was read before the damage is imported and the import
        // succeeds with it (a script goes on with the scene it changed);
        // when the build would make nothing of what was read (no named
        // material, mesh or camera) the scene stays as it was and the
        // import fails.
        if (damaged)
            HGlobal::displayWarning(
                "The KVX file \"" + path + "\" is damaged; " +
                (result ? "only the part before the damage was imported." : "nothing in it could be imported."));
        // The recording, the material list and the node tree go with the parser.
        delete parser;
    }
    delete source;
    std::fclose(f);
    kvxFreeContext(context);
    return result;
}

bool TkvxReader::supportsReading() const
{
    return true;
}

HString TkvxReader::fileExtension() const
{
    return "kvx";
}

bool TkvxReader::supportsOpening() const
{
    return false;
}

HPxFileTranslator::FileMatch TkvxReader::recognizeFile(const HFileObject&, const char* buffer, short size) const
{
    if (!buffer || size < 2) return fileMatchNo;
    return buffer[0] == 0x4D && buffer[1] == 0x4D ? fileMatchYes : fileMatchNo;
}
