#pragma once
// CDevSetGenericDlg: the settings window of the generic (file-backed)
// device: where its data came from and its comment, for reading only; its
// settings are not changed through it.

#include <string>

#include "framework/dialogs/DevSetDlg.h"

class CDevSetGenericDlg : public CDevSetDlg {
public:
    static constexpr uint32_t IDD = 2320;
    static constexpr int IDC_ACCESS_POINT = 2000;
    static constexpr int IDC_COMMENT = 2155;

    explicit CDevSetGenericDlg(platform::MessageTarget* parent = nullptr);
    ~CDevSetGenericDlg() override;

    int Create(CDevice* device, platform::MessageTarget* parent, uint32_t ownerMessage,
               platform::MessageTarget* ownerWindow) override;
    int UpdateDlgData(int save) override;
    int Apply() override { return 0; }

    const std::string& GetAccessPointText() const { return m_accessPoint; }
    const std::string& GetCommentText() const { return m_comment; }

protected:
    void OnCreateControls() override;
    void DoDataExchange(platform::DataExchange& dx) override;
    void OnSize(int width, int height) override;

private:
    std::string m_accessPoint;
    std::string m_comment;
};
