/*
 * Writes and reads the numbers and quoted strings of host command text, and prepares text for
 * messages. formatInt and formatDouble produce text that parseNumber accepts, and quote escapes
 * free text into a string literal whose escapes decodeEscape turns back into bytes. escapeNonUtf8
 * makes arbitrary bytes printable by checking UTF-8 validity one sequence at a time. nearNames
 * ranks candidates by a case-blind edit distance with an early cut-off, and didYouMean turns its
 * answer into the tail of an error message.
 */
#include "base/text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace hevra::text {

std::string formatInt(long long value)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string formatDouble(double value)
{
    if (std::isnan(value)) return "nan";
    // 1e999 overflows a double, so parseNumber's strtod reads it back as an infinity of the same
    // sign.
    if (std::isinf(value)) return value > 0 ? "1e999" : "-1e999";
    char buf[64];
    std::to_chars_result r;
    // Whole values below 1e15 use fixed form so they never carry an exponent: 1e14 becomes
    // "100000000000000", not "1e+14". Other values take the shortest round-trip form of to_chars.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    else
        r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

bool parseNumber(std::string_view text, double& value, bool& isInteger, long long& intValue)
{
    // Only this exact lowercase word is taken; isInteger is false and intValue is left unchanged.
    if (text == "nan") {
        value = std::nan("");
        isInteger = false;
        return true;
    }
    size_t i = 0;
    // The shape is scanned first (sign, digits, optional fraction, optional exponent), so strtod
    // is only ever given text it reads in full.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digits = 0, fractionDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    bool integer = true;
    if (i < text.size() && text[i] == '.') {
        integer = false;
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++fractionDigits;
        }
    }
    // At least one digit is needed before or after the point: "-" and "." fail, while ".5" and
    // "5." pass as non-integers.
    if (digits + fractionDigits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        integer = false;
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        size_t expDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) return false;
    }
    if (i != text.size()) return false;

    // strtod needs a NUL-terminated string, and a string_view need not end in one.
    std::string copy(text);
    errno = 0;
    value = std::strtod(copy.c_str(), nullptr);  // overflow gives +-inf, as written for infinities
    isInteger = false;
    if (integer) {
        const char* first = copy.c_str();
        // from_chars accepts a leading minus but not a plus, so "+12" is read from "12".
        if (*first == '+') ++first;
        auto r = std::from_chars(first, copy.c_str() + copy.size(), intValue);
        // A whole number too big for a long long, such as 99999999999999999999, fails from_chars;
        // the parse still succeeds, with only the double set.
        isInteger = r.ec == std::errc() && r.ptr == copy.c_str() + copy.size();
    }
    return true;
}

std::string quote(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0) break;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                // Other control bytes become two uppercase hex digits: byte 27 gives \x1B (27 >> 4
                // is 1, 27 & 15 is 11).
                if (c < 32 || c == 127) {
                    out += "\\x";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

namespace {
// Length of the valid UTF-8 sequence at the start of `t`, 0 when none starts there.
size_t utf8Length(std::string_view t)
{
    auto at = [&](size_t i) { return static_cast<unsigned char>(t[i]); };
    // cont checks that byte i exists and lies in [lo, hi]. The narrowed ranges after E0, ED, F0
    // and F4 reject overlong forms, surrogates and code points above U+10FFFF, and lead bytes C0,
    // C1 and F5-FF reach the final return 0.
    auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return i < t.size() && at(i) >= lo && at(i) <= hi;
    };
    const unsigned char c = at(0);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c >= 0xE1 && c <= 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}
}  // namespace

std::string escapeNonUtf8(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Each step takes either a whole valid sequence or one escaped byte, so a broken sequence
        // costs only its first byte: C3 followed by 'a' gives \xC3 then a.
        size_t n = utf8Length(text.substr(i));
        if (n) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i++]);
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

static int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool decodeEscape(std::string_view in, std::string& out, size_t& consumed)
{
    if (in.empty()) return false;
    consumed = 1;
    switch (in[0]) {
        case 'n':
            out += '\n';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 'x': {
            // \x needs the x plus two hex digits: "x4F..." appends byte 0x4F and consumes 3, while
            // "x4" or "xG1" fails.
            if (in.size() < 3) return false;
            int hi = hexDigit(in[1]), lo = hexDigit(in[2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            consumed = 3;
            return true;
        }
        default:
            out += in[0];
            return true;
    }
}

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Edits (replace, insert, delete, swap of neighbours) from a to b, case
// aside; stops early with limit + 1 once every way costs more than limit.
size_t editDistance(std::string_view a, std::string_view b, size_t limit)
{
    const size_t n = a.size(), m = b.size();
    if ((n > m ? n - m : m - n) > limit) return limit + 1;
    // Rows i-2 (before, for swaps), i-1 (previous) and i are kept; the swaps at the end of each
    // pass rotate them without allocating.
    std::vector<size_t> before(m + 1), previous(m + 1), row(m + 1);
    for (size_t j = 0; j <= m; ++j) previous[j] = j;
    for (size_t i = 1; i <= n; ++i) {
        row[0] = i;
        size_t best = row[0];
        for (size_t j = 1; j <= m; ++j) {
            const bool same = lower(a[i - 1]) == lower(b[j - 1]);
            size_t d = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
            // A swap of neighbours is one edit: "sphree" to "sphere" costs 1, not 2.
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
                d = std::min(d, before[j - 2] + 1);
            row[j] = d;
            best = std::min(best, d);
        }
        // Once every cell of a row exceeds limit, the search stops and limit + 1 means too far.
        if (best > limit) return limit + 1;
        before.swap(previous);
        previous.swap(row);
    }
    return previous[m];
}

}  // namespace

std::vector<std::string> nearNames(std::string_view name, const std::vector<std::string>& candidates, size_t most)
{
    // The allowed edits grow with the name: "cub" allows 1, "polyCube" allows 2, and
    // "attributeQuery" allows 3.
    const size_t limit = name.size() <= 4 ? 1 : name.size() <= 8 ? 2 : 3;
    size_t best = limit + 1;
    std::vector<std::string> found;
    for (const std::string& candidate : candidates) {
        if (candidate == name) continue;
        const size_t d = editDistance(name, candidate, limit);
        // A candidate whose every character would have to change is refused: for name "b",
        // candidate "a" is 1 edit away but only 1 long.
        if (d > limit || d >= candidate.size() || d > best) continue;
        if (d < best) found.clear(), best = d;
        found.push_back(candidate);
    }
    std::sort(found.begin(), found.end());
    // After the byte-order sort, duplicate candidates are dropped and only the first most are
    // kept.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    if (found.size() > most) found.resize(most);
    return found;
}

std::string didYouMean(const std::vector<std::string>& names)
{
    if (names.empty()) return std::string();
    std::string out = " Did you mean ";
    for (size_t i = 0; i < names.size(); ++i) {
        // Every name after the first is joined by ", " except the last, which gets " or ": three
        // names give ' Did you mean "a", "b" or "c"?'.
        if (i) out += i + 1 == names.size() ? " or " : ", ";
        out += "\"" + names[i] + "\"";
    }
    return out + "?";
}

}  // namespace hevra::text
