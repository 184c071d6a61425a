// The map sheet's settings page driven as a user drives it (QTest keys and
// clicks): the zoom slider, the device and its datum, the layers offered,
// Enter applying the name, Cancel leaving the record alone, the page's
// controls without a device, and the sheet's delete button.
#include "sheet/mappanel/MappanelSetDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Text.h"
#include "sheet/mappanel/Mappanel.h"

using namespace maptest;
using Dlg = CMappanelSetDlg;

namespace {

constexpr uint32_t kNotice = platform::WM_USER + 105;

class MapSettingsPage : public ::testing::Test {
protected:
    // A map sheet with devices (none for an empty list), its page shown.
    void Open(std::vector<CDevice*> devices = {}, const SHEET_INFO* info = nullptr)
    {
        map = std::make_unique<CMappanel>();
        map->Init(nullptr, &owner, kNotice, info, 1);
        if (!devices.empty())
            map->SetDeviceList(devices.data(), int(devices.size()));
        ASSERT_EQ(map->ShowSetting(-1, nullptr), 1);
        page = dynamic_cast<Dlg*>(map->GetSettingDialog());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->IsWindow());
        owner.Clear();
    }
    template <class W>
    W* Control(int id)
    {
        return qobject_cast<W*>(page->Control(id));
    }
    void Click(int id)
    {
        auto* button = Control<QAbstractButton>(id);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // The codes posted to the owner since the last look.
    std::vector<uintptr_t> Posted()
    {
        std::vector<uintptr_t> codes;
        while (auto m = owner.Pop())
            codes.push_back(m->wParam);
        return codes;
    }
    CMapSheetInfo Record() { return map->Record(); }

    platform::QueueTarget owner;
    std::unique_ptr<CMappanel> map;
    Dlg* page = nullptr;
};

} // namespace

TEST(MapZoomSlider, PositionsAndFactorsMapOntoEachOther)
{
    struct Case {
        double factor;
        int position;
    } cases[] = {{1.0, 0}, {2.0, 100}, {0.25, -200}, {16.0, 400}, {0.0, -200}, {64.0, 400}, {1.5, 58}};
    for (const Case& c : cases)
        EXPECT_EQ(Dlg::ZoomToPosition(c.factor), c.position) << c.factor;
    EXPECT_DOUBLE_EQ(Dlg::PositionToZoom(100), 2.0);
    EXPECT_DOUBLE_EQ(Dlg::PositionToZoom(-200), 0.25);
    EXPECT_DOUBLE_EQ(Dlg::PositionToZoom(-300), 0.25);
    EXPECT_DOUBLE_EQ(Dlg::PositionToZoom(400), 16.0);
    // A factor that falls between the slider's steps comes back the same
    // way each time it is loaded and stored.
    EXPECT_EQ(Dlg::ZoomToPosition(Dlg::PositionToZoom(58)), 58);
}

TEST_F(MapSettingsPage, TheSliderShowsTheZoomAndMovingItStoresIt)
{
    PositionDevice gps;
    SHEET_INFO info;
    CMapSheetInfo(info).SetDefaults("Map");
    CMapSheetInfo(info).SetZoom(2.0);
    Open({&gps}, &info);
    auto* slider = Control<QSlider>(Dlg::IDC_ZOOM);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(slider->minimum(), -200);
    EXPECT_EQ(slider->maximum(), 400);
    EXPECT_EQ(slider->tickInterval(), 10);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(page->GetText(Dlg::IDC_ZOOM_LABEL), "x2.00");

    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(slider->value(), -200);
    EXPECT_EQ(Record().GetZoom(), 0.25);
    EXPECT_EQ(Posted(), std::vector<uintptr_t>{4});
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(Record().GetZoom(), 16.0);

    // Autoscale: the slider and its label go grey, and the zoom stays.
    Click(Dlg::IDC_AUTOSCALE);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(page->IsEnabled(Dlg::IDC_ZOOM_LABEL));
    EXPECT_FALSE(Record().IsCentering());
    EXPECT_EQ(Record().GetZoom(), 16.0);
    Click(Dlg::IDC_CENTERING);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_TRUE(Record().IsCentering());
}

