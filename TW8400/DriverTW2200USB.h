#pragma once
// The command driver over USB, through the maker's USB access library loaded
// by name. Exchanges of every program of the user are serialised with one
// process-shared semaphore.

#include <cstdint>
#include <string>
#include <vector>

#include "TW8400/DriverTW2200.h"
#include "platform/core/Library.h"
#include "platform/core/Semaphore.h"

class CDriverTW2200USB : public CDriverTW2200 {
public:
    // The library's calls (only the last five are used).
    using OpenUSBFunc = int (*)(int);
    using SendUSBFunc = int (*)(const char*, int);
    using RecieveUSBFunc = int (*)(char*, int);
    using CloseUSBPipesFunc = int (*)();
    using EnumUSBFileFunc = int (*)(char* name, int deviceNumber);
    using OpenNamedUSBFunc = int (*)(const char* name, int deviceIndex);
    using CloseUSBPipesMltFunc = int (*)(int deviceIndex);
    using SendUSBMltFunc = int (*)(const char* data, int length, int deviceIndex);
    using RecieveUSBMltFunc = int (*)(char* buffer, int size, int deviceIndex);

    static constexpr const char* kLibraryName = "KV52-318.so";
    static constexpr const char* kSemaphoreName = "USBSemaphore";
    // EnumUSBFile writes the device's name here.
    static constexpr int kNameBufferSize = 1024;
    static constexpr uint32_t kOpenSettleMs = 800;
    static constexpr uint32_t kTextLockWaitMs = 5000;
    static constexpr uint32_t kBinaryLockWaitMs = 500;
    static constexpr int kSendTries = 100;
    static constexpr int kReceivePolls = 1500;
    static constexpr int kPiece = 64;

    // libraryPath empty: the Plugin folder beside the executable, then the
    // system's library search.
    CDriverTW2200USB(int32_t series, int usbDeviceNumber, const std::string& libraryPath = {});
    ~CDriverTW2200USB() override;

    bool Open() override;
    bool Close() override;
    int TransferBinary(const char* command, char* answer, int answerSize, int wantedLength) override;
    int SendOnly(const char* command) override;
    int TransferText(const char* command, char* answer, int answerSize) override;

    // True when the library loaded and all nine calls were found.
    bool IsLibraryBound() const { return m_bound; }
    const std::string& GetLibraryError() const { return m_libraryError; }
    int GetDeviceNumber() const { return m_deviceNumber; }

    // Process-wide overrides for tests: the library file and the semaphore's
    // name (empty restores the defaults).
    static void SetLibraryPathOverride(const std::string& path);
    static void SetSemaphoreNameOverride(const std::string& name);

private:
    void LoadLibrary(const std::string& libraryPath);
    int Exchange(const char* command, char* answer, int answerSize, bool binary);
    // Closes the semaphore, then the device's pipes: the library's result.
    bool CloseDevice();

    platform::Library m_library;
    platform::NamedSemaphore m_semaphore;
    int m_deviceNumber = 0; // 1-based; the library counts from 0
    bool m_bound = false;
    bool m_open = false;
    std::string m_libraryError;
    std::vector<char> m_side;

    OpenUSBFunc m_openUSB = nullptr;
    SendUSBFunc m_sendUSB = nullptr;
    RecieveUSBFunc m_recieveUSB = nullptr;
    CloseUSBPipesFunc m_closeUSBPipes = nullptr;
    EnumUSBFileFunc m_enumUSBFile = nullptr;
    OpenNamedUSBFunc m_openNamedUSB = nullptr;
    CloseUSBPipesMltFunc m_closeUSBPipesMlt = nullptr;
    SendUSBMltFunc m_sendUSBMlt = nullptr;
    RecieveUSBMltFunc m_recieveUSBMlt = nullptr;
};
