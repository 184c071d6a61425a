#pragma once
// CCsvReader: the lines of a delimited text file, read in large blocks so
// that a file of millions of lines costs little more than its numbers. A
// line may be of any length up to kMaxLineBytes; it is handed out whole,
// never in pieces. Beside it, the field and number rules of the CSV import:
// fields split as the framework's CsvGetItem2 splits them (quotes, blanks)
// but never cut, and numbers read with std::from_chars.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/File.h"
#include "platform/core/FileIdentity.h"

class CCsvReader {
public:
    // A longer line is refused: no text file of numbers has one, and a
    // file without line ends must not make the reader hold all of it.
    static constexpr int64_t kMaxLineBytes = int64_t(64) << 20;

    enum Status { kLine, kEnd, kReadError, kLineTooLong };

    CCsvReader() = default;
    ~CCsvReader();
    CCsvReader(const CCsvReader&) = delete;
    CCsvReader& operator=(const CCsvReader&) = delete;

    // False (with the reason in error) when the file cannot be opened. The
    // reader's block is made by its first Open and kept until it goes, so
    // that opening file after file costs no allocation.
    bool Open(const std::string& path, std::string* error = nullptr);
    void Close();
    bool IsOpen() const { return m_file != platform::kInvalidFile; }

    // The next line without its line feed and the carriage return before
    // it; a UTF-8 byte-order mark at the start of the file is left out.
    Status Next(std::string_view& line);
    // Number of the line last handed out (1 for the first), and the offset
    // of the byte after it.
    int64_t LineNumber() const { return m_lineNumber; }
    int64_t Position() const { return m_fileOffset - int64_t(m_end - m_pos); }
    int64_t Length() const { return m_length; }
    // Whether the file is still as it was when opened: the same length and
    // time of change, and, once its end was met, that length read whole. A
    // file cut or written to while it is read says no.
    bool IsUnchanged() const;
    // The open file's identity (platform::FileIdentity) as it stands now.
    bool GetIdentity(platform::FileIdentity& out) const
    {
        return m_file != platform::kInvalidFile && platform::GetFileIdentity(m_file, out);
    }

    // For tests: called after each block read, with the file offset reached.
    void SetReadHook(std::function<void(int64_t offset)> hook) { m_hook = std::move(hook); }

private:
    bool Fill();

    platform::FileHandle m_file = platform::kInvalidFile;
    // The block is never cleared: only bytes read from the file are looked
    // at, and clearing a megabyte for each file cost more than reading a
    // small one.
    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_pos = 0; // first byte not handed out
    size_t m_end = 0; // end of the bytes read
    int64_t m_fileOffset = 0; // file offset of m_buffer[m_end]
    int64_t m_length = 0;
    int64_t m_modified = -1;
    int64_t m_lineNumber = 0;
    bool m_eof = false;
    std::function<void(int64_t)> m_hook;
};

namespace csvimport {

// What a line holds for the import.
enum class LineKind { Empty, Comment, ChannelInfo, SamplingRate, DataCount, DataType, ChannelCount, DataStart, Values };
LineKind KindOf(std::string_view line);

// The fields of a line: blanks before a field are skipped (tabs too unless
// the separator is a tab); a field opened by '"' runs to a quote followed by
// blanks and the separator or the end of the line, "" inside it standing for
// one quote. A separator at the very end opens no further field. Quoted
// fields with doubled quotes are unfolded into scratch, which out may point
// into: keep both until the fields are used. False when the line ends inside
// a quoted field (its closing quote missing): that field then runs to the
// end of the line.
bool SplitFields(std::string_view line, char separator, std::vector<std::string_view>& out, std::string& scratch);

// The decimal mark follows the separator: where ',' separates the fields
// only '.' is one; where ';' or a tab does, ',' is one as well.
inline bool TakesDecimalComma(char separator) { return separator != ','; }

// How a field read as a number turned out.
enum class Number { Ok, Clipped, Invalid, Bad };

// The raw value an A/D channel holds for a sample that is no number: the
// one the instruments' channels mark as invalid.
inline constexpr int16_t kInvalidAD = -32768;

// A 32-bit float of the field: blanks around it and an empty field (0) are
// allowed; decimalComma takes ',' as the decimal mark too. A finite value
// beyond the float range is set to the largest float of its sign (Clipped).
// NaN and infinities ("nan", "inf", as the program's export writes them)
// are kept; other text is Bad.
Number ParseFloat(std::string_view field, bool decimalComma, float& out);
// A finite double (the channel records' factors and ranges): NaN and
// infinities are Bad, a value beyond the range of a double Clipped.
Number ParseDouble(std::string_view field, bool decimalComma, double& out);
// A 16-bit A/D value: a whole number, or a decimal one rounded to the
// nearest; beyond -32768 .. 32767 it is set to the nearer limit (Clipped).
// NaN and infinities give kInvalidAD (Invalid).
Number ParseAD(std::string_view field, bool decimalComma, int16_t& out);
// The common case at the speed of the number conversion alone: a line of
// plain numbers (no quotes, no '+', no empty field, each within the range
// of its type) is read straight into count samples at out (4-byte floats
// or 16-bit A/D values, unaligned), missing fields as zeros. False, with
// out undefined, when the line needs the full rules above.
bool ParsePlainFloats(std::string_view line, char separator, int count, uint8_t* out);
bool ParsePlainAD(std::string_view line, char separator, int count, uint8_t* out);
// A whole decimal number of the header (no sign other than '-', no
// fraction); false for anything else.
bool ParseInteger(std::string_view field, int64_t& out);

// The field trimmed of blanks and cut to at most 40 bytes (never half a
// UTF-8 character), for messages that quote it: bytes that are no text
// shown escaped (\0, \r, \n, \t, \xNN for other control bytes and bytes
// outside UTF-8; a backslash as \\), and characters that show as nothing
// (a byte-order mark, a zero-width space) by their code (\uFEFF).
std::string QuoteField(std::string_view field);

} // namespace csvimport
