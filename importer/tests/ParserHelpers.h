// Runs the scene parser over bytes built by the test writer, the way the import
// driver does: reader context, byte source, factory, parse.
#pragma once

#include "KvxMemFile.h"
#include "KvxWriter.h"
#include "RiCapture.h"
#include "TparseKovex.h"

#include <memory>
#include <string>
#include <vector>

namespace kvxtest {

// Parsed keeps the byte source, the parser built over that source, and what parse returned.
// Members are destroyed in reverse order, so the parser goes before the file whose source it
// reads.
struct Parsed {
    std::unique_ptr<KvxMemFile> file;
    std::unique_ptr<TparseScene> parser;
    // Stays 0 when the factory rejects the bytes and no parse runs.
    int result = 0;

    // The cast is unchecked. It is only right when the factory picked TparseKovex for these bytes,
    // as it does for everything start and finish write.
    TparseKovex* kovex() const { return static_cast<TparseKovex*>(parser.get()); }
    // head, codes and meshes read the recording through RiSceneHead, not through anything stored
    // in this object.
    RtScene* head() const { return RiSceneHead(); }
    std::vector<int> codes() const
    {
        std::vector<int> c;
        // One entry per recorded node, from the head to the end of the list.
        for (RtScene* n = RiSceneHead(); n; n = n->next) c.push_back(n->type);
        return c;
    }
    std::vector<std::string> materialNames() const
    {
        std::vector<std::string> names;
        // materialList is walked from its head. A material with a null name shows as "(null)" so
        // the vector can still be compared.
        for (RtMaterial* m = materialList; m; m = m->next)
            names.push_back(m->materialName ? m->materialName : "(null)");
        return names;
    }
    std::vector<RtMaterialPointsPolygons*> meshes() const
    {
        std::vector<RtMaterialPointsPolygons*> found;
        for (RtScene* n = RiSceneHead(); n; n = n->next)
            if (n->type == kPointsPolygonsID) found.push_back(static_cast<RtMaterialPointsPolygons*>(n->payload));
        return found;
    }
    // "kind:name" of the root's children, and of the Materials group's children.
    std::vector<std::string> rootChildren() const { return children(sceneTreeRoot); }
    static std::vector<std::string> children(const RtNodeData* parent)
    {
        std::vector<std::string> out;
        // A null parent gives an empty vector. Each entry is the numeric kind, a colon and the
        // name, for example "2:Materials".
        for (const RtNodeData* n = parent ? parent->firstChild : nullptr; n; n = n->nextSibling)
            out.push_back(std::to_string(n->kind) + ":" + (n->name ? n->name : "(null)"));
        return out;
    }
};

inline std::unique_ptr<Parsed> parseBytes(const std::vector<uint8_t>& bytes)
{
    auto p = std::make_unique<Parsed>();
    p->file = std::make_unique<KvxMemFile>(bytes);
    // create returns null for bytes it does not recognise. In that case parse is skipped and
    // result stays 0.
    p->parser.reset(TparseScene::create(p->file->source()));
    if (p->parser) p->result = p->parser->parse();
    return p;
}

}  // namespace kvxtest
