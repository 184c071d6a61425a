#pragma once
// CTreeRecord: the 2,048-byte settings record of one project-tree node, the
// same bytes the project (.smp) and analysis settings (.sdf) files store.
// Link fields on disk are 0/1 marks only: a reader never takes them for
// addresses, and the writer never puts an address there.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Bytes.h"

// Kind codes of the tree nodes (append-only: files store them).
namespace TreeKind {
constexpr int32_t kRoot = 0x00000;
constexpr int32_t kDeviceRoot = 0x10000;
constexpr int32_t kDeviceA = 0x12300;
constexpr int32_t kDeviceB = 0x12800;
constexpr int32_t kDeviceItem = 0x12310;
constexpr int32_t kDeviceItemClear = 0x12311;
constexpr int32_t kDeviceItem2 = 0x12320;
constexpr int32_t kDeviceItem3 = 0x12330;
constexpr int32_t kCalcGroup = 0x20000;
constexpr int32_t kCalcChannel = 0x21000;
constexpr int32_t kAnalysisGroup = 0x22000;
constexpr int32_t kAnalysisChannel = 0x22001;
constexpr int32_t kWindowRoot = 0x30000;
constexpr int32_t kWindowEntry = 0x30001;
constexpr int32_t kSheetGroup = 0x31000;
constexpr int32_t kYtSheet = 0x31100;
constexpr int32_t kYtChannel = 0x31101;
constexpr int32_t kXySheet = 0x31200;
constexpr int32_t kXyChannel = 0x31201;
constexpr int32_t kDigitalSheet = 0x31300;
constexpr int32_t kDigitalChannel = 0x31301;
constexpr int32_t kCameraSheet = 0x31400;
constexpr int32_t kCameraSheet2 = 0x31500;
constexpr int32_t kFftSheet = 0x31600;
constexpr int32_t kFftChannel = 0x31601;
constexpr int32_t kMapSheet = 0x31700;
constexpr int32_t kMapChannel = 0x31701;
constexpr int32_t kBarSheet = 0x31800;
constexpr int32_t kBarChannel = 0x31801;
constexpr int32_t kPictureGroup = 0x32000;
constexpr int32_t kPicture = 0x32001;
constexpr int32_t kReport = 0x33000;
constexpr int32_t kComment = 0x33100;
constexpr int32_t kLine = 0x33200;
constexpr int32_t kAlarmGroup = 0x40000;
constexpr int32_t kAlarm = 0x40001;

inline bool IsDevice(int32_t k) { return k == kDeviceA || k == kDeviceB; }
// Channel kinds of a device's subtree: their check is the channel enable.
inline bool IsDeviceChannel(int32_t k) { return (k >= 0x12312 && k <= 0x1231F) || k == 0x12321; }
} // namespace TreeKind

constexpr int32_t kTreeChecked = 0x2000;

struct CTreeRecord : platform::ByteRecord<2048> {
    // Offsets of the fields every node has.
    static constexpr size_t kKind = 0;
    static constexpr size_t kCheck = 4;
    static constexpr size_t kName = 8;
    static constexpr size_t kNameSize = 64;
    static constexpr size_t kDepth = 72;
    static constexpr size_t kParentLink = 76;
    static constexpr size_t kFirstChildLink = 80;
    static constexpr size_t kPrevLink = 84;
    static constexpr size_t kNextLink = 88;
    static constexpr size_t kIcon = 92;
    static constexpr size_t kObjectLink = 96;
    static constexpr size_t kItemIndex = 100;
    static constexpr size_t kPayloadLength = 248;
    static constexpr size_t kPayloadLink = 252;
    static constexpr size_t kKindArea = 256;

