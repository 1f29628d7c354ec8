// The host's string: command text, names and messages pass as HString.
//
// Numbers appended to a string are written the way the command language
// reads them back: integers in plain decimal, doubles in the shortest form
// that reads back to the same value ("12", "0.5", "1e-05"), with one fixed
// spelling for infinities and not-a-number.
#pragma once

#include <hevra/HevraExport.h>
#include <hevra/HStatus.h>

#include <iosfwd>
#include <string>

class HString;
template <typename T>
class HArray;
using HStringArray = HArray<HString>;

class HEVRA_API HString {
public:
    HString() = default;
    HString(const char* text) : m_s(text ? text : "") {}
    HString(const char* text, int length) : m_s(text ? std::string(text, length > 0 ? length : 0) : std::string()) {}
    HString(const std::string& text) : m_s(text) {}
    HString(std::string&& text) : m_s(std::move(text)) {}

    const char* asChar() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    unsigned int length() const { return static_cast<unsigned int>(m_s.size()); }
    unsigned int numChars() const { return length(); }
    bool isEmpty() const { return m_s.empty(); }
    void clear() { m_s.clear(); }

    HString& operator=(const char* text)
    {
        m_s = text ? text : "";
        return *this;
    }
    HString& set(const char* text) { return *this = text; }
    HString& set(double value);

    HString& operator+=(const HString& other)
    {
        m_s += other.m_s;
        return *this;
    }
    HString& operator+=(const char* text)
    {
        if (text) m_s += text;
        return *this;
    }
    HString& operator+=(char c)
    {
        m_s += c;
        return *this;
    }
    HString& operator+=(int value);
    HString& operator+=(unsigned int value);
    HString& operator+=(long value);
    HString& operator+=(unsigned long value);
    HString& operator+=(long long value);
    HString& operator+=(double value);
    HString& operator+=(float value) { return *this += static_cast<double>(value); }
    // A copy with a number appended in the number format of operator+=.
    HString operator+(double value) const
    {
        HString out(*this);
        out += value;
        return out;
    }

    bool operator==(const HString& other) const { return m_s == other.m_s; }
    bool operator!=(const HString& other) const { return m_s != other.m_s; }
    bool operator==(const char* text) const { return m_s == (text ? text : ""); }
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator<(const HString& other) const { return m_s < other.m_s; }

    // Characters start..end, both included (end past the last is cut).
    HString substring(int start, int end) const;
    // Position of the first / last occurrence of c, or -1.
    int index(char c) const;
    int rindex(char c) const;
    int indexW(const HString& text) const;
    // Splits at every c; empty pieces are dropped.
    HStatus split(char c, HStringArray& pieces) const;
    HString toLowerCase() const;
    HString toUpperCase() const;

    bool isInt() const;
    bool isDouble() const;
    int asInt(HStatus* ReturnStatus = nullptr) const;
    double asDouble(HStatus* ReturnStatus = nullptr) const;

private:
    std::string m_s;
};

HEVRA_API HString operator+(const HString& a, const HString& b);
HEVRA_API HString operator+(const HString& a, const char* b);
HEVRA_API HString operator+(const char* a, const HString& b);
HEVRA_API std::ostream& operator<<(std::ostream& out, const HString& s);
