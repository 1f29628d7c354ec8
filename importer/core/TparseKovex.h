// The KVX scene parser: records a fixed scene frame, walks the file with the
// chunk reader and turns each material and named object into recorded calls,
// the process-wide material list and the node tree.
//
// Ownership: the recording (RiSceneHead), `materialList` and `sceneTreeRoot`
// that a parse builds are released exactly once, when the parser that built
// them is destroyed, or at the start of the next parse when that comes first.
// The recording owns the mesh payloads (the tree's mesh nodes only refer to
// them); the tree owns the cameras of its camera nodes; the list owns the
// materials.
#pragma once

#include "TparseBase.h"

// Process-wide structures of the last parse.
extern RtMaterial* materialList;
extern RtNodeData* sceneTreeRoot;

class TparseKovex : public TparseScene {
public:
    explicit TparseKovex(TparseBase* source);
    ~TparseKovex() override;

    // 1 when the scene was recorded (also when the walk stopped early on a
    // damaged chunk: see walkSucceeded()); 0 without a source, when the magic
    // check fails, or when the main chunk's header cannot be read.
    int parse() override;
    int readData() override;
    static int chunkEvent(int event, void* record, void* parser);

    // Whether the chunk walk of the last parse read the whole file.
    int walkSucceeded() const { return walkOk; }

    // Releases the recording, the material list and the node tree of the last
    // parse (whichever parser built them) and clears the process-wide pointers.
    static void releaseScene();

    int keyframe = 0;

private:
    int walkOk = 0;
    int headerRead = 0;
    int begun = 0;
};
