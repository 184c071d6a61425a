#pragma once
// The program's INI file, the folders and numeric settings read from it, small
// file helpers and version information of the program's modules.
//
// Folders are returned as full paths without a trailing separator and may be
// of any length; an empty text means "not set".

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/File.h"

// Version record of a module: the four version numbers and the private-build
// text.
struct tagVerInfo {
    int32_t nMajor;
    int32_t nMinor;
    int32_t nBuild;
    int32_t nRevision;
    char szPrivateBuild[256]; // NUL-terminated
};
static_assert(sizeof(tagVerInfo) == 272, "tagVerInfo is a 272-byte record");

// Full path of the program's INI file (see platform::IniFilePath).
std::string GetIniFileName();
// Folder of the executable; empty when it cannot be had.
std::string GetModuleDir();
// Folder part of the full path of path, without a trailing separator; empty
// for an empty path.
std::string GetFileDir(std::string_view path);
// The folder the logs are written to: the executable's folder, unless a test
// gave itself one of its own (SetLogDirOverride; an empty path takes it back).
std::string GetLogDir();
void SetLogDirOverride(const std::string& dir);

// FILE/WORK_DIR when it names an existing folder, else the system's temporary
// folder, else ".". A value beginning with '.' is taken from the executable's
// folder; '\' is accepted as a separator.
std::string GetWorkDir();
// FILE/PROJECT_DIR and FILE/DATA_DIR under the same rule, empty when unset or
// not an existing folder.
std::string GetProjectDir();
std::string GetDataDir();
// Stores the folder part of path: a last component without a trailing
// separator counts as a file name and is dropped ("/data/Run1" stores
// "/data/", "/data/Run1/" stores "/data/Run1/"). 1 when the INI was written.
int SetProjectDir(std::string_view path);
int SetDataDir(std::string_view path);

// Created anew (emptied when it exists) for writing; others may read it.
platform::FileHandle OpenFileForWrite(std::string_view path, std::string* error = nullptr);
// An existing file for reading.
platform::FileHandle OpenFileForRead(std::string_view path, std::string* error = nullptr);
// method 0 from the start, 1 from the current position, 2 from the end; the
// new position, -1 on error.
int64_t SeekFile(platform::FileHandle file, int64_t offset, int method);

// Version of one of the program's own modules (the executable, its libraries,
// the device plug-ins, named with or without folder, "lib" prefix and
// extension; an empty name is the executable). Either record may be null. A
// module the program does not know leaves the records unchanged.
void GetProgramVerInfo(std::string_view moduleFile, tagVerInfo* productVersion, tagVerInfo* fileVersion);

// The system's text for an error number (errno value).
std::string& GetErrorStr(uint32_t error, std::string& out);

// NETWORK/RECV_TIMEOUT in ms; def when unset or negative.
int32_t GetRecvTimeout(int32_t def);
// FILE/BLOCK_BUFFER_SIZE in bytes, 10000000 when unset or not positive.
int32_t GetBlockBufSizeSetting();
// DISPLAY/DISPLAY_UPDATE_INTERVAL in ms, 100 when unset, kept within 10 to 1000.
int32_t GetDispUpdateIntervel();
