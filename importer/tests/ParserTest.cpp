// Scene parser: recorded node sequence, material list and group rule, node
// tree, cameras, lights, textures, factory and filters.
#include "ParserHelpers.h"

#include <gtest/gtest.h>

using namespace kvxtest;

namespace {

// A named material whose diffuse chunk is pure red (255, 0, 0). The texture is optional.
MaterialSpec material(const std::string& name, const std::string& texture = "")
{
    MaterialSpec m;
    m.name = name;
    m.texture = texture;
    m.hasDiffuse = true;
    m.diffuse[0] = 255, m.diffuse[1] = 0, m.diffuse[2] = 0;
    return m;
}

// A unit quad as two triangles over four vertices, with one UV per vertex and optional face
// groups.
MeshSpec mesh(const std::string& name, std::vector<FaceGroup> groups = {})
{
    MeshSpec m;
    m.name = name;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    m.faces = {{0, 1, 2, 0}, {1, 3, 2, 0}};
    m.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    m.groups = std::move(groups);
    return m;
}

// start and finish frame the file. The writers in body run between them in call order, and that
// order is the file order the tests reason about.
std::vector<uint8_t> scene(const std::function<void(KvxWriter&)>& body)
{
    KvxWriter w;
    start(w);
    body(w);
    finish(w);
    return w.bytes();
}

}  // namespace

TEST(TparseKovex, RecordedNodeSequenceOfANormalFile)
{
    auto p = parseBytes(scene([](KvxWriter& w) {
        writeMaterial(w, material("wood", "wood.png"));
        writeMaterial(w, material("plain"));
        writeMaterial(w, material("stone", "stone.png"));
        writeMesh(w, mesh("a", {{"wood", {0, 1}}}));
        writeLight(w, "sun");
        writeMesh(w, mesh("b"));
    }));
    // parse returns 1 when the whole file was read.
    ASSERT_EQ(p->result, 1);
    EXPECT_TRUE(p->kovex()->walkSucceeded());
    // Each mesh records this same seven-code run, so the two meshes give two copies. The light
    // between them adds no codes of its own.
    std::vector<int> perMesh = {34, 70, 42, 37, 36, 73, 35};
    std::vector<int> expected = {8, 101, 101, 18, 19, 104, 12, 39, 39, 42, 34};
    expected.insert(expected.end(), perMesh.begin(), perMesh.end());
    expected.insert(expected.end(), perMesh.begin(), perMesh.end());
    expected.insert(expected.end(), {35, 13, 9});
    EXPECT_EQ(p->codes(), expected);

    // Textures in list order (reverse file order), right after Begin.
    RtScene* t1 = p->head()->next;
    RtTextureData* tex = static_cast<RtTextureData*>(t1->payload);
    EXPECT_STREQ(tex->texture, "stone.png");
    // Defaults for a texture request: no picture, black wrap both ways, box filter, width 1.
    EXPECT_EQ(tex->picture, nullptr);
    EXPECT_STREQ(tex->swrap, "black");
    EXPECT_STREQ(tex->twrap, "black");
    EXPECT_EQ(tex->filter, &RiBoxFilter);
    EXPECT_EQ(tex->swidth, 1.0f);
    EXPECT_STREQ(static_cast<RtTextureData*>(t1->next->payload)->texture, "wood.png");

    // Fixed frame values.
    EXPECT_EQ(static_cast<RtFloatData*>(p->head()->find(kProjectionID)->payload)->value, 30.0f);
    RtNameData* ambient = static_cast<RtNameData*>(p->head()->find(kLightSourceID)->payload);
    EXPECT_STREQ(ambient->name, "ambientlight");
    EXPECT_EQ(ambient->count, 2);
    RtNameData* distant = static_cast<RtNameData*>(p->head()->find(kLightSourceID)->next->payload);
    EXPECT_STREQ(distant->name, "distantlight");
    EXPECT_EQ(static_cast<float*>(distant->values[1])[1], -0.707107f);
    // Mesh "a": Attribute with its name, Surface of wood with the paintedplastic parameters.
    RtScene* attr = p->head()->find(kAttributeID);
    EXPECT_STREQ(static_cast<RtAttributeData*>(attr->payload)->value, "a");
    RtNameData* surface = static_cast<RtNameData*>(attr->next->payload);
    EXPECT_STREQ(surface->name, "paintedplastic");
    ASSERT_EQ(surface->count, 6);
    EXPECT_STREQ(*static_cast<char**>(surface->values[0]), "wood.png");
    RtColorData* colour = static_cast<RtColorData*>(attr->next->next->next->payload);
    // Green is 1 here although the diffuse chunk is red, because a textured material records
    // white.
    EXPECT_EQ(colour->r, 1.0f);  // textured: white whatever the diffuse chunk says
    EXPECT_EQ(colour->g, 1.0f);
}

