/*
 * Reads and writes settings kept in INI text files and decides where the settings file lies. A
 * read loads and parses the file afresh, so nothing is cached between calls. ParseIni splits the
 * text into lines held as offsets, lookups walk those lines, and the edit helpers build a new text
 * around them. Writes go through ModifyIni, which holds one lock from reading the file to
 * replacing it. Section and key names are trimmed before they are looked up or written, as the
 * parser trims those in the file.
 */
#include "platform/core/Profile.h"

#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kIniFileName = "korundex.ini";
constexpr std::string_view kRegistryFileName = "registry.ini";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Names compare as Windows profile files do under an ASCII code page: only A-Z fold.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

// Files written on Windows may hold CP932 text; in memory everything is UTF-8.
std::string AsUtf8(std::string_view text)
{
    // Decided for each name or value by itself, so one file may hold both encodings. Valid UTF-8
    // wins, and plain ASCII is the same in both.
    return IsValidUtf8(text) ? std::string(text) : Cp932ToUtf8(text);
}

// One line of an INI file, as offsets into the file's text so that lines the
// program does not change are written back byte for byte.
struct IniLine {
    // Other covers blank lines, comments and lines without '='; they carry no name or value but
    // are kept when the file is rewritten.
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    size_t begin = 0;
    size_t contentEnd = 0; // before "\r\n" or "\n"
    size_t end = 0;        // after the line end
    // The name of a section or a key, without the blanks around it.
    size_t nameBegin = 0, nameEnd = 0;
    // Set for Key lines only; equal offsets mean an empty value.
    size_t valueBegin = 0, valueEnd = 0;
};

// The lines mean something only together with the text they were parsed from. Since they hold
// offsets and not pointers, an IniDoc can be moved or copied.
struct IniDoc {
    std::string text;
    size_t bodyStart = 0; // behind a UTF-8 byte order mark
    // The line end of the first line that has one, used for lines the program adds.
    std::string eol = "\n";
    std::vector<IniLine> lines;

    std::string_view Name(const IniLine& l) const
    {
        return std::string_view(text).substr(l.nameBegin, l.nameEnd - l.nameBegin);
    }
    std::string_view Value(const IniLine& l) const
    {
        return std::string_view(text).substr(l.valueBegin, l.valueEnd - l.valueBegin);
    }
    // Only the last line of a file can lack a line end.
    bool HasEol(const IniLine& l) const { return l.end > l.contentEnd; }
};

// Sets [begin, end) to the blank-trimmed part of text[begin, end).
void TrimRange(const std::string& text, size_t& begin, size_t& end)
{
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
}

void ClassifyLine(const std::string& text, IniLine& line)
{
    size_t first = line.begin;
    while (first < line.contentEnd && IsBlank(text[first]))
        ++first;
    if (first == line.contentEnd)
        return;
    const char c = text[first];
    if (c == ';' || c == '#')
        return;
    if (c == '[') {
        size_t close = text.find(']', first + 1);
        // The search runs over the whole text, so a bracket on a later line must not count.
        // Without one on this line the name runs to the line's end: "[Main" still opens the
        // section Main.
        if (close == std::string::npos || close > line.contentEnd)
            close = line.contentEnd;
        line.kind = IniLine::Kind::Section;
        line.nameBegin = first + 1;
        line.nameEnd = close;
        TrimRange(text, line.nameBegin, line.nameEnd);
        return;
    }
    // The first '=' splits the line, so a value may hold more of them: "name = a = b" gives the
    // name "name" and the value "a = b".
    const size_t eq = text.find('=', first);
    if (eq == std::string::npos || eq >= line.contentEnd)
        return; // a line without '=' is kept and means nothing
    line.kind = IniLine::Kind::Key;
    line.nameBegin = first;
    line.nameEnd = eq;
    TrimRange(text, line.nameBegin, line.nameEnd);
    line.valueBegin = eq + 1;
    line.valueEnd = line.contentEnd;
    TrimRange(text, line.valueBegin, line.valueEnd);
}

