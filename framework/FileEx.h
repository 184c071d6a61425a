#pragma once
// The file object of every format the framework reads or writes: one system
// file with 64-bit positions and no buffering of its own.

#include <cstdint>
#include <string>

#include "platform/core/File.h"

class CFileEx {
public:
    // Open flags; the numeric values are the ones callers and stored settings use.
    enum : uint32_t {
        modeRead = 0x0000,      // existing file, read only
        modeWrite = 0x0001,     // created or emptied; read and write
        modeReadWrite = 0x0002, // existing file; read and write
        modeCreate = 0x1000,    // read and write; creation follows modeWrite alone
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareMask = 0x0030, // accepted and ignored: Linux has no mandatory sharing modes
    };

    CFileEx() = default;
    virtual ~CFileEx();
    CFileEx(const CFileEx&) = delete;
    CFileEx& operator=(const CFileEx&) = delete;

    // 1 when opened; 0 when the system refused (the object is then closed).
    virtual int Open(const char* name, uint32_t flags);
    // Opens what other has open once more, with a position of its own, also
    // when its file has lost its name since (a converted file removed once
    // read); modeRead or modeReadWrite. 1 when opened.
    int Reopen(const CFileEx& other, uint32_t flags);
    virtual void Close();
    virtual int IsOpen() const;
    // One line of at most size - 1 bytes, without its line feed (a carriage
    // return before it stays); null at the end of the file or on an error.
    virtual char* Gets(char* buffer, int size);
    // Bytes transferred by one system call; 0 on failure.
    virtual int64_t Read(void* buffer, int64_t count);
    virtual int64_t Write(const void* buffer, int64_t count);
    // Writes all count bytes at pos without moving the position: count, or
    // less on a failure (a full disk).
    virtual int64_t WriteAt(int64_t pos, const void* buffer, int64_t count);
    // Gives the file its disk space up to length bytes (a shorter file
    // grows to length with zeros): 1, or 0 when the disk lacks the space
    // or the file system cannot reserve (the file may then have grown).
    virtual int Reserve(int64_t length);
    // Cuts or extends the file to length bytes: 1, or 0 on a failure.
    virtual int SetLength(int64_t length);
    // origin 0 start, 1 current, 2 end; the new position or -1.
    virtual int64_t Seek(int64_t offset, int origin);
    virtual int64_t GetLength() const;
    virtual int64_t GetPosition() const;
    virtual const std::string& GetFileName() const;
    virtual platform::FileHandle GetFileHandle() const;
    virtual uint32_t GetUserData() const;
    virtual void SetUserData(uint32_t value);

private:
    std::string m_fileName;
    platform::FileHandle m_handle = platform::kInvalidFile;
    uint32_t m_userData = 0;
};
