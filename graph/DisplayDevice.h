#pragma once
// CDisplayDevice: the spectrum display object that a spectrum sheet of the
// project tree owns. It keeps the sheet's settings, one display channel per
// graph, each showing the result wave of one analysis channel of its
// spectrum-analysis object, a canvas with one graph per display channel,
// and the two measuring cursors. Views fill a CDrawInfo and call OnDraw;
// mouse and keyboard work goes through the cursor and item operations
// (DisplayDeviceCursor.cpp). Notices go to the owner as (message, code, data).
// User-interface thread only.
//
// Graphs hold no wave between calls: each operation binds a graph to its
// analysis channel's current wave and lets it go again, so that deleting an
// analysis channel can leave no graph pointing at a freed wave.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graph/DispSpectInf.h"
#include "graph/GraphicsCanvas.h"
#include "platform/ui/GdiTypes.h"

class CAnalysisDevice;
class CDevice;
class CDisplayChannel;
class CDisplaySetDlg;
class CDrawInfo;
class CGraphArea;
class CGraphicsGraphWave;
class CWave;
struct ANA_CHANNEL_INF;
struct CSize;
namespace platform { class MessageTarget; }

class CDisplayDevice {
public:
    static constexpr int kMaxChannels = 65535;
    // Notice codes posted to the owner (wParam).
    static constexpr uint32_t kNoticeSettingShown = 1;
    static constexpr uint32_t kNoticeChannelAdded = 2;
    static constexpr uint32_t kNoticeChanged = 4;
    static constexpr uint32_t kNoticeDeleteRequested = 7;
    // Cursors closer than this to a point are on it; a dragged cursor that
    // passes the other pushes it this far aside.
    static constexpr int kCursorHitPixels = 3;
    static constexpr int kCursorPushPixels = 5;
    // Longest channel name typed on the sheet, in characters.
    static constexpr size_t kMaxNameChars = 40;

    CDisplayDevice();
    virtual ~CDisplayDevice();
    CDisplayDevice(const CDisplayDevice&) = delete;
    CDisplayDevice& operator=(const CDisplayDevice&) = delete;

    // Keeps the owner and its message, copies inf (the defaults when null;
    // the sheet named after number) and binds the analysis object (not
    // owned: it outlives the display, or is replaced first by another Init,
    // null included). 0; -1 when inf held values that cannot be used, which
    // were replaced by their defaults.
    virtual int Init(platform::MessageTarget* owner, uint32_t message, const DISP_SPECT_INF* inf,
                     CAnalysisDevice* analysis, int number);
    virtual DISP_SPECT_INF GetInfo() const;
    virtual DISP_SPECT_INF* GetInfo2();
    // Display channel index + 1 shows analysis channel dataChannel under
    // name. 0; -1 without such a channel.
    virtual int SetChannelsInfoEdesEx(int index, int dataChannel, std::string_view name);
    virtual int AddDevice(CDevice* device);
    virtual void DeleteDevice(int index);
    // A channel with default settings showing analysis channel 1.
    virtual void AddChannel();
    // A channel from a stored record. 0; -1 when the record held values
    // that cannot be used (replaced by their defaults) or when the display
    // is full (nothing added).
    virtual int AddChannel(const DISP_SPECT_CHANNEL_INF* inf);
    virtual void DeleteChannel(int n);
    virtual int QueryDeleteChannel(int n);
    virtual int GetChannelCount() const;
    virtual DISP_SPECT_CHANNEL_INF* GetChannelInfo(int n);
    // -1 the display dialog, n a channel's settings, 0 none shown yet.
    virtual int GetSettingChannel() const;
    // The modeless display settings dialog; null before the first ShowSetting (-1).
    CDisplaySetDlg* GetSettingDialog() const { return m_dialog.get(); }
    virtual int ShowSetting(int n, platform::MessageTarget* parent);
    virtual int ShowSettingModeEdesEx(int n, platform::MessageTarget* parent);
    virtual int HideSetting();
    virtual int GetSettingSize(CSize& size);
    // Draws the sheet as info says.
    virtual void OnDraw(CDrawInfo* info);
    // The band in which graph n is drawn; its position among the visible
    // graphs (0-based), or 1 before the sheet was first laid out (rect unchanged).
    virtual int GetChannelRect(int n, platform::Rect& rect);

    // --- cursors (DisplayDeviceCursor.cpp) --------------------------------------
    virtual void AddCursorLine();
    virtual void DeleteCursorLine(int n);
    virtual int GetCursorLineCount() const;
    // The cursor nearest to pt in the graph under it; 0 without one.
    virtual int GetOnCursorIndex(platform::Point pt);
    virtual int GetCursorLineIndex() const;
    virtual void SetCursorLineIndex(int n);
    virtual platform::Point GetCursorPoint(int n) const;
    virtual double GetCursorHz(int n) const;
    virtual int GetCursorMode(int n) const;
    virtual void SetCursorMode(int n, int mode);
    virtual void GetCursorHzData(double* hz1, double* hz2) const;
    // Drags cursor n (1 or 2) to pt; one that passes the other pushes it aside.
    virtual void SetCursorPoint(int n, platform::Point pt);
    // Moves cursor n one spectrum line up (down); cursors never share or
    // pass a line, nor leave the spectrum.
    virtual void SetDataPosstionUp(int n);
    virtual void SetDataPosstionDown(int n);
    // 1 or 2 when pt lies on that cursor line (within kCursorHitPixels).
    virtual int GetOnCursorLine(platform::Point pt);

