#pragma once
// CAmpGeneric: a channel of the generic device. Its conversion comes straight
// from the channel record stored in the file (A x raw + B); the record as
// read is kept so that saving the device again writes it unchanged.

#include <string>

#include "framework/Amp.h"

class CAmpGeneric : public CAmp {
public:
    explicit CAmpGeneric(int channel);
    ~CAmpGeneric() override;

    void SetAmpInf(const AMP_INF& inf) override;
    void InitDispInf(int f1, int f2) override;
    void SetIniDispInf(double range, int f1, int f2) override;
    int GetDispInf(DISP_RANGE& range) override;
    void GetCalcUserCoeff() override;
    int GetCalcCoeff() override;
    int Apply() override;
    int ApplySetting() override;
    // Makes the channel's settings window on first use and shows it; 0 when
    // no window can be made.
    int ShowAmpSetting(platform::MessageTarget* parent, uint32_t id, platform::MessageTarget* messageWnd) override;

    // The channel record exactly as read from the file.
    const AMP_INF& GetSavedAmpInf() const { return m_saved; }

private:
    void TakeFileCoeff();

    std::string m_text1;
    std::string m_text2;
    AMP_INF m_saved;
};
