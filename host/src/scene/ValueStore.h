// Flat storage of a node's attribute values, laid out per node type.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HObject.h>
#include <hevra/HString.h>

#include <map>
#include <tuple>
#include <utility>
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
    // Arrays inside elements of another array: `arrays` holds those of outer
    // element 0, this map the others, by (array index, outer logical index).
    std::map<std::pair<int, int>, ArrayValue> innerArrays;
    // Strings and string arrays inside array elements, by (slot, outer
    // logical index or -1, element logical index). Missing: the default.
    std::map<std::tuple<int, int, int>, TypedValue> typedElements;

    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(words.data()); }
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(words.data()); }
    // Copies without allocating when the sizes already match.
    void assign(const ValueStore& other);
};

}  // namespace hevra::scene