IniDoc ParseIni(std::string text)
{
    IniDoc doc;
    doc.text = std::move(text);
    const std::string& t = doc.text;
    // The mark is skipped for parsing, or it would stick to the first name and hide that line from
    // lookups. It stays in the text for writing back.
    if (t.compare(0, kBom.size(), kBom) == 0)
        doc.bodyStart = kBom.size();
    bool eolKnown = false;
    size_t pos = doc.bodyStart;
    while (pos < t.size()) {
        IniLine line;
        line.begin = pos;
        const size_t nl = t.find('\n', pos);
        // A last line without a newline ends with the text.
        line.end = nl == std::string::npos ? t.size() : nl + 1;
        line.contentEnd = nl == std::string::npos ? t.size() : nl;
        // The test against pos keeps an empty line from looking at the character before it.
        if (line.contentEnd > pos && t[line.contentEnd - 1] == '\r')
            --line.contentEnd;
        if (!eolKnown && nl != std::string::npos) {
            // In "a=1\r\n" the newline is at 4 and the content ends at 3, so the file uses "\r\n".
            doc.eol = line.contentEnd < nl ? "\r\n" : "\n";
            eolKnown = true;
        }
        ClassifyLine(t, line);
        doc.lines.push_back(line);
        pos = line.end;
    }
    return doc;
}

// Calls f(index) for each key line in every section named section.
void ForEachKeyLine(const IniDoc& doc, std::string_view section, const std::function<bool(size_t)>& f)
{
    // Keys ahead of the first section header belong to no section and are not visited. When f
    // returns false the whole walk stops, not just the section.
    bool inSection = false;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        const IniLine& l = doc.lines[i];
        if (l.kind == IniLine::Kind::Section)
            inSection = SameName(doc.Name(l), section);
        else if (inSection && l.kind == IniLine::Kind::Key && !f(i))
            return;
    }
}

// The first line of key in section: the one a reader sees.
const IniLine* FindKey(const IniDoc& doc, std::string_view section, std::string_view key)
{
    // The result points into doc.lines, so it holds only while doc lives unchanged.
    const IniLine* found = nullptr;
    ForEachKeyLine(doc, section, [&](size_t i) {
        if (!SameName(doc.Name(doc.lines[i]), key))
            return true;
        found = &doc.lines[i];
        return false;
    });
    return found;
}

IniDoc LoadIni(const std::string& path)
{
    std::string text;
    if (!ReadWholeFile(path, text))
        text.clear(); // a missing or unreadable file reads as empty: every key gives its default
    return ParseIni(std::move(text));
}

// Writers are serialised so that two threads changing different keys of one
// file both keep their change (each one re-reads what the other wrote).
std::mutex& WriterMutex()
{
    // One lock serves all files. It orders the threads of this process and does not hold back
    // other processes.
    static std::mutex mutex;
    return mutex;
}

bool Fail(std::string* error, std::string text)
{
    // Returns false so that callers can set the message and leave in one statement.
    if (error)
        *error = std::move(text);
    return false;
}

// Reads the file, lets edit build the new text, and replaces the file when
// the text changed. A file that exists but cannot be read is never replaced.
bool ModifyIni(const std::string& iniPath, std::string* error,
               const std::function<std::string(const IniDoc&)>& edit)
{
    const std::string path = NormalizeSeparators(iniPath);
    if (path.empty())
        return Fail(error, "Cannot write the settings file: no file name");
    // Held until the function returns: were it released between reading and replacing, a change
    // made by another thread in that gap would be lost.
    std::lock_guard lock(WriterMutex());

    std::string text;
    struct stat st;
    // A file that does not exist yet is taken as empty text, so the first write creates it. Any
    // other failure of stat stops here, since the file may be there with settings in it.
    if (stat(path.c_str(), &st) == 0) {
        std::string readError;
        if (!ReadWholeFile(path, text, &readError))
            return Fail(error, "Cannot update settings file: " + readError);
    } else if (errno != ENOENT) {
        return Fail(error, "Cannot write settings file '" + path + "': " + SystemErrorText(errno));
    }
    const IniDoc doc = ParseIni(text);
    const std::string updated = edit(doc);
    // Writing a value that is already there, or deleting a key from a missing file, touches
    // nothing on the disk.
    if (updated == doc.text)
        return true;

    const std::string dir = FileDir(path);
    // The folder is made only now, when there is something to write.
    if (!dir.empty() && !IsDirectory(dir)) {
        std::string folderError;
        if (!CreateFolderPath(dir, &folderError))
            return Fail(error, "Cannot write settings file '" + path + "': " + folderError);
    }
    return WriteFileAtomic(path, updated, error);
}

