// Flat storage of a node's attribute values, laid out per node type.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HObject.h>
#include <hevra/HString.h>

#include <vector>

namespace hevra::scene {

struct TypedValue {
    HString str;
    HStringArray strings;
    HObject data;
};

// Elements of one array attribute, sorted by logical index.
struct ArrayValue {
    std::vector<int> indices;
    std::vector<double> words;  // indices.size() elements of the type's element size

    // Position of a logical index, or -1.
    int find(int logical) const;
};

struct ValueStore {
    std::vector<double> words;  // numeric values, matrices; 8-byte aligned
    std::vector<TypedValue> typed;
    std::vector<ArrayValue> arrays;

    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(words.data()); }
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(words.data()); }
    // Copies without allocating when the sizes already match.
    void assign(const ValueStore& other);
};

}  // namespace hevra::scene
