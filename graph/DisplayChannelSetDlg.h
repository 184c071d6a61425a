#pragma once
// CDisplayChannelSetDlg: a display channel's settings dialog ("FFT Advanced
// settings", dialog 1004) as the display channel sees it, with the checks of
// numbers typed for an axis limit. This base has no window: running it ends
// at once; the program's dialog derives from it and is made through
// CDisplayDialogMaker.

#include <cstdint>
#include <string_view>

#include "framework/dialogs/SettingWnd.h"

class CDisplayChannel;

class CDisplayChannelSetDlg : public CSettingWnd {
public:
    static constexpr uint32_t kDialogId = 1004;
    // The result of a dialog ended by a close request.
    static constexpr int kClosedOnRequest = 2;

    ~CDisplayChannelSetDlg() override;

    // Runs the dialog modally for channel, announcing changes to window
    // with message; its result.
    virtual int DoModal(CDisplayChannel* channel, platform::MessageTarget* parent, uint32_t message,
                        platform::MessageTarget* window);
    // Asks a running dialog to end; it does with kClosedOnRequest.
    virtual void RequestClose();
    // Reloads the controls from the channel's record.
    virtual int Exchange(int store);

    // Typed numbers: 0 valid; 1 malformed; 2 holding a character that no
    // number has. A text over 30 characters, or a '-' not in front, is 1.
    static int CheckBasicString(std::string_view text);
    // 0 valid, else 1: two decimal marks, more than 4 decimals, 7 or more
    // integer digits, 31 or more characters, or any character other than
    // digits, '.' and a leading '-'.
    static int CheckFormatString(std::string_view text);
};
