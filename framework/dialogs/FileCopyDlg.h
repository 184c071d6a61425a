#pragma once
// CFileCopyDlg: "Data transfer": copies one recording file of an instrument
// (.drt, .fsd, .fpp) from where it lies (a network share's path as
// \\host\file, or a folder the share is mounted on) to a destination the
// user chooses, block by block with a progress bar. Cancel stops a copy
// under way; Copy starts it again from the beginning. A copy that fails or
// is stopped leaves a file already at the destination as it was.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/Dialog.h"

class CFileCopyDlg : public platform::Dialog {
public:
    static constexpr int IDD = 2046;
    enum : int {
        IDC_SOURCE_LABEL = 2461,
        IDC_SOURCE = 2462,
        IDC_SOURCE_REF = 2463,
        IDC_DEST_LABEL = 2464,
        IDC_DEST = 2465,
        IDC_DEST_REF = 2466,
        IDC_BAR = 2467,
        IDC_READOUT = 2468,
        IDC_COPY = 2469,
        IDC_CLOSE = 2470,
    };
    static constexpr const char* kFilter =
        "DRT(*.drt) FSD(*.fsd) FPP(*.fpp)|*.drt;*.fsd;*.fpp|All Files (*.*)|*.*||";
    // How a copy ended.
    enum class CopyResult { Copied, Cancelled, Failed };
    // Told the whole and what is done so far; false stops the copy.
    using Progress = std::function<bool(int64_t total, int64_t done)>;
    static constexpr int64_t kBlockBytes = 64 * 1024;

    // owner: the window it stands above (null: the active one).
    explicit CFileCopyDlg(const platform::Dialog* owner = nullptr);
    ~CFileCopyDlg() override;

    void SetSource(std::string path) { m_source = std::move(path); }
    void SetDestination(std::string path) { m_destination = std::move(path); }
    const std::string& GetSource() const { return m_source; }
    const std::string& GetDestination() const { return m_destination; }
    bool IsCopying() const { return m_copying; }

    // Copies source to destination, telling progress after each block; the
    // destination is replaced only by a complete copy. error: why it failed.
    static CopyResult CopyFile(const std::string& source, const std::string& destination, const Progress& progress,
                           std::string* error = nullptr);

    // The user's actions (tests call them as the buttons would).
    void OnCopy();
    void OnSourceRef();
    void OnDestinationRef();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override { OnCopy(); }
    // Stops a copy under way; otherwise closes the window.
    void OnCancel() override;

private:
    // Shows how far the copy is and lets the window take the user's clicks.
    bool ShowProgress(int64_t total, int64_t done);
    void EnableInputs(bool on);
    void Tell(const std::string& text, uint32_t icon);

    const platform::Dialog* m_owner;
    std::string m_source;
    std::string m_destination;
    bool m_copying = false;
    bool m_stop = false;
    int m_percent = -1;
};
