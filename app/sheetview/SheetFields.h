#pragma once
// Record fields of the display window's nodes that the sheet views draw
// from: sheets and their channel entries, the sheet group's per-kind title
// and frame options, a layout entry and the window root. Offsets are into the
// node's 2,048-byte record (CTreeRecord); files store them, so they never move.

#include <cstddef>
#include <cstdint>

class CTreeData;

// Y-T, X-Y, digital and bar sheets (0x31100, 0x31200, 0x31300, 0x31800).
namespace SheetField {
constexpr size_t kCursorShown = 288;    // Y-T, X-Y: cursors and their read-outs shown
constexpr size_t kReadoutMask = 292;    // Y-T: read-out bits (below); X-Y: only kReadoutCross
constexpr size_t kTriggerPoint = 296;   // Y-T: "Trig.point"
constexpr size_t kOverlay = 300;        // Y-T, X-Y: "Cascade", all channels share one plot
constexpr size_t kGrid = 304;           // Y-T, X-Y: grid shown
constexpr size_t kCommonScale = 308;    // Y-T, X-Y: one scale for all; bar: scale texts shown
constexpr size_t kScaleMode = 432;      // sheet-wide scale mode (copied into the channels)
constexpr size_t kCursorOffsetA = 588;  // Y-T: cursor A from the first shown sample (int32)
constexpr size_t kCursorOffsetB = 592;  // Y-T: cursor B from the first shown sample (int32)
constexpr size_t kBarLayout = 624;      // bar: 1 side by side (columns), 0 stacked rows
constexpr size_t kDCursor = 628;        // Y-T, X-Y: "D Cursor"; bar: the D value shown
constexpr size_t kDots = 644;           // X-Y: samples as single pixels
constexpr size_t kBarStyle = 644;       // bar: 0 horizontal bar, 1 vertical bar, 2 meter
constexpr size_t kTransparency = 648;   // percent
constexpr size_t kGridByStep = 672;     // Y-T, X-Y: 1 grid by step, 0 fixed divisions
constexpr size_t kTimeStep = 680;       // double: ms per division (X-Y: x per division)
constexpr size_t kValueStep = 688;      // double: value per division
constexpr size_t kBarFrameOff = 696;    // bar: frame hidden
constexpr size_t kBarTitleOff = 700;    // bar: title hidden
constexpr size_t kBarDecimals = 708;
constexpr size_t kBarSplit = 712;
constexpr size_t kBarSweep = 716;
constexpr size_t kBarOffset = 720;
constexpr size_t kDecimals = 724;       // Y-T
constexpr size_t kDivDisplay = 740;     // Y-T: "DIV display", the y axis given per division
constexpr size_t kCursorA = 752;        // Y-T: int64 cursor A, absolute sample
constexpr size_t kCursorB = 760;        // Y-T: int64 cursor B, absolute sample
constexpr size_t kCursorReset = 768;    // Y-T: non-zero: place the cursors anew on the next paint
constexpr size_t kCursorTexts = 772;    // Y-T: the cursors' time texts shown under the plot
constexpr size_t kReadoutTexts = 776;   // X-Y: the channels' read-out texts shown

// Read-out bits of kReadoutMask.
constexpr uint32_t kReadValue = 0x1;
constexpr uint32_t kReadMax = 0x2;
constexpr uint32_t kReadMin = 0x4;
constexpr uint32_t kReadYDiff = 0x8;
constexpr uint32_t kReadTDiff = 0x10;
constexpr uint32_t kReadPeakPeak = 0x20;
constexpr uint32_t kReadArrow = 0x800;
constexpr uint32_t kReadoutCross = 0x1000;
} // namespace SheetField