TEST_F(MapSettingsPage, ChoosingAnotherDeviceTakesItsDatum)
{
    PositionDevice first("Car GPS", MAP_DATUM_TOKYO), second("Boat GPS", MAP_DATUM_JGD2000);
    PositionDevice logger("Logger", 0, false);
    Open({&first, &logger, &second});
    auto* devices = Control<QComboBox>(Dlg::IDC_DEVICE);
    auto* datum = Control<QComboBox>(Dlg::IDC_DATUM);
    ASSERT_NE(devices, nullptr);
    ASSERT_EQ(devices->count(), 2) << "only the devices that record positions";
    EXPECT_EQ(devices->itemText(0).toStdString(), "Car GPS");
    EXPECT_EQ(devices->itemText(1).toStdString(), "Boat GPS");
    EXPECT_EQ(devices->currentIndex(), 0);
    EXPECT_EQ(datum->currentText().toStdString(), "TOKYO");
    EXPECT_EQ(datum->count(), 3);

    devices->setFocus();
    QTest::keyClick(devices, Qt::Key_Down);
    EXPECT_EQ(map->GetSelectedDevice(), &second);
    EXPECT_EQ(Record().GetDeviceIndex(), 1);
    EXPECT_EQ(Record().GetDatum(), MAP_DATUM_JGD2000);
    EXPECT_EQ(datum->currentText().toStdString(), "JGD2000");
    EXPECT_EQ(Posted(), std::vector<uintptr_t>{4});

    // The datum can still be chosen by hand.
    datum->setFocus();
    QTest::keyClick(datum, Qt::Key_Up);
    EXPECT_EQ(Record().GetDatum(), MAP_DATUM_WGS84);
    EXPECT_EQ(map->GetDatumName(), "wgs840");
}

TEST_F(MapSettingsPage, TheLayerListOffersTheMapsLayers)
{
    FakeMapEngine engine; // its control reports 12 layers
    Open();
    auto* layers = Control<QComboBox>(Dlg::IDC_LAYER);
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->count(), 12);
    EXPECT_EQ(layers->itemText(0).toStdString(), "道路");
    EXPECT_EQ(layers->itemText(11).toStdString(), "背景");
    EXPECT_EQ(layers->findText(QString::fromUtf8("シェーディング・写真")), -1);

    // Choosing a layer shows its flag and applies nothing; ON/OFF applies.
    Record().SetLayerShown(3, false);
    layers->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(layers, Qt::Key_Down);
    EXPECT_EQ(page->GetCheck(Dlg::IDC_LAYER_ON), 0);
    EXPECT_TRUE(Posted().empty());
    Click(Dlg::IDC_LAYER_ON);
    EXPECT_TRUE(Record().IsLayerShown(3));
    EXPECT_EQ(Posted(), std::vector<uintptr_t>{4});

    // A map of 13 layers offers the thirteenth too.
    engine.last->layers.push_back("Shading");
    map->setupMapSettings();
    page->UpdateDlgData(0);
    EXPECT_EQ(layers->count(), 13);
    EXPECT_EQ(layers->itemText(12).toStdString(), "シェーディング・写真");
    map.reset(); // its control logs into the engine, which goes first
}

