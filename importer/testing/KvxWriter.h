// A small KVX writer for tests, benchmarks and fuzz seeds.
//
// A chunk is a u16 id and a u32 length counting its 6 header bytes, then its
// payload and children, all little-endian. begin()/end() nest chunks and patch
// their lengths; hooks write a chosen length instead, truncate the bytes or
// append raw bytes, so that damaged files can be made as easily as good ones.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace kvxtest {

class KvxWriter {
public:
    // Opens a chunk; its length is patched by end().
    KvxWriter& begin(uint16_t id)
    {
        u16(id);
        open_.push_back(bytes_.size() - 2);
        u32(0);
        return *this;
    }
    // Closes the innermost chunk with its true length.
    KvxWriter& end()
    {
        size_t start = open_.back();
        return endWithLength(static_cast<uint32_t>(bytes_.size() - start));
    }
    // Closes the innermost chunk but writes `length` as its length.
    KvxWriter& endWithLength(uint32_t length)
    {
        size_t start = open_.back();
        open_.pop_back();
        put32At(start + 2, length);
        return *this;
    }
    // A chunk with a raw payload and its true length.
    KvxWriter& chunk(uint16_t id, const std::vector<uint8_t>& payload = {})
    {
        begin(id);
        raw(payload);
        return end();
    }
    // A chunk header with any length, and nothing else.
    KvxWriter& header(uint16_t id, uint32_t length)
    {
        u16(id);
        return u32(length);
    }

