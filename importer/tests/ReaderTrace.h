// Reader event traces for the tests: one text line per callback event.
#pragma once

#include "KvxMemFile.h"
#include "KvxWriter.h"
#include "kvxReader.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace kvxtest {

// Formats three floats with %g, so 1.0 prints as 1 and 0.5 as 0.5; expected strings in the tests
// are built the same way.
inline std::string fmt3(const float* v)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%g,%g,%g", v[0], v[1], v[2]);
    return buf;
}

// Gathers one text line per reader callback plus copies of mesh data, so a test can compare a
// whole run as strings and arrays.
struct Trace {
    std::vector<std::string> events;
    std::set<std::string> skipNames;  // event 6 answers 1 for these
    // Copies of the last mesh record's arrays, taken at event 2.
    std::vector<float> vertices, uvs;
    std::vector<int> indices;
    std::vector<std::vector<uint16_t>> groupFaces;
    // Stays all zero until a mesh event copies the mesh matrix in.
    float matrix[16] = {};

    // Gets the Trace through user; returns 1 only for a filter event whose name is in skipNames
    // and 0 for every other event.
    static int callback(int event, void* record, void* user)
    {
        Trace* t = static_cast<Trace*>(user);
        switch (event) {
            case kvxEventBegin:
                t->events.push_back("begin");
                break;
            case kvxEventEnd:
                t->events.push_back("end");
                break;
            case kvxEventFilter: {
                std::string name = static_cast<const char*>(record);
                t->events.push_back("filter " + name);
                // Answering 1 is what makes the reader skip the named object.
                return t->skipNames.count(name) ? 1 : 0;
            }
            case kvxEventMaterial: {
                const kvxMaterial* m = static_cast<const kvxMaterial*>(record);
                // A null name, shader or texture prints as (null), which is how a material without
                // a name chunk shows up.
                t->events.push_back(std::string("material ") + (m->name ? m->name : "(null)") +
                                    " shader=" + (m->shader ? m->shader : "(null)") + " d=" + fmt3(m->diffuse) +
                                    " s=" + fmt3(m->specular) + " o=" + fmt3(m->opacity) +
                                    " tex=" + (m->texture ? m->texture : "(null)"));
                break;
            }
            case kvxEventMesh:
            case kvxEventLight:
            case kvxEventCamera: {
                const kvxObject* o = static_cast<const kvxObject*>(record);
                std::string kind = event == kvxEventMesh ? "mesh " : event == kvxEventLight ? "light " : "camera ";
                std::string line = kind + (o->name ? o->name : "(null)");
                if (event == kvxEventMesh) {
                    line += " faces=" + std::to_string(o->faceCount) + " verts=" + std::to_string(o->vertexCount) +
                            " uvs=" + std::to_string(o->uvCount) + " groups=" + std::to_string(o->groupCount) +
                            " hidden=" + std::to_string(o->hidden);
                    // Sizes come from the counts: three floats per vertex, two per uv, three
                    // indices per face.
                    t->vertices.assign(o->vertices, o->vertices + 3 * o->vertexCount);
                    t->uvs.assign(o->uvs, o->uvs + 2 * o->uvCount);
                    t->indices.assign(o->faceIndices, o->faceIndices + 3 * o->faceCount);
                    t->groupFaces.clear();
                    // The first group is held in the object itself and later ones follow next; the
                    // loop stops at groupCount or at a null link, whichever comes first.
                    const kvxFaceGroup* g = &o->group;
                    for (int i = 0; i < o->groupCount && g; ++i, g = g->next) {
                        t->groupFaces.emplace_back(g->faces, g->faces + g->count);
                        line += std::string(" [") + (g->name ? g->name : "(null)") + "]";
                    }
                    std::copy(o->matrix, o->matrix + 16, t->matrix);
                } else if (event == kvxEventCamera) {
                    if (o->camera) {
                        char buf[64];
                        std::snprintf(buf, sizeof buf, " bank=%g lens=%g", o->camera->bank, o->camera->lens);
                        line += " pos=" + fmt3(o->camera->position) + " target=" + fmt3(o->camera->target) + buf;
                    } else {
                        // A camera event without its record is logged as (no record) instead of
                        // reading through null.
                        line += " (no record)";
                    }
                    line += " hidden=" + std::to_string(o->hidden);
                }
                t->events.push_back(line);
                break;
            }
            default:
                // Any other event is logged by number, so unexpected events still show up in a
                // comparison.
                t->events.push_back("event " + std::to_string(event));
        }
        return 0;
    }
};

// Runs the reader over the bytes; returns its result and fills the trace.
inline int readTrace(const std::vector<uint8_t>& bytes, Trace& trace)
{
    KvxMemFile file(bytes);
    // The memory file lives only for this call; the trace keeps copied strings and arrays, not
    // pointers into the reader's records.
    return kvxReadFile(file.context(), &Trace::callback, &trace, 0);
}

}  // namespace kvxtest