TEST(TparseKovex, MaterialListOrderAndGroupToMaterialRule)
{
    auto p = parseBytes(scene([](KvxWriter& w) {
        writeMaterial(w, material("A"));
        writeMaterial(w, material("B"));
        writeMesh(w, mesh("noGroups"));
        // Four groups: "B" matches a file material, "missing" matches nothing, "plastic" matches
        // the built-in material, and "A" has no faces.
        writeMesh(w, mesh("groups", {{"B", {0}}, {"missing", {1}}, {"plastic", {1}}, {"A", {}}}));
    }));
    ASSERT_EQ(p->result, 1);
    // The list head is the built-in "plastic", followed by the file's materials in reverse order.
    EXPECT_EQ(p->materialNames(), (std::vector<std::string>{"plastic", "B", "A"}));
    auto meshes = p->meshes();
    ASSERT_EQ(meshes.size(), 2u);
    // Without groups: the default material is the last of the list (the file's first).
    EXPECT_EQ(meshes[0]->groupCount, 0);
    EXPECT_STREQ(meshes[0]->group.material->materialName, "A");
    // With groups: by name from the head on; no match before the last takes the last.
    ASSERT_EQ(meshes[1]->groupCount, 4);
    std::vector<std::string> groupMaterials;
    // The first group is embedded in the mesh, and later ones are reached through next.
    for (RtFaceGroup* g = &meshes[1]->group; g; g = g->next) groupMaterials.push_back(g->material->materialName);
    // "missing" gets "A" because the search runs from the head to the last entry and falls back to
    // that last entry when nothing matches.
    EXPECT_EQ(groupMaterials, (std::vector<std::string>{"B", "A", "plastic", "A"}));
    EXPECT_EQ(meshes[1]->group.faceCount, 1);
    EXPECT_EQ(meshes[1]->group.faces[0], 0);
    // The Surface recorded for a mesh is that of its first group's material.
    RtScene* attr = p->head()->find(kAttributeID)->next->find(kAttributeID);
    EXPECT_STREQ(static_cast<RtAttributeData*>(attr->payload)->value, "groups");
    RtNameData* surface = static_cast<RtNameData*>(attr->next->payload);
    EXPECT_STREQ(surface->name, "paintedplastic");
    RtColorData* colour = static_cast<RtColorData*>(attr->next->next->next->payload);
    // The colour comes from group 0's material "B". Its diffuse of 255, 0, 0 gives g = 0.
    EXPECT_EQ(colour->g, 0.0f);  // B's diffuse (255, 0, 0)
}

TEST(TparseKovex, FileWithoutMaterialsUsesPlastic)
{
    auto p = parseBytes(scene([](KvxWriter& w) { writeMesh(w, mesh("m")); }));
    ASSERT_EQ(p->result, 1);
    // With no material chunks, the list holds only the built-in "plastic".
    EXPECT_EQ(p->materialNames(), std::vector<std::string>{"plastic"});
    auto meshes = p->meshes();
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_STREQ(meshes[0]->group.material->name, "plastic");
    RtNameData* surface = static_cast<RtNameData*>(p->head()->find(kAttributeID)->next->payload);
    EXPECT_STREQ(surface->name, "plastic");
    // That Surface is plain "plastic" with no parameters.
    EXPECT_EQ(surface->count, 0);
    // No texture requests.
    EXPECT_EQ(p->head()->find(kMakeTextureID), nullptr);
}

