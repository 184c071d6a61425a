#pragma once
// CDisplayDialogMaker: makes the settings dialogs of spectrum displays. The
// library's own maker makes dialogs without windows; the program installs
// one that makes its real dialogs, tests one that records what is asked.

#include <memory>

class CDisplayChannelSetDlg;
class CDisplaySetDlg;

class CDisplayDialogMaker {
public:
    virtual ~CDisplayDialogMaker();
    virtual std::unique_ptr<CDisplaySetDlg> MakeDisplaySetDlg();
    virtual std::unique_ptr<CDisplayChannelSetDlg> MakeChannelSetDlg();

    // The maker in use; never null.
    static CDisplayDialogMaker& Get();
    // Installs maker (not owned; null: the library's own again).
    static void Set(CDisplayDialogMaker* maker);
};
