/*
 * Implements the language's dynamic value: kind names, mapping between scalar and array kinds,
 * per-kind defaults, element access, conversions, equality and a printable form. The conversions
 * report failure by returning false instead of throwing. toInt and toBool are built on toNumber,
 * while toString and toStringArray walk arrays through arraySize() and element(). Equality and the
 * stream output give floats and strings special handling.
 */
#include "lang/Value.h"

#include "base/text.h"

#include <cmath>
#include <ostream>

namespace hevra::lang {

const char* kindName(Kind kind)
{
    switch (kind) {
        case Kind::None:
            return "nothing";
        case Kind::Int:
            return "int";
        case Kind::Float:
            return "float";
        case Kind::String:
            return "string";
        case Kind::IntArray:
            return "int[]";
        case Kind::FloatArray:
            return "float[]";
        case Kind::StringArray:
            return "string[]";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

// Non-array kinds come back unchanged, so Int maps to Int and None to None. arrayKind does the
// same for non-scalars, so neither result alone shows whether the input was converted.
Kind Value::elementKind(Kind arrayKind)
{
    switch (arrayKind) {
        case Kind::IntArray:
            return Kind::Int;
        case Kind::FloatArray:
            return Kind::Float;
        case Kind::StringArray:
            return Kind::String;
        default:
            return arrayKind;
    }
}

Kind Value::arrayKind(Kind scalarKind)
{
    switch (scalarKind) {
        case Kind::Int:
            return Kind::IntArray;
        case Kind::Float:
            return Kind::FloatArray;
        case Kind::String:
            return Kind::StringArray;
        default:
            return scalarKind;
    }
}

Value Value::defaultOf(Kind kind)
{
    switch (kind) {
        case Kind::Int:
            return Value(0);
        case Kind::Float:
            return Value(0.0);
        case Kind::String:
            return Value(std::string());
        case Kind::IntArray:
            return Value(std::vector<int>());
        case Kind::FloatArray:
            return Value(std::vector<double>());
        case Kind::StringArray:
            return Value(std::vector<std::string>());
        case Kind::None:
            break;
    }
    return Value();
}

size_t Value::arraySize() const
{
    switch (kind()) {
        case Kind::IntArray:
            return intArray().size();
        case Kind::FloatArray:
            return floatArray().size();
        case Kind::StringArray:
            return stringArray().size();
        default:
            // Scalars and None report size 0, so loops bounded by arraySize() do nothing for them.
            return 0;
    }
}

// The index is not range-checked. Callers must keep i below arraySize(). A non-array kind yields
// None whatever i is.
Value Value::element(size_t i) const
{
    switch (kind()) {
        case Kind::IntArray:
            return Value(intArray()[i]);
        case Kind::FloatArray:
            return Value(floatArray()[i]);
        case Kind::StringArray:
            return Value(stringArray()[i]);
        default:
            return Value();
    }
}

std::string Value::toString() const
{
    switch (kind()) {
        case Kind::None:
            return std::string();
        case Kind::Int:
            return text::formatInt(intValue());
        case Kind::Float:
            return text::formatDouble(floatValue());
        case Kind::String:
            return stringValue();
        default:
            break;
    }
    // Array elements are joined by single spaces, so int[] {1, 2, 3} becomes "1 2 3". An empty
    // array gives an empty string, the same text as None.
    std::string out;
    for (size_t i = 0, n = arraySize(); i < n; ++i) {
        if (i) out += ' ';
        out += element(i).toString();
    }
    return out;
}

bool Value::toNumber(double& out) const
{
    switch (kind()) {
        case Kind::Int:
            out = intValue();
            return true;
        case Kind::Float:
            out = floatValue();
            return true;
        case Kind::String: {
            double value;
            bool isInteger;
            long long intValue;
            // Only the double result of text::parseNumber is kept. Its integer flag and integer
            // value are discarded here.
            if (!text::parseNumber(stringValue(), value, isInteger, intValue)) return false;
            out = value;
            return true;
        }
        default:
            return false;
    }
}

bool Value::toInt(int& out) const
{
    if (kind() == Kind::Int) {
        out = intValue();
        return true;
    }
    double d;
    if (!toNumber(d)) return false;
    // The negated range test also rejects NaN, because comparisons with NaN are false. For
    // example, 3.0 gives 3, while 3.5 and 3e9 fail. A string such as "7" succeeds by way of
    // toNumber.
    if (!(d >= -2147483648.0 && d <= 2147483647.0) || d != std::trunc(d)) return false;
    out = static_cast<int>(d);
    return true;
}

bool Value::toBool(bool& out) const
{
    // Only these exact lowercase words are recognised. Any other string falls through to numeric
    // parsing, so "2" gives true, "0" gives false and "Yes" fails.
    if (kind() == Kind::String) {
        const std::string& s = stringValue();
        if (s == "true" || s == "on" || s == "yes") {
            out = true;
            return true;
        }
        if (s == "false" || s == "off" || s == "no") {
            out = false;
            return true;
        }
    }
    double d;
    if (!toNumber(d)) return false;
    out = d != 0.0;
    return true;
}

std::vector<std::string> Value::toStringArray() const
{
    std::vector<std::string> out;
    // None gives an empty list and a scalar gives a one-element list. Numeric arrays are converted
    // element by element.
    if (isNone()) return out;
    if (!isArray()) {
        out.push_back(toString());
        return out;
    }
    if (kind() == Kind::StringArray) return stringArray();
    for (size_t i = 0, n = arraySize(); i < n; ++i) out.push_back(element(i).toString());
    return out;
}

static bool sameDouble(double a, double b)
{
    // Treating two NaNs as equal keeps a NaN value equal to itself. Plain == still makes 0.0 equal
    // to -0.0.
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool Value::operator==(const Value& other) const
{
    // Values of different kinds never compare equal, so Int 1 differs from Float 1.0.
    if (kind() != other.kind()) return false;
    switch (kind()) {
        case Kind::Float:
            return sameDouble(floatValue(), other.floatValue());
        case Kind::FloatArray: {
            const auto& a = floatArray();
            const auto& b = other.floatArray();
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (!sameDouble(a[i], b[i])) return false;
            return true;
        }
        default:
            return data_ == other.data_;
    }
}

std::ostream& operator<<(std::ostream& out, const Value& value)
{
    // Only strings are passed through text::quote, so the string "1" and the int 1 print
    // differently. None prints just its kind name "nothing".
    auto element = [&](const Value& v) -> std::ostream& {
        return v.kind() == Kind::String ? out << text::quote(v.stringValue()) : out << v.toString();
    };
    out << kindName(value.kind());
    if (value.isNone()) return out;
    out << ' ';
    if (!value.isArray()) return element(value);
    out << '{';
    for (size_t i = 0, n = value.arraySize(); i < n; ++i) {
        if (i) out << ", ";
        element(value.element(i));
    }
    return out << '}';
}

}  // namespace hevra::lang
