// Numbers and free text as they appear in host command text.
//
// Every place that writes a number or a user string into command text goes
// through these functions, and the language's lexer reads exactly what they
// write, so a value survives the round trip text -> language -> value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hevra::text {

// Plain decimal.
std::string formatInt(long long value);

// The shortest form that reads back to the same double. Whole numbers with
// magnitude below 1e15 have no fraction or exponent ("12", "-3", "1234567");
// others use the shortest of fixed and exponent form ("0.5", "1e-05",
// "1e+15"). Infinities are written "1e999" and "-1e999" (numbers that read
// back as infinities), not-a-number as "nan", which the language reads as a
// float literal.
std::string formatDouble(double value);

// Reads a number as formatDouble/formatInt write it, or as a person types it
// ("12", "-0.25", ".5", "1e-3", "1E+4", "1e999", "nan"). The whole text must
// be the number. isInteger tells whether it had neither fraction, exponent
// nor the word nan (and fits in a long long).
bool parseNumber(std::string_view text, double& value, bool& isInteger, long long& intValue);

// Puts free text into command text as a double-quoted string literal:
// backslash and double quote are escaped, line feed, tab and carriage return
// become \n, \t, \r, every other control byte (1-31, 127) becomes \xHH.
// Bytes from 128 up pass unchanged. A NUL ends the text (command text is a C
// string).
std::string quote(std::string_view text);

// Text for a message: valid UTF-8 passes unchanged; every byte that is not
// part of a valid UTF-8 sequence becomes \xHH, so raw bytes a user typed
// never reach the message line or a terminal as they are.
std::string escapeNonUtf8(std::string_view text);

// Decodes one escape sequence that follows a backslash inside a string
// literal. `in` points just after the backslash; on success the decoded byte
// is appended to `out`, `consumed` tells how many bytes of `in` were used.
// Unknown escapes keep the escaped character (\q -> q). Returns false when
// the escape is incomplete (end of text, or \x without two hex digits).
bool decodeEscape(std::string_view in, std::string& out, size_t& consumed);

// The candidates nearest to a name that is not known (a mistyped command):
// those fewest edits away (a letter typed wrong, left out, added, or two
// swapped; case does not count), when that is at most 1 for a name of up
// to four letters, 2 up to eight and 3 beyond, and fewer than the
// candidate's length. At most `most` of them, in alphabetical order; none
// when no candidate is that near.
std::vector<std::string> nearNames(std::string_view name, const std::vector<std::string>& candidates, size_t most = 3);

// " Did you mean \"a\"?" (or "\"a\", \"b\" or \"c\"") for nearNames' answer;
// "" when it found none.
std::string didYouMean(const std::vector<std::string>& names);

}  // namespace hevra::text