bool CheckName(std::string_view name, bool isKey, std::string* error)
{
    const char* what = isKey ? "key" : "section";
    if (name.empty())
        return Fail(error, std::string("Cannot write a setting with an empty ") + what + " name");
    // The length is given because a NUL would otherwise end the literal early. An '=' would cut a
    // key short, a ']' a section name, and a line break would start a new line.
    const std::string_view forbidden = isKey ? std::string_view("=\r\n\0", 4) : std::string_view("]\r\n\0", 4);
    // A key that starts with '[', ';' or '#' would be read back by ClassifyLine as a section or a
    // comment.
    if (name.find_first_of(forbidden) != std::string_view::npos ||
        (isKey && (name.front() == '[' || name.front() == ';' || name.front() == '#')))
        return Fail(error, std::string("Cannot write ") + what + " name '" + std::string(name) +
                               "': it holds a character that would change the file's structure");
    return true;
}

// Replaces the bytes from from up to to, and copies the rest unchanged. With both offsets equal it
// inserts.
std::string ReplaceLine(const IniDoc& doc, size_t from, size_t to, std::string_view with)
{
    std::string out;
    out.reserve(doc.text.size() + with.size());
    out.append(doc.text, 0, from);
    out.append(with);
    out.append(doc.text, to, std::string::npos);
    return out;
}

std::string SetKey(const IniDoc& doc, std::string_view section, std::string_view key, std::string_view value)
{
    // Only the value's own bytes change, so the key's spelling, the blanks around '=' and the line
    // end stay: "Rate = 5" set to 7 becomes "Rate = 7".
    if (const IniLine* line = FindKey(doc, section, key))
        return ReplaceLine(doc, line->valueBegin, line->valueEnd, value);

    const std::string entry = std::string(key) + "=" + std::string(value) + doc.eol;
    // A new key goes behind the last key of the first section of that name.
    const IniLine* after = nullptr;
    bool inSection = false;
    // after starts at the section's header, so an empty section works too, and moves on with each
    // key. Comments and blank lines behind the last key therefore stay behind the new one. The
    // next header ends the search, even when it repeats the same name.
    for (const IniLine& l : doc.lines) {
        if (l.kind == IniLine::Kind::Section) {
            if (after)
                break;
            inSection = SameName(doc.Name(l), section);
            if (inSection)
                after = &l;
        } else if (inSection && l.kind == IniLine::Kind::Key) {
            after = &l;
        }
    }
    // If the line in front is the file's last and has no line end, it gets one first; otherwise
    // the new key would run on from its text.
    if (after)
        return ReplaceLine(doc, after->end, after->end, (doc.HasEol(*after) ? "" : doc.eol) + entry);

    std::string out = doc.text;
    if (!doc.lines.empty()) {
        const IniLine& last = doc.lines.back();
        if (!doc.HasEol(last))
            out += doc.eol;
        // "[A]\nx=1" with y=2 added in section B becomes "[A]\nx=1\n\n[B]\ny=2\n". If the last
        // line is already empty, no second blank line is added.
        if (last.contentEnd > last.begin)
            out += doc.eol; // a blank line between sections
    }
    out += "[" + std::string(section) + "]" + doc.eol + entry;
    return out;
}

