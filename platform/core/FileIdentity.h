#pragma once
// A file's identity: what tells one state of a file from another without
// reading it.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/File.h"

namespace platform {

// The file itself (its device and inode), its length and when its content
// last changed, and whether it is a regular file at all (not a named pipe,
// a device or a socket, whose open or read may wait for ever).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t length = -1;
    int64_t modified = -1; // nanoseconds since 1970
    bool regular = false;
    bool operator==(const FileIdentity&) const = default;
};
// Of the file at path, looked at without opening it; false with the reason
// in error when there is none there.
bool GetFileIdentity(std::string_view path, FileIdentity& out, std::string* error = nullptr);
// Of the file h has open.
bool GetFileIdentity(FileHandle h, FileIdentity& out);

} // namespace platform
