#pragma once
// CTreeObject: what a tree node needs of the live object it owns besides a
// device: a calculation manager, a spectrum-analysis object, a spectrum
// display, a plug-in sheet or a picture. Their libraries adapt to it; the
// node closes and destroys the object exactly once, through Destroy, so the
// library that made it frees it.

#include <cstddef>
#include <cstdint>
#include <string>

class CAnalysisDevice;
class CCalc;
class CDevice;
class CDisplayDevice;
class CDrawInfo;
class CSheetDrawInfo;
namespace platform {
class Bitmap;
class MessageTarget;
}

class CTreeObject {
public:
    virtual void Close() {}
    // Frees the object; it is not used afterwards.
    virtual void Destroy() = 0;

    virtual int GetChannelCount() { return 0; }
    // Spectrum-analysis object: its name (UTF-8), which names the FFT sheet channels.
    virtual std::string GetDeviceName() { return {}; }
    // The object's settings block (analysis 64, display 184, map sheet 512
    // bytes); false when it has none.
    virtual bool GetSettings(uint8_t* /*out*/, size_t /*size*/) { return false; }
    // The record of channel ch (1-based): calculation 512, analysis 200,
    // display 1,032, map 1,280 bytes; false when there is no such channel.
    virtual bool GetChannelRecord(int /*ch*/, uint8_t* /*out*/, size_t /*size*/) { return false; }
    // A channel given back from a stored project; non-zero on success.
    virtual int AddStoredChannel(const uint8_t* /*record*/, size_t /*size*/) { return 1; }
    // Calculation manager: converts a channel block of an older layout
    // (oldLayout 17: 212 bytes, 24: 296 bytes) into the 512-byte current one.
    virtual bool ConvertOldChannel(int /*oldLayout*/, const uint8_t* /*old*/, size_t /*oldSize*/, uint8_t* /*out*/,
                                   size_t /*outSize*/)
    {
        return false;
    }
    // Spectrum display: adds a channel with default settings.
    virtual int AddDefaultChannel() { return 1; }
    // Spectrum display: the default number of decimals of its two fields.
    virtual void SetDefaultDecimals(int /*n*/) {}
    // Spectrum display: the screen rectangle (left, top, right, bottom) of
    // channel ch (1-based); false when it has none.
    virtual bool GetChannelRect(int /*ch*/, int32_t* /*rect4*/) { return false; }
    // Map sheet: the document's device objects.
    virtual void SetDevices(CDevice* const* /*devices*/, int /*count*/) {}
    // Picture: the bitmap's size in pixels, and the bitmap itself.
    virtual bool GetImageSize(int32_t& /*width*/, int32_t& /*height*/) { return false; }
    virtual bool GetPicture(platform::Bitmap& /*out*/) { return false; }
    // Calculation manager and spectrum-analysis object: the sampling interval
    // of a run in microseconds, and the devices whose data their channels
    // read, in slot order; a removed device's number goes and the later ones
    // move down.
    virtual void SetSamplingRate(uint32_t /*microseconds*/) {}
    virtual int AddDevice(CDevice* /*device*/) { return 0; }
    virtual void RemoveDevice(int /*number*/) {}
    // Calculation manager: the manager itself, whose channels the analysis
    // window's display data evaluates; null for every other object.
    virtual CCalc* GetCalc() { return nullptr; }
    // Spectrum display of an FFT graph sheet: the display itself, which the
    // views ask for cursors and on-sheet labels; null for every other object.
    virtual CDisplayDevice* GetDisplay() { return nullptr; }
    // Spectrum-analysis object: the object itself, which feeds the displays
    // of the FFT graph sheets; null for every other object.
    virtual CAnalysisDevice* GetAnalysis() { return nullptr; }

    // Spectrum-analysis object: its spectra at a sample position (the
    // acquisition windows pass -1 while monitoring and -2 while recording).
    // Spectrum display: the same on the analysis object it shows.
    virtual void DoProcess(int64_t /*position*/) {}
    // Spectrum-analysis object: the range it analyses, marked in an analysis
    // window's thumbnail (start and end -1 when unset) and how many spectra
    // it averages; false when it marks nothing.
    virtual bool GetThumbnailRange(int64_t& /*start*/, int64_t& /*end*/, int32_t& /*averages*/) { return false; }
    // Spectrum display of an FFT graph sheet: draws the sheet from the view's
    // drawing context.
    virtual void OnDrawGraph(CDrawInfo* /*info*/) {}
    // Map sheet: draws the sheet from the view's drawing context.
    virtual void OnDrawSheet(CSheetDrawInfo* /*info*/) {}
    // Map sheet: its settings window inside parent (index -1: the sheet
    // itself), non-zero when one shows; whether one is shown; closing it,
    // 0 when it refuses to close.
    virtual int ShowSetting(int /*index*/, platform::MessageTarget* /*parent*/) { return 0; }
    virtual int GetSettingChannel() { return 0; }
    virtual int HideSetting() { return 1; }

protected:
    virtual ~CTreeObject() = default;
};

// What the node factory hands to the maker of an object.
struct TreeObjectInit {
    int32_t kind = 0;
    platform::MessageTarget* owner = nullptr;
    uint32_t noticeMessage = 0;
    const uint8_t* settings = nullptr; // stored settings, null when none
    size_t settingsSize = 0;
    int mode = 1;                      // analysis object: 1 acquisition, 2 analysis
    int runningNumber = 1;             // FFT graph and map sheets
    int decimals = 0;                  // calculation manager
    CTreeObject* analysis = nullptr;   // the spectrum-analysis object feeding a display
    uintptr_t documentValue = 0;       // map sheet
    const char* picturePath = nullptr; // picture file (CP932)
};

// Copies a record of size bytes into out (outSize bytes), the rest of out
// zeroed: what the objects hand the tree as their settings and channel
// records.
inline void CopyObjectRecord(uint8_t* out, size_t outSize, const uint8_t* record, size_t size)
{
    for (size_t i = 0; i < outSize; ++i)
        out[i] = i < size ? record[i] : 0;
}
