#pragma once
// Ring of fixed-size records kept in a file, overwriting its oldest record
// when full: record k of the file is slot k. One writer and one reader may
// use it at once, each through a file object of its own.

#include <cstdint>

#include "framework/FileEx.h"
#include "platform/core/Lock.h"

class CRingFile {
public:
    CRingFile() = default;
    virtual ~CRingFile();
    CRingFile(const CRingFile&) = delete;
    CRingFile& operator=(const CRingFile&) = delete;

    // Creates (or empties) path; non-zero when both file objects are open.
    // Open and Close are called only while no other thread uses the ring.
    int Open(const char* path, int recLen, int ringSize);
    void Close();
    // Records written before a file error, or n; 0 when nothing can be taken.
    int Write(const char* recs, int n);
    // Records read as for CRingRecBuff::Read, or -1 on a file error.
    int Read(int start, char* out, int n);

    int GetRecCount();
    int GetRecLen() const { return m_recLen; }
    int GetRingSize() const { return m_ringSize; }

private:
    CFileEx m_writeFile;
    CFileEx m_readFile;
    int m_ringSize = 0;
    int m_recLen = 0;
    int m_writeIndex = 0;
    int m_recCount = 0;
    platform::CriticalSection m_lock;
};
