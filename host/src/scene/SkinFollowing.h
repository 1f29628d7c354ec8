// Skin weights following their mesh (scene/Skin.h says how they are kept).
//
// Through its edits: the weights of a skin cluster follow its mesh's
// vertices through the index map of each geometry notice (a kept vertex
// keeps its row under its new number, a removed one's row goes, a vertex
// made on an edge or in a face mixes the rows of the vertices it was made
// from, weighed as its position was).
//
// Through its history: a skinned mesh shape whose inMesh is connected shows
// what its history evaluates to; each time it takes a new mesh from there,
// the weight table follows: kept vertices keep their rows, a vertex the
// history made from others mixes their rows as its position mixes theirs,
// a vertex at the very place of one before takes its row, and the others,
// whose sources the history does not say, are weighted as a bind weighs
// (by distance to the joints, at most maxInfluences each), with one warning
// naming the mesh.
//
// A mixed row is normalised with locked influences kept, while the cluster
// normalises. Both are one watcher of the edit path (scene/Edit.h), writing
// through the path's own weight operation and leaving the tables alone
// while a record is undone or redone (its weight steps put them back).
#pragma once

namespace hevra::scene {

// Evaluates the input of every skinned mesh shape with history, so that its
// table follows within the command that changed the history, recorded with
// it. After an undo, a redo or a failure taken back (`replayed`), the
// records put the tables back: the meshes are evaluated and the tables left
// as they are.
void settleSkinnedHistory(bool replayed);

// While one lives (a history command rewiring a shape's input and
// evaluating it), the tables do not follow the meshes their shapes show on
// the way: a shape whose input is taken off shows its own mesh for a
// moment, and following it there and back would read rows back through
// the history (losing the rows of vertices the history made, weight edits
// on them included) and cost the whole mesh. When the last one ends, each
// table follows once from the mesh it described to the one its shape shows
// then. A failure taken back (settleSkinnedHistory(true)) drops what was
// held: the records put the tables back.
class FollowingOnceAfterRewiring {
public:
    FollowingOnceAfterRewiring();
    ~FollowingOnceAfterRewiring();
    FollowingOnceAfterRewiring(const FollowingOnceAfterRewiring&) = delete;
    FollowingOnceAfterRewiring& operator=(const FollowingOnceAfterRewiring&) = delete;
};

}  // namespace hevra::scene