TEST(TparseKovex, MeshPayloadTakesTheRecord)
{
    MeshSpec m = mesh("hiddenOne", {{"x", {1, 0}}});
    m.hidden = true;
    // Three rows of rotation followed by a translation row of (2, 3, 4).
    const float rows[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4};
    m.matrix = rows;
    MeshSpec noUv = mesh("plain");
    // Clearing the UVs makes the second mesh record no texture coordinates.
    noUv.uvs.clear();
    auto p = parseBytes(scene([&](KvxWriter& w) {
        writeMesh(w, m);
        writeMesh(w, noUv);
    }));
    auto meshes = p->meshes();
    ASSERT_EQ(meshes.size(), 2u);
    RtMaterialPointsPolygons* a = meshes[0];
    EXPECT_EQ(a->hidden, 1);
    EXPECT_EQ(a->polygonCount, 2);
    EXPECT_EQ(a->vertexListCount, 4);
    EXPECT_EQ(a->uvListCount, 4);
    EXPECT_EQ(a->positionToken, RI_P);
    EXPECT_EQ(a->textureToken, RI_ST);
    EXPECT_EQ(a->normals, nullptr);
    // The faces are triangles, so every count is 3. vertexIndices[3] is face 1's first index, 1.
    EXPECT_EQ(a->vertexCounts[1], 3);
    EXPECT_EQ(a->vertexIndices[3], 1);
    // Positions are flat, three floats per vertex, so index 3 is vertex 1's x. (1, 0, 0) becomes
    // (-1, 0, -0).
    EXPECT_EQ(a->positions[3], -1.0f);  // (1, 0, 0) -> (-1, 0, -0)
    // Index 5 is vertex 2's t. Its UV (0, 1) is stored as (0, 0).
    EXPECT_EQ(a->textures[5], 0.0f);    // (0, 1) -> (0, 0)
    // The translation row lands in row 3 with x negated, so 2 becomes -2.
    EXPECT_EQ(a->matrix.matrix[3][0], -2.0f);
    EXPECT_EQ(a->group.faceCount, 2);
    EXPECT_EQ(meshes[1]->hidden, 0);
    // Without UVs, both the token and the array are null and the count is 0.
    EXPECT_EQ(meshes[1]->textureToken, nullptr);
    EXPECT_EQ(meshes[1]->textures, nullptr);
    EXPECT_EQ(meshes[1]->uvListCount, 0);
}

TEST(TparseKovex, NodeTreeCamerasAndLights)
{
    auto p = parseBytes(scene([](KvxWriter& w) {
        writeMesh(w, mesh("m1"));
        writeCamera(w, "cam1", {0, -10, 0}, {0, 0, 0}, 0, 35);
        writeMaterial(w, material("A"));
        writeLight(w, "sun");
        writeCamera(w, "cam2", {100, 100, 100}, {0, 0, 0}, 10, 50);
        writeMaterial(w, material("B"));
        writeMesh(w, mesh("m2"));
    }));
    ASSERT_EQ(p->result, 1);
    EXPECT_STREQ(sceneTreeRoot->name, "world");
    // A camera goes before the first child, which always stays first: so it is
    // linked right after it, and a later camera lands before an earlier one.
    EXPECT_EQ(p->rootChildren(),
              (std::vector<std::string>{"2:Materials", "5:cam2", "5:cam1", "6:sun", "1:m1", "1:m2"}));
    // Tree material nodes follow file order, A then B, unlike the reversed material list.
    EXPECT_EQ(Parsed::children(sceneTreeRoot->firstChild), (std::vector<std::string>{"3:A", "3:B"}));
    // Material nodes refer to the list's materials; mesh nodes to the recorded payloads.
    EXPECT_EQ(sceneTreeRoot->firstChild->firstChild->data, materialList->next->next);
    auto meshes = p->meshes();
    RtNodeData* m1 = sceneTreeRoot->findByName("m1");
    EXPECT_EQ(m1->data, meshes[0]);
    // Only the first file camera replaces the default camera's values.
    RtCameraData* cam1 = static_cast<RtCameraData*>(sceneTreeRoot->findByName("cam1")->data);
    EXPECT_EQ(cam1->from[1], 0.0f);
    // The file camera's from (0, -10, 0) is stored as (-0, 0, 10).
    EXPECT_EQ(cam1->from[2], 10.0f);  // (0, -10, 0) -> (-0, 0, 10)
    RtCameraData* def = p->kovex()->defaultCamera;
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(p->kovex()->cameraFromFile, 1);
    // The default camera holds cam1's values, not cam2's, which shows that only the first file
    // camera is copied.
    EXPECT_EQ(def->from[2], 10.0f);
    EXPECT_EQ(def->to[2], 0.0f);
    // A light object records nothing.
    int lights = 0;
    // The two LightSource nodes are the fixed ambient and distant lights. "sun" adds none.
    for (RtScene* n = p->head(); n; n = n->next) lights += n->type == kLightSourceID;
    EXPECT_EQ(lights, 2);
}