// Channel entries of those sheets (kind + 1).
namespace SheetChannelField {
constexpr size_t kDevice = 256;         // d (the device count: a calculation channel)
constexpr size_t kChannel = 260;        // c, from 0
constexpr size_t kXDevice = 264;        // X-Y: the X pair
constexpr size_t kXChannel = 268;
constexpr size_t kHeld1 = 280;          // double
constexpr size_t kHeld2 = 288;          // double
constexpr size_t kFirstShown = 296;     // int64
constexpr size_t kEndSample = 304;      // int64
constexpr size_t kPlotRect = 400;       // 4 x int32
constexpr size_t kBandRect = 416;       // 4 x int32
constexpr size_t kScaleMode = 432;      // 0 channel range, 1 automatic, 2 fixed (bar: 1 fixed)
constexpr size_t kRangeHigh = 440;      // double, last used
constexpr size_t kRangeLow = 448;
constexpr size_t kFixedHigh = 456;
constexpr size_t kFixedLow = 464;
constexpr size_t kXScaleMode = 472;     // X-Y: the X axis
constexpr size_t kXRangeHigh = 480;
constexpr size_t kXRangeLow = 488;
constexpr size_t kXFixedHigh = 496;
constexpr size_t kXFixedLow = 504;
constexpr size_t kXName = 512;          // X-Y: 32 bytes
constexpr size_t kYName = 544;          // X-Y: 32 bytes
constexpr size_t kNameSize = 32;
constexpr size_t kBarStyle = 576;
constexpr size_t kBarDecimals = 580;
constexpr size_t kBarSplit = 584;
constexpr size_t kBarSweep = 588;
constexpr size_t kBarOffset = 592;
constexpr size_t kDecimals = 596;       // Y-T
constexpr size_t kXDecimals = 600;      // X-Y
constexpr size_t kYDecimals = 604;      // X-Y
constexpr size_t kDivValue = 612;       // Y-T: value per division (int32; 0: computed)
constexpr size_t kZeroPercent = 616;    // Y-T: zero line, percent above the bottom
constexpr size_t kScaleTexts = 620;     // Y-T, X-Y: scale texts shown
constexpr size_t kReadoutX = 704;       // X-Y: per-mille position of the X read-out
constexpr size_t kReadoutY = 708;       // X-Y: per-mille position of the Y read-out
constexpr size_t kMaxPos = 768;         // Y-T: int64, the maximum between the cursors
constexpr size_t kMinPos = 776;         // Y-T: int64, the minimum between the cursors
constexpr size_t kSavedCount = 784;     // Y-T: saved read-out entries, 0 to 10
constexpr size_t kSavedEntries = 792;   // Y-T: 10 entries of 96 bytes
constexpr size_t kSavedSize = 96;
constexpr int kMaxSaved = 10;
// Inside a saved entry.
constexpr size_t kSavedShown = 0;
constexpr size_t kSavedMask = 4;
constexpr size_t kSavedA = 8;           // int64
constexpr size_t kSavedB = 16;          // int64
constexpr size_t kSavedMaxPos = 24;     // int64
constexpr size_t kSavedMinPos = 32;     // int64
} // namespace SheetChannelField

// The sheet group (0x31000): per-kind title and frame hidden.
namespace SheetGroupField {
constexpr size_t kYtTitleOff = 260;
constexpr size_t kYtFrameOff = 264;
constexpr size_t kXyTitleOff = 268;
constexpr size_t kXyFrameOff = 272;
constexpr size_t kDigitalTitleOff = 276;
constexpr size_t kDigitalFrameOff = 280;
constexpr size_t kFftTitleOff = 292;
constexpr size_t kFftFrameOff = 296;
constexpr size_t kMapTitleOff = 300;
constexpr size_t kMapFrameOff = 304;
constexpr size_t kBarTitleOff = 308;
constexpr size_t kBarFrameOff = 312;
} // namespace SheetGroupField

// A layout entry of a display window (0x30001).
namespace LayoutEntryField {
constexpr size_t kThumbDevice = 256;    // the thumbnail's channel
constexpr size_t kThumbChannel = 260;
constexpr size_t kTriggerPoint = 264;   // trigger point shown in the thumbnail
constexpr size_t kStripRect = 272;      // 4 x int32: the thumbnail strip inside its frame
} // namespace LayoutEntryField

// The display window root (0x30000).
namespace WindowField {
constexpr size_t kDisplayStart = 256;   // int64: analysis, the first sample shown
constexpr size_t kDisplayEnd = 264;     // int64: analysis, the last sample shown
constexpr size_t kDisplayCurrent = 272; // int64: analysis, the data cursor
constexpr size_t kDataLength = 280;     // int64: analysis, the samples the window has
constexpr size_t kRecStartTime = 308;   // 7 x int32 of the first device's start time
constexpr size_t kDisplayCount = 336;   // int64
constexpr size_t kLabelOption = 344;    // 32-bit: data items named after their channels
constexpr size_t kTimeMode = 348;       // time texts: 0 elapsed, 1 date and time, 2 clock
constexpr size_t kAutoStep = 352;       // int64: analysis, the auto-run control's step in samples
constexpr size_t kAutoRepeat = 360;     // analysis: the auto-run starts over at the end (0/1)
constexpr size_t kThumbIndex = 364;     // analysis: thumbnail from 0 peaks of every block, 1 single samples
} // namespace WindowField

// The title-hidden and frame-hidden options of a sheet of kind: from the
// sheet's own record for bar sheets, else from its group's record.
struct SheetOptions {
    bool titleOff = false;
    bool frameOff = false;
};
SheetOptions SheetOptionsOf(const CTreeData& sheet, const CTreeData* group);