    KvxWriter& u8(uint8_t v)
    {
        bytes_.push_back(v);
        return *this;
    }
    KvxWriter& u16(uint16_t v)
    {
        u8(static_cast<uint8_t>(v & 0xFF));
        return u8(static_cast<uint8_t>(v >> 8));
    }
    KvxWriter& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    KvxWriter& f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    // A text with its NUL.
    KvxWriter& str(const std::string& s)
    {
        for (char c : s) u8(static_cast<uint8_t>(c));
        return u8(0);
    }
    // Bytes as given (no NUL added).
    KvxWriter& raw(const std::vector<uint8_t>& data)
    {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    KvxWriter& raw(const std::string& data) { return raw(std::vector<uint8_t>(data.begin(), data.end())); }

    // Hooks.
    KvxWriter& truncate(size_t size)
    {
        if (size < bytes_.size()) bytes_.resize(size);
        return *this;
    }
    KvxWriter& append(const std::vector<uint8_t>& data) { return raw(data); }
    void put32At(size_t offset, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
    }

    size_t size() const { return bytes_.size(); }
    size_t depth() const { return open_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    bool writeTo(const std::string& path) const
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        bool ok = std::fwrite(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
        return std::fclose(f) == 0 && ok;
    }

private:
    std::vector<uint8_t> bytes_;
    std::vector<size_t> open_;
};

// --- scene pieces ------------------------------------------------------------------

struct Vec3 {
    float x, y, z;
};

struct Face {
    uint16_t a, b, c, flags;
};

struct FaceGroup {
    std::string material;
    std::vector<uint16_t> faces;
};

struct MeshSpec {
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Face> faces;
    std::vector<std::pair<float, float>> uvs;  // written only when not empty
    std::vector<FaceGroup> groups;
    bool hidden = false;
    const float* matrix = nullptr;  // 12 floats (4 rows of 3) when set
};

struct MaterialSpec {
    std::string name;
    bool hasName = true;
    uint8_t diffuse[3] = {255, 255, 255};
    bool hasDiffuse = false;
    uint8_t specular[3] = {255, 255, 255};
    bool hasSpecular = false;
    int transparency = -1;  // percent, written when >= 0
    std::string texture;    // a texture map chunk when not empty
};

inline MaterialSpec namedMaterial(const std::string& name)
{
    MaterialSpec m;
    m.name = name;
    return m;
}

inline void writeColorChunk(KvxWriter& w, uint16_t id, const uint8_t rgb[3])
{
    w.begin(id).chunk(0x0011, {rgb[0], rgb[1], rgb[2]}).end();
}

inline void writeMaterial(KvxWriter& w, const MaterialSpec& m)
{
    w.begin(0xAFFF);
    if (m.hasName) w.begin(0xA000).str(m.name).end();
    if (m.hasDiffuse) writeColorChunk(w, 0xA020, m.diffuse);
    if (m.hasSpecular) writeColorChunk(w, 0xA030, m.specular);
    if (m.transparency >= 0) {
        w.begin(0xA050).begin(0x0030).u16(static_cast<uint16_t>(m.transparency)).end().end();
    }
    if (!m.texture.empty()) w.begin(0xA200).begin(0xA300).str(m.texture).end().end();
    w.end();
}

inline void writeMeshBody(KvxWriter& w, const MeshSpec& m)
{
    w.begin(0x4100);
    w.begin(0x4110).u16(static_cast<uint16_t>(m.vertices.size()));
    for (const Vec3& v : m.vertices) w.f32(v.x).f32(v.y).f32(v.z);
    w.end();
    if (!m.uvs.empty()) {
        w.begin(0x4140).u16(static_cast<uint16_t>(m.uvs.size()));
        for (const auto& uv : m.uvs) w.f32(uv.first).f32(uv.second);
        w.end();
    }
    w.begin(0x4120).u16(static_cast<uint16_t>(m.faces.size()));
    for (const Face& f : m.faces) w.u16(f.a).u16(f.b).u16(f.c).u16(f.flags);
    for (const FaceGroup& g : m.groups) {
        w.begin(0x4130).str(g.material).u16(static_cast<uint16_t>(g.faces.size()));
        for (uint16_t f : g.faces) w.u16(f);
        w.end();
    }
    w.end();
    if (m.matrix) {
        w.begin(0x4160);
        for (int i = 0; i < 12; ++i) w.f32(m.matrix[i]);
        w.end();
    }
    w.end();
}

inline void writeMesh(KvxWriter& w, const MeshSpec& m)
{
    w.begin(0x4000).str(m.name);
    writeMeshBody(w, m);
    if (m.hidden) w.chunk(0x4010);
    w.end();
}

inline void writeCamera(KvxWriter& w, const std::string& name, Vec3 position, Vec3 target, float bank, float lens)
{
    w.begin(0x4000).str(name).begin(0x4700);
    w.f32(position.x).f32(position.y).f32(position.z);
    w.f32(target.x).f32(target.y).f32(target.z);
    w.f32(bank).f32(lens);
    w.end().end();
}

inline void writeLight(KvxWriter& w, const std::string& name)
{
    w.begin(0x4000).str(name).begin(0x4600).f32(0).f32(0).f32(0).end().end();
}

// An object `name` holding the triangle (1, 2, 3), (4, 5, 6), (7, 8, 10)
// with the uvs (0.25, 0.5), (1, 0), (0, 1) and one face group of `material`.
// Its vertex, uv, face and face-material chunks are whole but the one of id
// `shortId`, written with `length` as its length and its data after its
// header all the same (a length of 1 to 5 ends inside its own header). The
// vertex and uv lists say they hold `vertexCount` and `uvCount` records.
inline void writeTriangleWithLength(KvxWriter& w, const std::string& name, const std::string& material,
                                    uint16_t shortId, uint32_t length, uint16_t vertexCount = 3,
                                    uint16_t uvCount = 3)
{
    auto open = [&](uint16_t id) -> KvxWriter& { return id == shortId ? w.header(id, length) : w.begin(id); };
    auto close = [&](uint16_t id) {
        if (id != shortId) w.end();
    };
    w.begin(0x4000).str(name).begin(0x4100);
    open(0x4110).u16(vertexCount).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).f32(7).f32(8).f32(10);
    close(0x4110);
    open(0x4140).u16(uvCount).f32(0.25f).f32(0.5f).f32(1).f32(0).f32(0).f32(1);
    close(0x4140);
    open(0x4120).u16(1).u16(0).u16(1).u16(2).u16(0);
    open(0x4130).str(material).u16(1).u16(0);
    close(0x4130);
    close(0x4120);
    w.end().end();
}

// Opens the main chunk and the editor chunk; close both with finish().
inline KvxWriter& start(KvxWriter& w)
{
    return w.begin(0x4D4D).begin(0x3D3D);
}

inline KvxWriter& finish(KvxWriter& w)
{
    while (w.depth() > 0) w.end();
    return w;
}

// One material ("mat" with texture "tex.png") and one textured triangle ("tri").
inline std::vector<uint8_t> texturedTriangle()
{
    KvxWriter w;
    start(w);
    MaterialSpec m;
    m.name = "mat";
    m.texture = "tex.png";
    writeMaterial(w, m);
    MeshSpec mesh;
    mesh.name = "tri";
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.faces = {{0, 1, 2, 0}};
    mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
    mesh.groups = {{"mat", {0}}};
    writeMesh(w, mesh);
    finish(w);
    return w.bytes();
}

}  // namespace kvxtest