    // --- texts on the sheet (positions count the visible graphs from 1) ---------
    virtual std::string GetAnalysisName(int pos);
    virtual void SetAnalysisName(int pos, std::string_view text);
    virtual std::string GetXAxisMinName(int pos);
    virtual void SetXAxisMinName(int pos, std::string_view text);
    virtual std::string GetXAxisMaxName(int pos);
    virtual void SetXAxisMaxName(int pos, std::string_view text);
    virtual std::string GetYAxisMinName(int pos);
    virtual void SetYAxisMinName(int pos, std::string_view text);
    virtual std::string GetYAxisMaxName(int pos);
    virtual void SetYAxisMaxName(int pos, std::string_view text);
    // The text under pt: 0 none, 1 name, 2 X minimum, 3 X maximum, 4 Y
    // maximum (the top label), 5 Y minimum.
    virtual int GetAnalysisItemIndex(platform::Point pt);
    // Position (1-based, among the visible graphs) of the graph under pt; 0 none.
    virtual int GetAnalysisChannel(platform::Point pt);
    virtual std::string GetAnalysisItemName(int pos, int item);
    // A text typed for an item, checked first: refused texts are told with
    // message 11002 or 11003 and change nothing.
    virtual void SetAnalysisItemName(int pos, int item, std::string_view text);
    virtual platform::Point GetAnalysisItemPoint(int pos, int item);
    virtual platform::Point GetAnalysisPoint(int pos);
    virtual platform::Point GetXAxisMinPoint(int pos);
    virtual platform::Point GetXAxisMaxPoint(int pos);
    virtual platform::Point GetYAxisMinPoint(int pos);
    virtual platform::Point GetYAxisMaxPoint(int pos);
    virtual platform::Point GetDispAreaDataIndexToPoint(int n, int index);
    // Data point (sample index, pixel column) of cursor n; (0, 0) outside.
    virtual platform::Point GetCursorWave(int n) const;

    virtual int GetAnalysisDispThumbNail() const;
    virtual int64_t GetAnalysisThumbNailPoint(int n, int kind);
    // Frequency of the second spectrum line of channel n; 0.00001 when unknown.
    virtual double GetWaveStartX(int n);
    // The analysis object's on-line mode (2 offers cursors); 0 without one.
    virtual int GetOnLineMode() const;

    // The cursor lines as stored: a count, then 32 bytes each.
    std::vector<uint8_t> StoreCursorLines() const;
    // False (and nothing changed) when bytes do not hold whole lines.
    bool LoadCursorLines(const uint8_t* bytes, size_t size);
    CAnalysisDevice* GetAnalysisDevice() const { return m_analysis; }
    CGraphicsCanvas& GetCanvas() { return m_canvas; }
    int GetDeviceCount() const { return int(m_devices.size()); }
    CDisplayChannel* GetChannel(int n) const;

    static int CallBackFunc(uint32_t code, intptr_t data, void* object);

protected:
    virtual int CallBackProc(uint32_t code, intptr_t data);
    void SetDispSpectInfo();

    // Graph numbers: the graph at a position among the visible ones (in
    // cascade mode the one last hit); the first visible graph.
    int GetAnalysisChannelIndex(int pos) const;
    int GetGraphFirstNumber() const;
    void SetSheetIndexIsOverLap(int n) { m_overlapSheet = n; }
    int GetSheetIndexIsOverLap() const { return m_overlapSheet; }

    int GetOnNearCursorLine(platform::Point pt, int n);
    double GetCurosrHzValue(int n, platform::Point pt);
    platform::Point GetDispAreaPoint(int n, platform::Point pt);
    platform::Point GetDispAreaHzToPoint(int n, double hz);
    void SetCursorPoint(int n, platform::Point pt, int mode);
    void SetInitCursorPoint(int n);
    void SetInitCursorPoint(int n, platform::Point pt);
    void SetInitCursorLine(platform::Point p1, platform::Point p2);
    int GetMaxValueXArray(int n);
    void SetDispScaleModeX(const DISP_SPECT_CHANNEL_INF* inf, CGraphicsGraphWave* graph);
    void SetDispScaleModeY(const ANA_CHANNEL_INF* ana, const DISP_SPECT_CHANNEL_INF* inf, CGraphicsGraphWave* graph);
    // The X (isX) or Y range graph n shows: the preset limits, or those
    // found from the wave. 0; -1 without the graph.
    int GetGraphMaxMinValue(int n, const DISP_SPECT_CHANNEL_INF* inf, double* max, double* min, bool isX = true);
    int CheckNumberString(int pos, std::string_view text, int isX);
    int CheckMaxMinValue(int pos, std::string_view text, int isMax, bool isX = true);
    void OutPutErrorMessage(uint32_t id);

private:
    class BoundGraph;
    void Post(uint32_t code, intptr_t data);
    void RefreshSettingDialog();
    // Announces to the analysis object which of its channels this
    // display's channels show, and withdraws what they no longer show.
    void SyncAnalysisUse();
    void ReleaseAnalysisUse();
    void SetAxisLimits(int pos, std::string_view text, bool isX, bool isMax);
    void AfterLabelEdit(int g);
    std::string ItemName(int pos, int item);
    platform::Point ItemPoint(int pos, int item);
    std::string DefaultChannelName(int analysisChannel) const;

    platform::MessageTarget* m_owner = nullptr;
    uint32_t m_message = 0;
    platform::MessageTarget* m_settingsParent = nullptr;
    DISP_SPECT_INF m_inf;
    CAnalysisDevice* m_analysis = nullptr;
    int m_settingChannel = 0;
    std::vector<std::unique_ptr<CDisplayChannel>> m_channels; // channel n at n - 1
    std::unique_ptr<CDisplaySetDlg> m_dialog;
    std::vector<CDevice*> m_devices; // not owned
    CGraphicsCanvas m_canvas;
    std::vector<DISP_CURSOL_ARR> m_cursors;
    int m_cursorLineIndex = -1;
    int m_overlapSheet = 0;
};
