#pragma once
// CDlgSheetXYDat: the advanced settings of one data item of an X-Y sheet,
// run as a modal dialog. The item plots one channel (Y) against another
// (X): the page chooses both, which names the two axes, sets each axis's
// scale mode, limits and decimal places, and repeats the sheet-wide
// settings of the X-Y page. Every control writes at once; "OK" also keeps
// the typed limits, Cancel gives the sheet and its items back as they were
// when the dialog opened.

#include "app/settings/DlgSheetPage.h"

class CDlgSheetXYDat : public CDlgSheetPage {
public:
    static constexpr int kDialogId = 174;
    static constexpr int IDC_X_CHANNEL = 1061;
    static constexpr int IDC_Y_MIN = 1064;
    static constexpr int IDC_Y_MAX = 1066;
    static constexpr int IDC_X_SOURCE = 1073;
    static constexpr int IDC_X_NAME = 1076;
    static constexpr int IDC_X_SCALE_MODE = 1081;
    static constexpr int IDC_Y_NAME = 1084;
    static constexpr int IDC_DRAWING_METHOD = 1086;
    static constexpr int IDC_X_MIN = 1094;
    static constexpr int IDC_X_MAX = 1096;
    static constexpr int IDC_Y_SOURCE = 1243;
    static constexpr int IDC_Y_CHANNEL = 1245;
    static constexpr int IDC_Y_SCALE_MODE = 1247;
    static constexpr int IDC_Y_CALC = 1323;
    static constexpr int IDC_Y_DECIMALS = 1380;
    static constexpr int IDC_X_DECIMALS = 1382;
    static constexpr int IDC_OK = 1542;
    static constexpr int IDC_CANCEL = 1543;
    static constexpr int IDC_X_CALC = 1546;
    static constexpr int IDC_NAME_LABEL = 3301;
    static constexpr int IDC_X_GROUP = 3302;
    static constexpr int IDC_Y_GROUP = 3303;
    static constexpr int IDC_X_CHANNEL_LABEL = 3304;
    static constexpr int IDC_Y_CHANNEL_LABEL = 3305;
    static constexpr int IDC_X_MAX_LABEL = 3306;
    static constexpr int IDC_X_MIN_LABEL = 3307;
    static constexpr int IDC_Y_MAX_LABEL = 3308;
    static constexpr int IDC_Y_MIN_LABEL = 3309;
    static constexpr int IDC_TRANSPARENCY_LABEL = 3310;
    static constexpr int IDC_METHOD_LABEL = 3311;
    static constexpr size_t kAxisNameChars = 30;

    CDlgSheetXYDat(CTreeData& item, platform::MessageTarget* parent, platform::MessageTarget* owner);
    ~CDlgSheetXYDat() override;

    CTreeData& Item() const { return PageNode(); }

    void OnChannel(bool xAxis);
    void OnSource(bool xAxis);
    void OnDisplayCalculation(bool xAxis);
    void OnScaleMode(bool xAxis);
    void OnAllSet();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void FillLists(bool xAxis);
    void RebuildAxisName(bool xAxis);
    void StoreAxisName(bool xAxis);
    void EnableLimits();
    void ShowLimits();
};
