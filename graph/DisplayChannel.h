#pragma once
// CDisplayChannel: one channel of a spectrum display, one graph of its
// sheet showing the result wave of one analysis channel. It holds the
// channel's settings record with its saved cursor pairs, where its graph
// last drew the two cursors and, while it runs, its settings dialog.

#include <cstdint>
#include <string_view>

#include "graph/DispSpectInf.h"
#include "platform/ui/GdiTypes.h"

class CDisplayChannelSetDlg;
class CDisplayDevice;
struct CSize;
namespace platform { class MessageTarget; }

class CDisplayChannel {
public:
    CDisplayChannel();
    virtual ~CDisplayChannel();
    CDisplayChannel(const CDisplayChannel&) = default;
    CDisplayChannel& operator=(const CDisplayChannel&) = default;

    // Its position in the display (1-based); returns n.
    virtual int SetChannel(int n);
    virtual int GetChannel() const;
    virtual void Init(CDisplayDevice* owner, const DISP_SPECT_CHANNEL_INF& inf);
    virtual DISP_SPECT_CHANNEL_INF* GetChannelInfo();
    virtual int SetItemData(unsigned long data);
    virtual unsigned long GetItemData() const;
    // Runs the settings dialog (changes announced to window with message)
    // until it ends. Returns 1.
    virtual int ShowSetting(platform::MessageTarget* parent, uint32_t message, platform::MessageTarget* window);
    // Asks a running dialog to end; 0 when its window is gone already.
    virtual int HideSetting();
    virtual int GetSettingSize(CSize& size);
    virtual int IsSettingShow() const;
    // Always 0: nothing depends on a display channel.
    virtual int IsUsed() const;
    // The analysis channel shown (1-based).
    virtual int GetDataChannelNumber() const;
    // Frequency and pixel point of the display's cursor n; -1.0 and (0, 0)
    // without a display.
    virtual double GetCorsorDataHz(int n) const;
    virtual platform::Point GetCorsorPoint(int n) const;
    // Checks of a typed axis limit: 0 valid, 1 malformed, 2 not a number.
    // They need no dialog: texts typed on the sheet are checked alike.
    virtual int CheckNumberString(std::string_view text) const;
    // As CheckNumberString for a logarithmic axis: a negative number is 1.
    virtual int CheckLogNumberString(std::string_view text) const;
    // Where the graph last drew cursor 2 (n = 2) or cursor 1 (any other n).
    virtual platform::Point GetChannelCursorPoint(int n) const;
    virtual void SetChannelCursorPoint(int n, platform::Point pt);
    virtual double GetChannelCursorDataHz(int n) const;
    virtual void SetChannelCursorDataHz(int n, double hz);

    CDisplayDevice* GetOwner() const { return m_owner; }
    // The running settings dialog; null when none runs.
    CDisplayChannelSetDlg* GetSettingDialog() const { return m_dialog; }
    // The analysis channel whose use this channel has announced (0: none).
    int GetUsedAnalysisChannel() const { return m_usedAnalysisChannel; }
    void SetUsedAnalysisChannel(int channel) { m_usedAnalysisChannel = channel; }

private:
    CDisplayDevice* m_owner = nullptr;
    int m_channel = 0;
    DISP_SPECT_CHANNEL_INF m_inf;
    int m_settingShown = 0;
    CDisplayChannelSetDlg* m_dialog = nullptr; // not owned: lives in ShowSetting
    unsigned long m_itemData = 0;
    platform::Point m_cursorPoint1;
    platform::Point m_cursorPoint2;
    double m_cursorHz1 = 0.0;
    double m_cursorHz2 = 0.0;
    int m_usedAnalysisChannel = 0;
};
