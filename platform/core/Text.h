#pragma once
// Text encodings. In memory text is UTF-8; stored records and the instrument
// wire carry CP932 (Shift-JIS) bytes. Conversions never fail: bytes that do
// not decode become U+FFFD, characters CP932 lacks become '?'.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

bool IsValidUtf8(std::string_view text);

// True when b starts a double-byte CP932 character (0x81-0x9F, 0xE0-0xFC).
bool IsCp932LeadByte(uint8_t b);

// Length of the longest prefix of cp932 that fits in maxBytes without
// splitting a double-byte character.
size_t Cp932FitLength(std::string_view cp932, size_t maxBytes);

// How many bytes utf8 takes in CP932, as a stored record keeps it.
size_t Cp932Size(std::string_view utf8);
// The longest start of utf8 whose CP932 form fits in maxBytes, cut before a
// character, never inside one.
std::string FitCp932(std::string_view utf8, size_t maxBytes);

// Writes utf8 as CP932 into a text field of fieldSize bytes: at most
// fieldSize - 1 bytes, never splitting a character, NUL-padded to the end.
// Returns false when the text had to be cut.
bool PutCp932Field(uint8_t* field, size_t fieldSize, std::string_view utf8);

// Reads a NUL-terminated (or field-long) CP932 text field as UTF-8.
std::string GetCp932Field(const uint8_t* field, size_t fieldSize);

// text without the blanks and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

// The raw CP932 bytes of a field up to its first NUL.
std::string_view RawField(const uint8_t* field, size_t fieldSize);

// CSV text read from disk: UTF-8 when valid, else CP932 converted to UTF-8.
std::string DecodeTextFile(std::string_view bytes);

} // namespace platform
