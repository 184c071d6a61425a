#pragma once
// CDeviceFileListDlg: the data files an instrument holds in one of its
// storages, with their sizes, dates and the storage's free space. The user
// copies the selected files to the computer (Transfer), each to a file of
// its own choice, or erases them in the instrument (Delete, once the user
// has said Yes to the files named). A complete
// transfer or deletion closes the window; the list is read when it opens.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/Dialog.h"

class CDeviceFileList;
class CDriverTW2200;

class CDeviceFileListDlg : public platform::Dialog {
public:
    static constexpr uint32_t kTemplate = 110;
    enum : int {
        IDC_TRANSFER = 1096,
        IDC_FREE_SPACE_LABEL = 1097,
        IDC_FREE_SPACE = 1098,
        IDC_BYTES = 1099,
        IDC_DELETE = 1425,
        IDC_LIST = 10401,
    };

    // storage: 1 the main unit, 2 the memory card (the TW2200 family has only 1).
    CDeviceFileListDlg(platform::MessageTarget* parent, CDriverTW2200* driver, int32_t storage = 1);
    ~CDeviceFileListDlg() override;

    void OnTransfer();
    void OnDelete();
    const CDeviceFileList& GetFileList() const { return *m_list; }
    int32_t GetStorage() const { return m_storage; }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override {} // Enter does nothing here

private:
    void InitListColumns();
    void FitToColumns(int columns);
    bool FillList();
    // Whether the user, told which files, lets them be erased.
    bool MayDelete(const std::vector<int>& rows) const;

    std::unique_ptr<CDeviceFileList> m_list;
    CDriverTW2200* m_driver;
    int32_t m_storage;
};