TEST_F(MapSettingsPage, EnterAppliesTheNameTyped)
{
    Open();
    auto* name = Control<QLineEdit>(Dlg::IDC_NAME);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), "MAP 1");
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Harbour route");
    EXPECT_EQ(map->GetInfoPtr()->GetName(), "MAP 1") << "not before Enter";
    EXPECT_TRUE(Posted().empty());
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(map->GetInfoPtr()->GetName(), "Harbour route");
    EXPECT_EQ(Posted(), std::vector<uintptr_t>{4});
    EXPECT_TRUE(page->IsVisible()) << "Enter does not close the page";

    // A long name keeps 43 bytes, and never half a double-byte character.
    name->setText(QString::fromUtf8(std::string(30, 'x').c_str()) + QString::fromUtf8("地図地図地図地図地図地図"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(map->GetInfoPtr()->GetRawName().size(), 42u);
    EXPECT_EQ(map->GetInfoPtr()->GetName(), std::string(30, 'x') + "地図地図地図");
}

TEST_F(MapSettingsPage, CancelLeavesTheRecordAsItWas)
{
    // A record from elsewhere: bytes behind the name, a scale the list does
    // not know, a zoom between the slider's steps, a style out of range.
    SHEET_INFO info;
    CMapSheetInfo record(info);
    record.SetDefaults("Stored");
    info.SetU8(SHEET_INFO::kNameOffset + 20, 0x7E);
    record.SetScale(12345);
    record.SetZoom(1.7);
    record.SetStyle(42);
    info.SetU8(300, 0xAB);
    Open({}, &info);
    EXPECT_EQ(map->GetInfo(), info) << "opening the page writes nothing";

    auto* name = Control<QLineEdit>(Dlg::IDC_NAME);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Not kept");
    Click(platform::IDCANCEL);
    EXPECT_EQ(map->GetInfo(), info);
    EXPECT_EQ(name->text().toStdString(), "Stored") << "the record's name is back";
    EXPECT_TRUE(Posted().empty());
    EXPECT_TRUE(page->IsVisible());
    Click(platform::IDOK);
    EXPECT_EQ(map->GetInfo(), info);
    EXPECT_TRUE(page->IsVisible());
}

TEST_F(MapSettingsPage, WithoutADeviceTheMapsControlsAreGrey)
{
    Open();
    for (int id : {Dlg::IDC_DEVICE, Dlg::IDC_DATUM, Dlg::IDC_SCALE, Dlg::IDC_CENTERING, Dlg::IDC_AUTOSCALE,
                   Dlg::IDC_ZOOM, Dlg::IDC_ZOOM_LABEL, Dlg::IDC_MARKER, Dlg::IDC_TRACKS})
        EXPECT_FALSE(page->IsEnabled(id)) << id;
    for (int id : {Dlg::IDC_NAME, Dlg::IDC_STYLE, Dlg::IDC_LAYER, Dlg::IDC_LAYER_ON, Dlg::IDC_SHEET_DELETE})
        EXPECT_TRUE(page->IsEnabled(id)) << id;
    EXPECT_EQ(page->GetCurSel(Dlg::IDC_SCALE), 8) << "1/7万広域図, 70000";
    EXPECT_EQ(page->GetItemData(Dlg::IDC_SCALE, 11), 5001u);
    EXPECT_EQ(page->GetItemData(Dlg::IDC_SCALE, 12), 5000u);

    auto* style = Control<QComboBox>(Dlg::IDC_STYLE);
    style->setFocus();
    QTest::keyClick(style, Qt::Key_Down);
    EXPECT_EQ(Record().GetStyle(), 1);
    EXPECT_EQ(Posted(), std::vector<uintptr_t>{4});
}

TEST_F(MapSettingsPage, SheetDeleteAsksTheOwnerAndAppliesNothing)
{
    Open();
    const SHEET_INFO before = map->GetInfo();
    Click(Dlg::IDC_SHEET_DELETE);
    EXPECT_EQ(Posted(), std::vector<uintptr_t>{7});
    EXPECT_EQ(map->GetInfo(), before);
}

// Leaving the page applies it; coming back shows the record again.
TEST_F(MapSettingsPage, HidingThePageAppliesIt)
{
    Open();
    auto* name = Control<QLineEdit>(Dlg::IDC_NAME);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Left behind");
    EXPECT_EQ(map->HideSetting(), 1);
    EXPECT_FALSE(page->IsVisible());
    EXPECT_EQ(map->GetInfoPtr()->GetName(), "Left behind");
    EXPECT_EQ(Posted(), std::vector<uintptr_t>{4});
    EXPECT_EQ(map->ShowSetting(-1, nullptr), 1);
    EXPECT_EQ(map->GetSettingDialog(), page);
}
