// Values of the host command language.
//
// A value is nothing (a command or procedure that returns nothing), an int
// (32 bits, like the language's int), a float (a double), a string, or an
// array of one of those. Numbers become text the way the rest of the host
// writes them (hevra::text::formatInt and formatDouble), so a float passed to
// a command as text or joined to a string reads back to the same double.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

namespace hevra::lang {

enum class Kind { None, Int, Float, String, IntArray, FloatArray, StringArray };

// The language's name of a kind: "int", "float", "string", "int[]", ...,
// and "nothing" for None.
const char* kindName(Kind kind);

class Value {
public:
    Value() = default;
    Value(int v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::vector<int> v) : data_(std::move(v)) {}
    Value(std::vector<double> v) : data_(std::move(v)) {}
    Value(std::vector<std::string> v) : data_(std::move(v)) {}

    // The element kind of an array kind, the array kind of a scalar kind.
    static Kind elementKind(Kind arrayKind);
    static Kind arrayKind(Kind scalarKind);
    // The value a variable of this kind holds when declared without one.
    static Value defaultOf(Kind kind);

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNone() const { return kind() == Kind::None; }
    bool isNumber() const { return kind() == Kind::Int || kind() == Kind::Float; }
    bool isArray() const { return kind() >= Kind::IntArray; }

    // Direct access; only valid for the matching kind.
    int intValue() const { return std::get<int>(data_); }
    double floatValue() const { return std::get<double>(data_); }
    const std::string& stringValue() const { return std::get<std::string>(data_); }
    const std::vector<int>& intArray() const { return std::get<std::vector<int>>(data_); }
    const std::vector<double>& floatArray() const { return std::get<std::vector<double>>(data_); }
    const std::vector<std::string>& stringArray() const { return std::get<std::vector<std::string>>(data_); }
    std::vector<int>& intArray() { return std::get<std::vector<int>>(data_); }
    std::vector<double>& floatArray() { return std::get<std::vector<double>>(data_); }
    std::vector<std::string>& stringArray() { return std::get<std::vector<std::string>>(data_); }

    // Number of elements of an array; 0 for a scalar or nothing.
    size_t arraySize() const;
    // Element i of an array as a scalar value (i < arraySize()).
    Value element(size_t i) const;

    // Text of a value: an int in plain decimal, a float as formatDouble
    // writes it, a string as is, nothing as "". Array elements are joined
    // with one blank between them.
    std::string toString() const;

    // Strict conversions for commands that check their arguments. They fail
    // (return false, leave `out` alone) on nothing, arrays and text that is
    // not wholly a number.
    //   toNumber: int, float, or a string that is wholly a number as the
    //             language writes numbers ("12", "-0.5", "1e999", "nan").
    //   toInt:    as toNumber, and the number must be whole and fit in 32
    //             bits.
    //   toBool:   a number (non-zero is true) or one of the words true,
    //             false, on, off, yes, no.
    bool toNumber(double& out) const;
    bool toInt(int& out) const;
    bool toBool(bool& out) const;

    // The strings of an array of any kind (numbers as text), or the one
    // string of a scalar; empty for nothing.
    std::vector<std::string> toStringArray() const;

    // Same kind and same contents (floats compare by value; NaN equals NaN
    // so that values can be compared in tests).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    std::variant<std::monostate, int, double, std::string, std::vector<int>, std::vector<double>,
                 std::vector<std::string>>
        data_;
};

// Kind and contents, for test output: int 3, string "a\n", float[] {0.5, 1}.
std::ostream& operator<<(std::ostream& out, const Value& value);

}  // namespace hevra::lang
