/*
 * Holds the out-of-line parts of attribute records and the raw helpers that keep numbers in typed
 * leaf storage. valueKindSize gives the bytes per value kind, writeNumber narrows a double into a
 * kind's representation, and readNumber widens it back. ArrayValue::find looks up a logical index
 * in a sorted list, and ValueStore::assign copies one store into another while reusing storage
 * where sizes allow. The leaf helpers copy through memcpy, so the byte pointer needs no particular
 * alignment.
 */
#include "scene/Attribute.h"

#include "scene/ValueStore.h"

#include <algorithm>
#include <cstring>

namespace hevra::scene {

using namespace hevra::sdk;

ObjectRecord::~ObjectRecord() = default;

// Children are shared_ptr and can outlive this attribute. Their parent pointer is cleared so it
// cannot dangle, but only where it still points here.
Attribute::~Attribute()
{
    for (auto& c : children)
        if (c && c->parent == this) c->parent = nullptr;
}

// The walk starts at a's parent, so an attribute is not its own ancestor and a null argument gives
// false. It climbs parent links to the root.
bool Attribute::isAncestorOf(const Attribute* a) const
{
    for (const Attribute* p = a ? a->parent : nullptr; p; p = p->parent)
        if (p == this) return true;
    return false;
}

// Depth-first in child order. A compound adds only its descendants. A childless attribute that is
// neither numeric nor an enum (message, matrix, typed) adds nothing.
void Attribute::leaves(std::vector<const Attribute*>& out) const
{
    if (children.empty()) {
        if (kind == AttrKind::numeric || kind == AttrKind::enumeration) out.push_back(this);
        return;
    }
    for (const auto& c : children) c->leaves(out);
}

// Unknown kinds give 0. vkChar is fixed at one byte.
int valueKindSize(unsigned char kind)
{
    switch (kind) {
        case vkBool:
            return sizeof(bool);
        case vkChar:
            return 1;
        case vkShort:
            return sizeof(short);
        case vkInt:
            return sizeof(int);
        case vkFloat:
            return sizeof(float);
        case vkDouble:
            return sizeof(double);
        case vkAddr:
            return sizeof(void*);
        case vkFloatMatrix:
            return sizeof(HFloatMatrix);
        case vkMatrix:
            return sizeof(HMatrix);
        default:
            return 0;
    }
}

// Matrix kinds and unknown kinds write nothing. vkAddr always stores a null pointer, whatever v
// is.
void writeNumber(unsigned char* p, unsigned char kind, double v)
{
    switch (kind) {
        case vkBool: {
            bool b = v != 0.0;
            std::memcpy(p, &b, sizeof b);
            break;
        }
        case vkChar: {
            char c = static_cast<char>(static_cast<int>(v));
            std::memcpy(p, &c, 1);
            break;
        }
        case vkShort: {
            short s = static_cast<short>(v);
            std::memcpy(p, &s, sizeof s);
            break;
        }
        case vkInt: {
            // Clamps to the int range before casting: 3e9 stores 2147483647 and -3e9 stores
            // -2147483648. NaN fails both comparisons and would reach the cast, so the next line
            // replaces it with 0.
            int i = v >= 2147483647.0 ? 2147483647 : (v <= -2147483648.0 ? -2147483647 - 1 : static_cast<int>(v));
            if (v != v) i = 0;
            std::memcpy(p, &i, sizeof i);
            break;
        }
        case vkFloat: {
            float f = static_cast<float>(v);
            std::memcpy(p, &f, sizeof f);
            break;
        }
        case vkDouble:
            std::memcpy(p, &v, sizeof v);
            break;
        case vkAddr: {
            void* a = nullptr;
            std::memcpy(p, &a, sizeof a);
            break;
        }
        default:
            break;
    }
}

// vkAddr, matrix and unknown kinds read back as 0.0.
double readNumber(const unsigned char* p, unsigned char kind)
{
    switch (kind) {
        case vkBool: {
            bool b;
            std::memcpy(&b, p, sizeof b);
            return b ? 1.0 : 0.0;
        }
        case vkChar: {
            char c;
            std::memcpy(&c, p, 1);
            return c;
        }
        case vkShort: {
            short s;
            std::memcpy(&s, p, sizeof s);
            return s;
        }
        case vkInt: {
            int i;
            std::memcpy(&i, p, sizeof i);
            return i;
        }
        case vkFloat: {
            float f;
            std::memcpy(&f, p, sizeof f);
            return f;
        }
        case vkDouble: {
            double d;
            std::memcpy(&d, p, sizeof d);
            return d;
        }
        default:
            return 0.0;
    }
}

// indices must stay sorted ascending, because lower_bound relies on it. The result is a position
// in indices, or -1 when absent. For example, with {1, 4, 9}, find(4) is 1 and find(5) is -1.
int ArrayValue::find(int logical) const
{
    auto it = std::lower_bound(indices.begin(), indices.end(), logical);
    return it != indices.end() && *it == logical ? static_cast<int>(it - indices.begin()) : -1;
}

// Makes this store equal to other. Words of equal length are copied in place, without
// reallocating. The emptiness checks skip work when both sides have nothing in that part.
void ValueStore::assign(const ValueStore& other)
{
    if (words.size() == other.words.size())
        std::memcpy(words.data(), other.words.data(), words.size() * sizeof(double));
    else
        words = other.words;
    if (!other.typed.empty() || !typed.empty()) typed = other.typed;
    if (!other.arrays.empty() || !arrays.empty()) {
        // Resizes only when the counts differ. Each existing ArrayValue then assigns in place and
        // keeps its vectors' capacity.
        if (arrays.size() != other.arrays.size()) arrays.resize(other.arrays.size());
        for (size_t i = 0; i < arrays.size(); ++i) {
            arrays[i].indices.assign(other.arrays[i].indices.begin(), other.arrays[i].indices.end());
            arrays[i].words.assign(other.arrays[i].words.begin(), other.arrays[i].words.end());
        }
    }
    if (!other.innerArrays.empty() || !innerArrays.empty()) innerArrays = other.innerArrays;
    if (!other.typedElements.empty() || !typedElements.empty()) typedElements = other.typedElements;
}

}  // namespace hevra::scene
