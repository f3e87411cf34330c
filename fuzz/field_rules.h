// The input field rules written out once more, as a scan over the whole
// input rather than with a put-back byte: what field the rules take at an
// offset of the input and where the next field starts. Shared by the fuzz
// targets of the field reader (a redirected input) and of the line editor
// (the accepted line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/input_fields.h"

namespace console::fuzzing {

inline bool isFieldBlank(int c) { return c == ' ' || c == '\t'; }

// The field with its zero bytes kept (bytes), what the target receives (up
// to the first zero byte) and the offset just after what the field consumed.
struct ExpectedField {
    std::string bytes;
    std::size_t end = 0;
    std::string target() const { return bytes.substr(0, bytes.find('\0')); }
};

// After a closing quote, a full field or the end: blanks, then a comma, a
// line feed, a carriage return with the line feed after it, or nothing.
inline std::size_t afterFollower(const std::uint8_t* s, std::size_t size, std::size_t i) {
    while (i < size && isFieldBlank(s[i])) ++i;
    if (i < size && (s[i] == ',' || s[i] == '\n')) return i + 1;
    if (i < size && s[i] == '\r') return i + 1 < size && s[i + 1] == '\n' ? i + 2 : i + 1;
    return i;
}

// The field at offset i of the input s of size bytes.
inline ExpectedField expectedField(const std::uint8_t* s, std::size_t size, std::size_t i) {
    ExpectedField field;
    while (i < size && isFieldBlank(s[i])) ++i;
    const bool quoted = i < size && s[i] == '"';
    if (quoted) ++i;
    for (; i < size; ++i) {
        const std::uint8_t c = s[i];
        if (quoted && c == '"') {
            field.end = afterFollower(s, size, i + 1);
            return field;
        }
        if ((c == ',' && !quoted) || c == '\n') {
            field.end = i + 1;
            return field;
        }
        if (c == '\r') {
            field.end = i + 1 < size && s[i + 1] == '\n' ? i + 2 : i + 1;
            return field;
        }
        field.bytes += static_cast<char>(c);
        if (field.bytes.size() == static_cast<std::size_t>(maxFieldLength)) {
            field.end = afterFollower(s, size, i + 1);
            return field;
        }
    }
    field.end = size;
    return field;
}

}  // namespace console::fuzzing