// Copies the text without the lines drop marks.
std::string WithoutLines(const IniDoc& doc, const std::vector<bool>& drop)
{
    // The byte order mark belongs to no line, so it is copied separately.
    std::string out(doc.text, 0, doc.bodyStart);
    for (size_t i = 0; i < doc.lines.size(); ++i)
        if (!drop[i])
            out.append(doc.text, doc.lines[i].begin, doc.lines[i].end - doc.lines[i].begin);
    return out;
}

std::string DeleteKey(const IniDoc& doc, std::string_view section, std::string_view key)
{
    std::vector<bool> drop(doc.lines.size(), false);
    // Every line of the key goes, also in repeated sections of the same name. If only the first
    // went, FindKey would then find the next one and the key would seem to come back with an old
    // value.
    ForEachKeyLine(doc, section, [&](size_t i) {
        if (SameName(doc.Name(doc.lines[i]), key))
            drop[i] = true;
        return true;
    });
    return WithoutLines(doc, drop);
}

std::string DeleteSection(const IniDoc& doc, std::string_view section)
{
    std::vector<bool> drop(doc.lines.size(), false);
    bool inSection = false;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        const IniLine& l = doc.lines[i];
        if (l.kind == IniLine::Kind::Section)
            inSection = SameName(doc.Name(l), section);
        // The header and all that follows it up to the next header go, comments included, for each
        // section of that name.
        drop[i] = inSection;
    }
    return WithoutLines(doc, drop);
}

// Leading blanks, an optional sign, then decimal digits up to the first other
// character. Values beyond the 32-bit range saturate at INT32_MIN/INT32_MAX
// rather than wrap, so a mistyped huge number cannot turn negative.
int32_t ParseProfileInt(std::string_view text)
{
    // "12abc" gives 12, while a text without leading digits, such as "abc" or "-", gives 0.
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap is 2147483648, one above INT32_MAX, so that "-2147483648" still reaches
        // INT32_MIN. Held there, the next step of times ten plus a digit stays far inside 64 bits.
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1; // saturated: further digits cannot matter
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

std::mutex& OverrideMutex()
{
    static std::mutex mutex;
    return mutex;
}

// To be read or changed only with OverrideMutex held. An empty path means that no override is set.
std::string& OverridePath()
{
    static std::string path;
    return path;
}

std::string HomeDir()
{
    const char* home = std::getenv("HOME");
    // A relative HOME is passed over in favour of the user's entry in the password database.
    if (home && *home == '/')
        return home;
    struct passwd pw;
    struct passwd* result = nullptr;
    char buffer[4096];
    // A return of 0 with a null result means that the user has no entry. pw_dir points into
    // buffer, so it is copied into the returned string before buffer goes.
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return TempDir();
}

} // namespace

std::string ProfileGetString(std::string_view section, std::string_view key, std::string_view def,
                             const std::string& iniPath)
{
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty())
        return std::string(def);
    const IniDoc doc = LoadIni(NormalizeSeparators(iniPath));
    const IniLine* line = FindKey(doc, section, key);
    // A key with an empty value counts as missing and gives the default.
    if (!line || line->valueBegin == line->valueEnd)
        return std::string(def);
    return AsUtf8(doc.Value(*line));
}

int32_t ProfileGetInt(std::string_view section, std::string_view key, int32_t def, const std::string& iniPath)
{
    // The empty default makes a missing key and an empty value look alike, and both give def. Text
    // without digits is not covered by that: it gives 0.
    const std::string text = ProfileGetString(section, key, {}, iniPath);
    if (text.empty())
        return def;
    return ParseProfileInt(text);
}