    // Root: version record of the writing program.
    static constexpr size_t kVersion = 256;
    static constexpr size_t kVersionSize = 272;
    // Device root.
    static constexpr size_t kRecordMode = 256;
    static constexpr size_t kRecordCount = 1312;
    static constexpr size_t kNextConnectBlock = 1352;
    // Device.
    static constexpr size_t kDeviceNumber = 256;
    static constexpr size_t kDeviceLink = 260;
    static constexpr size_t kOpened = 264;
    static constexpr size_t kDeviceLink2 = 268;
    static constexpr size_t kDeviceDataLink = 272;
    static constexpr size_t kOldAddress = 272; // IPv4 address of files before 1.7
    static constexpr size_t kConnectBlock = 408;
    static constexpr size_t kConnectBlockSize = 644;
    static constexpr size_t kRuntimeBufferLink = 1052;
    // Offsets inside a connection block (tDevConnectInf).
    static constexpr size_t kBlockSeries = 0;
    static constexpr size_t kBlockDeviceCode = 4;
    static constexpr size_t kBlockConnectInf = 8;
    static constexpr size_t kBlockConnectInfSize = 628;
    // Groups and channels.
    static constexpr size_t kGroupCount = 256;          // calculation group, alarm group
    static constexpr size_t kAnalysisSettings = 256;    // 64 bytes
    static constexpr size_t kAnalysisCount = 768;
    static constexpr size_t kCalcInf = 256;             // 512 bytes
    static constexpr size_t kAnalysisChannelInf = 256;  // 200 bytes
    static constexpr size_t kSheetSettings = 1024;      // FFT 184 bytes, map 512 bytes
    static constexpr size_t kSheetChannelCount = 1536;
    static constexpr size_t kSheetCache = 1540;         // FFT: analysis link; map: device count
    static constexpr size_t kSheetChannelInf = 768;     // FFT 1,032 bytes, map 1,280 bytes
    // Window objects.
    static constexpr size_t kLayoutRect = 256;
    static constexpr size_t kObjectRect = 272;
    static constexpr size_t kChannelValues = 280;       // 32 bytes of held read-outs
    static constexpr size_t kChannelRect = 416;
    static constexpr size_t kSheetFlag = 628;
    static constexpr size_t kDrawOrder = 652;
    // Drawing orders from this value on are never drawn (nor hit).
    static constexpr int32_t kHiddenDrawOrder = 1000000;
    static constexpr size_t kYtDecimals = 596;
    static constexpr size_t kXyDecimals = 600;
    static constexpr size_t kBarDecimals = 580;
    static constexpr size_t kPicturePath = 312;
    static constexpr size_t kPictureSize = 572;
    // Alarm.
    static constexpr size_t kAlarmText = 256;
    static constexpr size_t kAlarmTextSize = 64;
    static constexpr size_t kAlarmDeviceLink = 352;
    static constexpr size_t kAlarmOutputLink = 388;

    // A zeroed record of kind, named, with its check state (checked unless
    // said otherwise).
    static CTreeRecord New(int32_t kind, std::string_view utf8Name = {}, int32_t check = 0x2000);

    int32_t Kind() const { return I32(kKind); }
    void SetKind(int32_t v) { SetI32(kKind, v); }
    int32_t Check() const { return I32(kCheck); }
    void SetCheck(int32_t v) { SetI32(kCheck, v); }
    int32_t Depth() const { return I32(kDepth); }
    void SetDepth(int32_t v) { SetI32(kDepth, v); }
    uint32_t ParentLink() const { return U32(kParentLink); }
    uint32_t FirstChildLink() const { return U32(kFirstChildLink); }
    uint32_t PrevLink() const { return U32(kPrevLink); }
    uint32_t NextLink() const { return U32(kNextLink); }
    uint32_t ObjectLink() const { return U32(kObjectLink); }
    uint32_t PayloadLink() const { return U32(kPayloadLink); }
    void SetLinks(bool parent, bool firstChild, bool prev, bool next)
    {
        SetU32(kParentLink, parent ? 1 : 0);
        SetU32(kFirstChildLink, firstChild ? 1 : 0);
        SetU32(kPrevLink, prev ? 1 : 0);
        SetU32(kNextLink, next ? 1 : 0);
    }
    void SetObjectMark(bool on) { SetU32(kObjectLink, on ? 1 : 0); }
    void SetPayloadMark(bool on) { SetU32(kPayloadLink, on ? 1 : 0); }
    int32_t Icon() const { return I32(kIcon); }
    void SetIcon(int32_t v) { SetI32(kIcon, v); }
    int32_t ItemIndex() const { return I32(kItemIndex); }
    void SetItemIndex(int32_t v) { SetI32(kItemIndex, v); }
    uint32_t PayloadLength() const { return U32(kPayloadLength); }
    void SetPayloadLength(uint32_t v) { SetU32(kPayloadLength, v); }

    // The name's raw CP932 bytes up to the NUL.
    std::string_view RawName() const;
    std::string Name() const; // as UTF-8
    // Writes at most 63 CP932 bytes and the NUL, never splitting a double-byte
    // character; the rest of the field is zeroed. False when it had to be cut.
    bool SetName(std::string_view utf8);
    bool SetRawName(std::string_view cp932);

    // Version record of a root written by program major.minor: a decimal
    // number made from "%d.%d" as the readers compare it.
    double FileVersion() const;
    void SetVersion(int32_t major, int32_t minor, int32_t buildHigh, int32_t buildLow, std::string_view privateBuild);
};
static_assert(sizeof(CTreeRecord) == 2048, "a tree node record is 2,048 bytes");