TEST(TparseKovex, DefaultCameraFitAndClippingWithoutAFileCamera)
{
    auto p = parseBytes(scene([](KvxWriter& w) { writeMesh(w, mesh("m")); }));
    RtCameraData* def = p->kovex()->defaultCamera;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(def->from[i], 0.0f);
        EXPECT_EQ(def->to[i], 0.0f);
    }
    RtFloatArray* clip = static_cast<RtFloatArray*>(p->head()->find(kClippingID)->payload);
    // With this mesh and no file camera, the clipping node's two values come out equal.
    EXPECT_EQ(clip->values[0], clip->values[1]);
}

TEST(TparseKovex, FactoryMagicAndFilters)
{
    // Only the first two bytes differ across the six-byte cases. The one-byte input and the empty
    // input are too short and are rejected.
    for (auto [bytes, accepted] :
         {std::pair{std::vector<uint8_t>{0x4D, 0x4D, 6, 0, 0, 0}, true},
          std::pair{std::vector<uint8_t>{0xAA, 0x3D, 6, 0, 0, 0}, true},
          std::pair{std::vector<uint8_t>{0xC2, 0x3D, 6, 0, 0, 0}, true},
          std::pair{std::vector<uint8_t>{0x4D, 0x4C, 6, 0, 0, 0}, false}, std::pair{std::vector<uint8_t>{0x4D}, false},
          std::pair{std::vector<uint8_t>{}, false}}) {
        KvxMemFile file(bytes);
        std::unique_ptr<TparseScene> parser(TparseScene::create(file.source()));
        EXPECT_EQ(parser != nullptr, accepted) << bytes.size();
    }
    LclTparseFile noContext;
    // A source with no file open, or no source at all, yields no parser.
    EXPECT_EQ(TparseScene::create(&noContext), nullptr);
    EXPECT_EQ(TparseScene::create(nullptr), nullptr);

    TparseKovex parser(nullptr);
    // Without a source, parse fails and returns 0.
    EXPECT_EQ(parser.parse(), 0);
    EXPECT_EQ(parser.isFiltered("x"), 0);
    EXPECT_EQ(parser.isFiltered(nullptr), 0);
    parser.addFilterName("x");
    // A null filter name changes nothing: afterwards only "x" and "y" match.
    parser.addFilterName(nullptr);
    parser.addFilterList(new RtNameList("y"));
    EXPECT_EQ(parser.isFiltered("x"), 1);
    EXPECT_EQ(parser.isFiltered("y"), 1);
    EXPECT_EQ(parser.isFiltered("z"), 0);

    // A filtered name skips its object.
    KvxMemFile file(scene([](KvxWriter& w) {
        writeMesh(w, mesh("hide"));
        writeMesh(w, mesh("show"));
    }));
    std::unique_ptr<TparseScene> filtered(TparseScene::create(file.source()));
    filtered->addFilterName("hide");
    ASSERT_EQ(filtered->parse(), 1);
    // The filtered mesh has no node in the tree. The Materials group is still the first child.
    EXPECT_EQ(Parsed::children(sceneTreeRoot), (std::vector<std::string>{"2:Materials", "1:show"}));
}

