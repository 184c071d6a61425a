#pragma once
// CDecimalPoint: the modal choice of how many decimal places the windows show
// values with ("#" to "#.####"). The choice is the program's one setting;
// OK keeps the choice, Cancel leaves the setting as it was.

#include "platform/ui/Dialog.h"

class CDecimalPoint : public platform::Dialog {
public:
    static constexpr int kDialogId = 345;
    static constexpr int IDC_DECIMALS = 12003;
    static constexpr int IDC_LABEL = 3381;
    static constexpr int kMaxPlaces = 4;

    explicit CDecimalPoint(platform::MessageTarget* parent);
    ~CDecimalPoint() override;

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
};
