// The command "surfaceBaker": bakes one attribute of every selected mesh
// (position, normal, colour, uv, tangent or binormal) into an RGBA image over
// the mesh's uv range, writes it to a file and, unless told otherwise, makes
// a file texture with a 2D placement for it and connects it to the mesh's
// shader.
//
//   surfaceBaker [-at uv] [-wt 512] [-ht 512] [-fn PREFIX] [-fo iff]
//                [-cf true] [-os false] [-dac R G B A] [-dbc R G B A] [-h]
//
// Files are named "<folder>/<mesh>_<attribute>.<type>", the folder being the
// host's temporary folder, or "<PREFIX>_<mesh>_<attribute>.<type>" with -fn.
// Each file written is named in an Info line ("Wrote the normal map of
// "ballShape" (512 x 512) to "/tmp/ballShape_normal.iff"."). A side above
// 16384 pixels is refused. A mesh whose image cannot be written
// gets an error and no texture nodes; the other meshes are still baked and
// the command fails. Undo only says so: the files and nodes stay.
#pragma once

#include "bakePixels.h"

#include <hevra/HArgList.h>
#include <hevra/HDagPath.h>
#include <hevra/HObject.h>
#include <hevra/HPxCommand.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>
#include <hevra/HSyntax.h>

class surfaceBaker : public HPxCommand {
public:
    surfaceBaker();
    ~surfaceBaker() override;

    HStatus doIt(const HArgList& args) override;
    HStatus undoIt() override;
    HStatus redoIt() override;
    bool isUndoable() const override;
    // False: doIt reads its own flags (a value that does not read leaves its
    // setting as it was; an argument after a flag is always its value).
    bool hasSyntax() const override;

    static void* creator();
    // The flags, for the host's help; the same table doIt reads them by.
    static HSyntax newSyntax();

    // Bakes one mesh into one file (and its texture nodes). Fails when the
    // image cannot be made or written; statusNotFound when the mesh has no
    // uvs in its current set (a warning says so and nothing is written).
    HStatus createAttributeMap(const HDagPath& meshPath, const HObject& component);
    void computeTangentsForTriangle(const HPointArray& positions, const HVectorArray& normals, const HPointArray& uvs,
                                    HVectorArray& tangents, HVectorArray& binormals) const;

    static void positionPixelProcessor(int x, int y, Poly_vert* v) { bake::positionPixelProcessor(x, y, v); }
    static void normalPixelProcessor(int x, int y, Poly_vert* v) { bake::normalPixelProcessor(x, y, v); }
    static void colorPixelProcessor(int x, int y, Poly_vert* v) { bake::colorPixelProcessor(x, y, v); }
    static void uvPixelProcessor(int x, int y, Poly_vert* v) { bake::uvPixelProcessor(x, y, v); }

    // The largest side of an image.
    static constexpr unsigned int kMaxSide = 16384;

private:
    bool parseFlags(const HArgList& args, bool& helpShown);
    void appendHelp() const;

    unsigned int m_width = 512;
    unsigned int m_height = 512;
    int m_attribute = bake::uv;
    bool m_objectSpace = false;
    HString m_attributeNames[bake::kAttributeCount];
    int m_attributeCodes[bake::kAttributeCount];
    HString m_fileName;
    bool m_useDefaultDirectory = true;
    HString m_fileOutputType;
    bool m_createFileTextureNode = true;
    double m_defaultAttributeColor[4] = {0, 0, 0, 1};
    double m_defaultBackgroundColor[4] = {0, 0, 0, 1};
};
