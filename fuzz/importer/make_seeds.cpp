// Writes the seed corpus of kvx_fuzz with the test writer:
//   kvx_fuzz_seeds <directory>
#include "KvxWriter.h"

#include <cstdio>
#include <string>

using namespace kvxtest;

namespace {

// A square made of two triangles, with four vertices and a uv for each; each face entry carries a
// fourth value (0 and 7) beside its three vertex indices.
MeshSpec quad(const std::string& name)
{
    MeshSpec m;
    m.name = name;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    m.faces = {{0, 1, 2, 0}, {1, 3, 2, 7}};
    m.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    return m;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    int failures = 0;
    // Counts the files that could not be written; any failure makes the exit status 1.
    auto save = [&](const char* name, const KvxWriter& w) {
        if (!w.writeTo(dir + "/" + name)) ++failures;
    };

    {
        KvxWriter w;
        // texturedTriangle's bytes go in unchanged, with no start or finish around them.
        w.raw(texturedTriangle());
        save("textured_triangle.kvx", w);
    }
    {
        KvxWriter w;
        start(w);
        MaterialSpec a;
        a.name = "A";
        a.hasDiffuse = a.hasSpecular = true;
        a.diffuse[1] = 128;
        a.transparency = 25;
        writeMaterial(w, a);
        MaterialSpec b;
        b.name = "B";
        b.texture = "b.png";
        writeMaterial(w, b);
        MeshSpec m = quad("groups");
        // Group "none" names no material that was written, and it lists both faces, which groups A
        // and B also claim.
        m.groups = {{"A", {0}}, {"B", {1}}, {"none", {0, 1}}};
        const float rows[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
        // m.matrix points at the local array rows, which has to live until writeMesh below has
        // copied it out.
        m.matrix = rows;
        writeMesh(w, m);
        MeshSpec h = quad("hidden");
        h.hidden = true;
        writeMesh(w, h);
        finish(w);
        save("materials_groups.kvx", w);
    }
    {
        KvxWriter w;
        start(w);
        writeCamera(w, "cam", {0, -100, 20}, {0, 0, 0}, 15, 35);
        writeLight(w, "sun");
        // A 0x4000 chunk named "amb" whose only child is an empty 0x4680 chunk.
        w.begin(0x4000).str("amb").chunk(0x4680).end();
        writeCamera(w, "cam2", {5, 5, 5}, {0, 0, 0}, 0, 50);
        finish(w);
        // Written after finish(w), so this chunk follows everything else in the file.
        w.begin(0xB000).chunk(0xB00A, {1, 2, 3, 4}).end();
        save("cameras_lights.kvx", w);
    }
    {
        KvxWriter w;
        // No start(w) here: the file opens with a 0x3DAA chunk and a 0x3D3D chunk inside it.
        w.begin(0x3DAA).begin(0x3D3D);
        writeMesh(w, quad("alt"));
        finish(w);
        save("alt_magic.kvx", w);
    }
    {
        KvxWriter w;
        start(w);
        w.begin(0x4000).str("outer");
        writeLight(w, "inner");
        // Hand-built chunks: 0x4110 holds a u16 1 and three floats, and 0x4120 holds a u16 1 and
        // four u16 zeros.
        w.begin(0x4100)
            .begin(0x4110)
            .u16(1)
            .f32(1)
            .f32(2)
            .f32(3)
            .end()
            .begin(0x4120)
            .u16(1)
            .u16(0)
            .u16(0)
            .u16(0)
            .u16(0)
            .end()
            .end();
        // Closes the outer 0x4000 chunk, so the light and the hand-built chunks sit inside it.
        w.end();
        w.begin(0xAFFF).begin(0xA000).str("outerMat").end();
        writeMaterial(w, namedMaterial("inner"));
        w.begin(0xA050).begin(0x0031).f32(40).end().end();
        w.end();
        finish(w);
        save("nested.kvx", w);
    }
    {
        KvxWriter w;
        start(w);
        MeshSpec m = quad("short");
        // A third face whose index 65535 lies far past the four vertices, and uvs cut down to two,
        // so the counts no longer match the vertex list.
        m.faces.push_back({0, 1, 65535, 0});
        m.uvs.resize(2);
        writeMesh(w, m);
        // A bare header that claims length 3, which ends inside the header itself, followed by
        // eight 0x7F bytes.
        w.header(0x0002, 3).raw(std::vector<uint8_t>(8, 0x7F));
        finish(w);
        save("counts_and_short_chunk.kvx", w);
    }
    {
        KvxWriter w;
        w.raw(texturedTriangle());
        // Drops the last nine bytes of the triangle file.
        w.truncate(w.size() - 9);
        save("truncated.kvx", w);
    }
    {
        KvxWriter w;
        // Only three bytes, a u16 and a u8, which is less than a whole chunk header.
        w.u16(0x4D4D).u8(0x40);
        save("header_cut.kvx", w);
    }
    {
        // Walked chunks whose lengths run past their parent's end.
        KvxWriter light;
        writeLight(light, "after");
        KvxWriter w;
        w.begin(0x4D4D);
        // The headers come with no data after them, so their lengths (12, and 6 plus the light's
        // size) are only claims that carry the walk past the end of the parent.
        for (int i = 0; i < 4; ++i) w.header(0x3D3D, 12).header(0x3D3D, 6 + static_cast<uint32_t>(light.size()));
        w.raw(light.bytes());
        w.end();
        save("overshoot.kvx", w);
    }
    {
        // Damaged files of which nothing can be built: a material without a
        // name, then a chunk of length 0; a first material of length 1; an
        // object with faces and no vertex list, then a chunk of length 0.
        KvxWriter a;
        start(a);
        MaterialSpec nameless;
        nameless.hasName = false;
        writeMaterial(a, nameless);
        a.header(0x1234, 0);
        finish(a);
        save("damaged_nameless_material.kvx", a);
        KvxWriter b;
        // start returns the writer, so the header chains straight onto it.
        start(b).header(0xAFFF, 1);
        finish(b);
        save("material_length_one.kvx", b);
        KvxWriter c;
        start(c);
        MeshSpec facesOnly = quad("facesOnly");
        facesOnly.vertices.clear();
        writeMesh(c, facesOnly);
        c.header(0x1234, 0);
        finish(c);
        save("faces_without_vertices.kvx", c);
    }
    {
        // Stay chunks whose lengths (1 and 5) end inside their own headers,
        // read on from their data; the second file's uv count runs past the
        // mesh chunk.
        for (uint16_t uvCount : {uint16_t(4), uint16_t(400)}) {
            KvxWriter w;
            start(w);
            w.begin(0x4000).str("short").begin(0x4100);
            // The header lengths used below (1, 5, 3 and 2) all end inside the header, so each
            // chunk's contents follow it unclaimed: here a count of 4, then twelve floats.
            w.header(0x4110, 1).u16(4);
            for (int i = 0; i < 12; ++i) w.f32(static_cast<float>(i % 3));
            // With uvCount 400, the count asks for far more than the eight floats written after
            // it.
            w.header(0x4140, 5).u16(uvCount);
            for (int i = 0; i < 8; ++i) w.f32(0.5f);
            w.header(0x4120, 3).u16(2).u16(0).u16(1).u16(2).u16(0).u16(1).u16(3).u16(2).u16(7);
            w.header(0x4130, 2).str("m").u16(1).u16(1);
            w.end().end();
            writeCamera(w, "cam", {0, -10, 0}, {0, 0, 0}, 0, 35);
            finish(w);
            save(uvCount == 4 ? "stay_chunks_short.kvx" : "stay_chunks_short_overrun.kvx", w);
        }
    }
    {
        // An object inside an object and a material inside a material.
        KvxWriter w;
        start(w);
        w.begin(0x4000).str("outer");
        writeMesh(w, quad("inner"));
        // An empty 0x4010 chunk between the inner mesh and the inner camera, all inside the 0x4000
        // chunk named "outer".
        w.chunk(0x4010);
        writeCamera(w, "innerCam", {1, 2, 3}, {0, 0, 0}, 0, 35);
        w.end();
        w.begin(0xAFFF).begin(0xA000).str("outerMat").end();
        MaterialSpec inner = namedMaterial("innerMat");
        inner.texture = "t.png";
        writeMaterial(w, inner);
        w.end();
        finish(w);
        save("nested_read_in_place.kvx", w);
    }
    std::printf("%s\n", failures ? "failed" : "seeds written");
    return failures ? 1 : 0;
}