TEST(TparseBase, ByteSourceReads)
{
    // Layout in order: byte 1, little-endian short 0x1234, little-endian int 0x12345678, float
    // 1.0, the line "hi\n", spaces before the word "word", one space, then three colour bytes.
    std::vector<uint8_t> bytes = {1,   0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0,   0,   0x80, 0x3F, 'h',
                                  'i', '\n', ' ',  ' ',  'w',  'o',  'r',  'd', ' ', 10,   20,   30};
    KvxMemFile file(bytes);
    LclTparseFile* src = file.source();
    unsigned char b;
    int16_t s;
    int32_t i;
    float f;
    char line[8], word[8];
    ASSERT_TRUE(src->readByte(&b));
    EXPECT_EQ(b, 1);
    ASSERT_TRUE(src->readShort(&s));
    EXPECT_EQ(s, 0x1234);
    ASSERT_TRUE(src->readInt(&i));
    EXPECT_EQ(i, 0x12345678);
    ASSERT_TRUE(src->readFloat(&f));
    EXPECT_EQ(f, 1.0f);
    // The limit 7 leaves room in the 8-byte buffer for the NUL. The newline is not kept.
    EXPECT_EQ(src->readLine(line, 7), 1);
    EXPECT_STREQ(line, "hi");
    // readWord skips the leading spaces and stops at the space after the word. The colour read
    // then starts at the byte 10.
    EXPECT_EQ(src->readWord(word, 7), 1);
    EXPECT_STREQ(word, "word");
    float c[3];
    ASSERT_TRUE(src->readColor24(c));
    // Colour bytes come back as their raw values, 10, 20 and 30, with no scaling.
    EXPECT_EQ(c[2], 30.0f);
    // At the end, read returns 0, and so do a zero count and a null buffer.
    EXPECT_EQ(src->read(&b, 1), 0);
    EXPECT_EQ(src->read(&b, 0), 0);
    EXPECT_EQ(src->read(nullptr, 1), 0);
    EXPECT_EQ(src->tell(), static_cast<long>(bytes.size()));
    // Byte 1 is the start of the short. With swapping on, the same two bytes read as 0x3412.
    EXPECT_TRUE(src->seek(1));
    src->setSwapBytes(1);
    EXPECT_EQ(src->swapBytes(), 1);
    ASSERT_TRUE(src->readShort(&s));
    EXPECT_EQ(s, 0x3412);
    // rewind goes back to position 0 and also turns byte swapping off.
    EXPECT_TRUE(src->rewind());
    EXPECT_EQ(src->swapBytes(), 0);
    EXPECT_EQ(src->tell(), 0);
}

TEST(LclTparseFile, OwnFileAndPathParts)
{
    std::string path = testing::TempDir() + "kvx_source_test.bin";
    KvxWriter w;
    w.u32(0xDEADBEEF);
    ASSERT_TRUE(w.writeTo(path));
    // Building from a path opens that file for reading.
    LclTparseFile src(path.c_str());
    ASSERT_NE(src.file, nullptr);
    uint32_t v;
    ASSERT_TRUE(src.readUInt(&v));
    EXPECT_EQ(v, 0xDEADBEEFu);
    // A read past the end fails and returns 0.
    EXPECT_EQ(src.readUInt(&v), 0);  // at the end
    EXPECT_TRUE(src.rewind());
    EXPECT_EQ(src.tell(), 0);
    EXPECT_TRUE(src.seek(2));
    // A negative offset is refused.
    EXPECT_FALSE(src.seek(-1));
    EXPECT_EQ(src.swapBytes(), 0);
    EXPECT_EQ(src.open(nullptr), 0);
    // After open(nullptr) fails, no file is open: tell reports -1 and rewind fails.
    EXPECT_EQ(src.tell(), -1);
    EXPECT_EQ(src.rewind(), 0);

    LclTparseFile parts("disk:folder:file.kvx");  // does not open; the path is kept
    std::string dir, name;
    parts.directoryPart(&dir);
    parts.namePart(&name);
    // The directory part is everything before the last colon, and the name part is what follows
    // it.
    EXPECT_EQ(dir, "disk:folder");
    EXPECT_EQ(name, "file.kvx");
    LclTparseFile plain("plain.kvx");
    plain.directoryPart(&dir);
    plain.namePart(&name);
    // A path with no colon gives an empty directory and the whole path as the name.
    EXPECT_EQ(dir, "");
    EXPECT_EQ(name, "plain.kvx");
    // A null output pointer is ignored.
    plain.namePart(nullptr);
    LclTparseFile none;
    none.namePart(&name);
    // With no path, namePart leaves its output holding the value from the earlier call.
    EXPECT_EQ(name, "plain.kvx");  // untouched without a path
    std::remove(path.c_str());
}

TEST(TparseKovex, OneTexturedTriangleFileIsSmallAndComplete)
{
    std::vector<uint8_t> bytes = texturedTriangle();
    // The fixture has one textured triangle and fits in under 200 bytes.
    EXPECT_LT(bytes.size(), 200u);
    auto p = parseBytes(bytes);
    ASSERT_EQ(p->result, 1);
    // The built-in "plastic" is ahead of the file's only material, "mat".
    EXPECT_EQ(p->materialNames(), (std::vector<std::string>{"plastic", "mat"}));
    auto meshes = p->meshes();
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->uvListCount, 3);
    EXPECT_STREQ(meshes[0]->group.material->texturename, "tex.png");
    EXPECT_STREQ(static_cast<RtTextureData*>(p->head()->next->payload)->texture, "tex.png");
}
