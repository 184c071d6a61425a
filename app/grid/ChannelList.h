#pragma once
// CChannelList: the grid that lists the channel slots of one sheet and lets
// the user choose, for each, the measured channel it shows. Each data row
// stands for one channel node under the sheet node; a choice is written at
// once into that node's record and the document is marked modified.
//
// Use: construct, Create() into the dialog, SetupColumns(xy), then
// FillFromSheet() with the sheet node and the three lists of choices (the
// first device's channels "CH<n>:..." (list A), the calculation channels
// (list B), spectrum channels (list C)); in a project of several devices,
// SetDeviceLists() first gives each further device's channels, which its
// items show and offer. A double click on an enabled row presses the
// dialog's button 3.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/grid/GridCtrl.h"

class CTreeData;

class CChannelList : public CGridCtrl {
public:
    // The dialog button a double click presses ("Advanced settings").
    static constexpr int32_t kAdvancedButton = 3;

    CChannelList();

    // The heading row: "NAME", "CH" or "NAME", " CHX ", " CHY ".
    void SetupColumns(bool xy);
    // One row per channel node of sheet (Y-T, X-Y, digital, FFT and bar sheets).
    void FillFromSheet(CTreeData* sheet, const std::vector<std::string>& listA, const std::vector<std::string>& listB,
                       const std::vector<std::string>& listC);
    // The same with the items of three combo boxes of the dialog.
    void FillFromSheet(CTreeData* sheet, platform::Dialog& dialog, int32_t comboA, int32_t comboB, int32_t comboC);
    // The channel entries of each device by its source number ("CH<n>:..."),
    // for the items of the devices after the first; taken by the next fill.
    void SetDeviceLists(std::vector<std::vector<std::string>> lists) { m_deviceLists = std::move(lists); }
    // Rows 1..n enabled, the others disabled.
    void EnableRows(int32_t n);
    void EnableRow(int32_t row, bool enable);
    // The channel slot of the selection's top row, from 0 (0 without one).
    int32_t GetSelectedChannelIndex() const;

    CTreeData* Sheet() const { return m_sheet; }
    bool NamesFollowChannels() const { return m_namesFollowChannels != 0; }

    // The text a pair (source, index) shows in its cell.
    std::string ChannelText(int32_t source, int32_t index) const;

    void StopEditing() override;
    void FinishCellEdit(int32_t row, int32_t col, std::string_view text) override;
    intptr_t OnEditorNotify(GRID_NMHDR& hdr, uint32_t keyFlags = 0) override;

protected:
    void OnLButtonDblClk(uint32_t flags, platform::Point pt) override;

private:
    CTreeData* NodeOfRow(int32_t row) const;
    int32_t SourceCount() const;
    // Whether source names a device (not the calculation channels).
    bool IsDeviceSource(int32_t source) const;
    // The choices of an item of source: its device's channels, or the
    // calculation channels.
    const std::vector<std::string>& ListOf(int32_t source) const;
    // A chosen text into the pair at offsets (source, index) and its label field.
    void ApplyToPair(CTreeData& node, size_t sourceOffset, size_t indexOffset, size_t labelOffset,
                     std::string_view text);
    void ApplyToSpectrum(CTreeData& node, int32_t row, std::string_view text);
    void StoreName(int32_t row, std::string_view text);
    bool IsXy() const;
    bool IsFft() const;

    std::vector<std::string> m_listA, m_listB, m_listC;
    std::vector<std::vector<std::string>> m_deviceLists;
    CTreeData* m_sheet = nullptr;
    int32_t m_namesFollowChannels = 0;
};