bool ProfileWriteString(std::string_view section, std::string_view key, std::optional<std::string_view> value,
                        const std::string& iniPath, std::string* error)
{
    section = Trim(section);
    key = Trim(key);
    if (!CheckName(section, false, error) || !CheckName(key, true, error))
        return false;
    // A line break in the value would write further lines, which could be read back as keys or
    // sections.
    if (value && value->find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return Fail(error, "Cannot write key '" + std::string(key) + "': its value holds a line break or NUL");
    return ModifyIni(iniPath, error, [&](const IniDoc& doc) {
        // No value deletes the key, while an empty one keeps its line with nothing behind the '='.
        return value ? SetKey(doc, section, key, *value) : DeleteKey(doc, section, key);
    });
}

bool ProfileWriteInt(std::string_view section, std::string_view key, int32_t value, const std::string& iniPath,
                     std::string* error)
{
    // The view passed on points into text, which lives until the write is done.
    const std::string text = std::to_string(value);
    return ProfileWriteString(section, key, std::string_view(text), iniPath, error);
}

bool ProfileDeleteSection(std::string_view section, const std::string& iniPath, std::string* error)
{
    section = Trim(section);
    if (!CheckName(section, false, error))
        return false;
    return ModifyIni(iniPath, error, [&](const IniDoc& doc) { return DeleteSection(doc, section); });
}

std::vector<std::string> ProfileSections(const std::string& iniPath)
{
    const IniDoc doc = LoadIni(NormalizeSeparators(iniPath));
    std::vector<std::string> names;
    for (const IniLine& l : doc.lines) {
        if (l.kind != IniLine::Kind::Section)
            continue;
        const std::string name = AsUtf8(doc.Name(l));
        bool seen = false;
        // Repeated sections are listed once, in the spelling and place of the first. Names are
        // compared after conversion, so the same name in two encodings is one entry.
        for (const std::string& n : names)
            seen = seen || SameName(n, name);
        if (!seen)
            names.push_back(name);
    }
    return names;
}

std::vector<std::string> ProfileKeys(std::string_view section, const std::string& iniPath)
{
    section = Trim(section);
    const IniDoc doc = LoadIni(NormalizeSeparators(iniPath));
    std::vector<std::string> names;
    ForEachKeyLine(doc, section, [&](size_t i) {
        const std::string name = AsUtf8(doc.Name(doc.lines[i]));
        // Starting as seen for an empty name leaves out lines such as "=5", whose key could not be
        // asked for.
        bool seen = name.empty();
        for (const std::string& n : names)
            seen = seen || SameName(n, name);
        if (!seen)
            names.push_back(name);
        // Going on to the end also gathers keys from later sections of the same name.
        return true;
    });
    return names;
}

std::string IniFilePathFor(std::string_view exeDir)
{
    if (!exeDir.empty()) {
        const std::string beside = JoinPath(exeDir, kIniFileName);
        // An existing file beside the executable is used even when its folder cannot be written.
        // In a writable folder the path is given before the file exists, and the first write makes
        // it.
        if (FileExists(beside) || IsWritableDirectory(exeDir))
            return beside;
    }
    // A relative XDG_CONFIG_HOME is to be ignored (XDG base-directory rules).
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string base = (xdg && *xdg == '/') ? std::string(xdg) : JoinPath(HomeDir(), ".config");
    return JoinPath(JoinPath(base, "korundex"), kIniFileName);
}

std::string IniFilePath()
{
    {
        // The block ends the lock before the environment and the disk are asked. The path is
        // copied out while the lock is still held.
        std::lock_guard lock(OverrideMutex());
        if (!OverridePath().empty())
            return OverridePath();
    }
    // A run that must leave the user's settings alone (the simulator's)
    // names a file of its own.
    if (const char* named = std::getenv(kIniFileVariable); named && *named) {
        const std::string full = FullPath(named);
        // FullPath gives nothing when the current folder cannot be had; the name is then used as
        // it was given.
        return full.empty() ? NormalizeSeparators(named) : full;
    }
    return IniFilePathFor(ExecutableDir());
}

std::string RegistryFilePath()
{
    const std::string dir = FileDir(IniFilePath());
    // Follows the settings file, so an override or the environment variable moves this file too. A
    // settings path without a folder part leaves it in the current folder.
    return dir.empty() ? std::string(kRegistryFileName) : JoinPath(dir, kRegistryFileName);
}

void SetIniFileOverride(const std::string& path)
{
    std::lock_guard lock(OverrideMutex());
    // An empty path removes the override, and IniFilePath goes back to its usual search.
    OverridePath() = NormalizeSeparators(path);
}

} // namespace platform
