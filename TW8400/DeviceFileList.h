#pragma once
// The data files the instrument holds in one of its storages (1 the main
// unit, 2 the memory card), as its file commands list them: the count and
// the storage's free space (IFC), each file's name, size and date (IFL),
// a file's contents 60 bytes at a time (RMF). Without a driver, or on a
// driver that talks to no hardware, the storage lists empty.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDriverTW2200;
namespace platform {
class Dialog;
} // namespace platform

// One file of a storage.
class CDeviceFileInf {
public:
    static constexpr size_t kNameChars = 20;

    CDeviceFileInf(CDriverTW2200* driver, int32_t storage, int32_t number, std::string name, int64_t size,
                   std::string dateText);

    int32_t GetStorage() const { return m_storage; }
    int32_t GetNumber() const { return m_number; }
    const std::string& GetFileName() const { return m_name; }
    int64_t GetSize() const { return m_size; }
    const std::string& GetDateText() const { return m_date; }
    // Every "/" after the second becomes ":" (the instrument writes its
    // times with slashes).
    void NormalizeDateText();
    // Reads the file from storage into destination (created anew) block by
    // block while a progress window counts the bytes; false when the file
    // cannot be made or a block cannot be read (what was written stays:
    // the caller deletes it). The progress window stands above owner.
    bool CopyToFile(const std::string& destination, int32_t storage, bool showProgress = true,
                    const platform::Dialog* owner = nullptr);

private:
    CDriverTW2200* m_driver;
    int32_t m_storage;
    int32_t m_number;
    std::string m_name;
    int64_t m_size;
    std::string m_date;
};

class CDeviceFileList {
public:
    static constexpr int32_t kMaxFiles = 65535;
    // ReadList's results.
    static constexpr int kOk = 0;
    static constexpr int kNoStorage = 3;
    static constexpr int kFailed = 10;

    explicit CDeviceFileList(CDriverTW2200* driver);
    ~CDeviceFileList();
    CDeviceFileList(const CDeviceFileList&) = delete;
    CDeviceFileList& operator=(const CDeviceFileList&) = delete;

    // The free space the instrument reports for storage; 0 when it cannot be asked.
    int64_t GetTotalSize(int32_t storage);
    // Reads the count, the free space and every file's entry of storage,
    // while a progress window counts the entries. kOk (also without a
    // driver or hardware: nothing listed), kNoStorage when the instrument
    // answers that the storage is not there, kFailed on any other failure.
    int ReadList(int32_t storage, bool showProgress = true);

    int32_t GetCount() const { return int32_t(m_files.size()); }
    CDeviceFileInf* GetFile(int32_t i) const;
    int64_t GetFreeSpace() const { return m_freeSpace; }
    CDriverTW2200* GetDriver() const { return m_driver; }

private:
    CDriverTW2200* m_driver;
    std::vector<std::unique_ptr<CDeviceFileInf>> m_files;
    int64_t m_freeSpace = 0;
};

// "%.2fGB" from 2^30 bytes, "%.2fMB" from 2^20, "%.2fKB" from 1024, else "%dB".
std::string FormatMemorySize(int64_t bytes);
