#pragma once
// CConnectDevPage: the base of the page a device library shows in the
// connection dialog (its CreateConnectWnd makes one). The page edits the
// interface parameters of a connection record, usually with child pages
// for LAN, serial or USB placed in its frame. Enter and Escape never close it.

#include <cstdint>

#include "framework/ConnectInf.h"
#include "framework/dialogs/ChildDlg.h"

class CConnectDevPage : public CChildDlg {
public:
    static constexpr uint32_t IDD = 2326;
    static constexpr int IDC_FRAME = 2311;

    explicit CConnectDevPage(platform::MessageTarget* parent = nullptr);
    CConnectDevPage(uint32_t templateId, platform::MessageTarget* parent);
    ~CConnectDevPage() override;

    // Makes the page a child of parent; false when it cannot.
    virtual bool Create(platform::MessageTarget* parent);
    // Copies the page's record to inf: 1, or 0 for a null inf. A page may
    // also refuse what was typed: 0, after it has said why.
    virtual int GetData(tConnectInf* inf);
    // Copies inf into the page: 1, or 0 for a null inf.
    virtual int SetData(tConnectInf* inf);
    // Places child (a page made as a child of this one) inside frame
    // frameId (0: the access-point frame), below the frame's caption.
    virtual void MoveChildWnd(CChildDlg* child, int frameId);

    uint32_t GetTemplateId() const { return m_templateId; }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override { return true; }

    uint32_t m_templateId = IDD;
    tConnectInf m_connectInf;
};
