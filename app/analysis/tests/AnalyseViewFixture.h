#pragma once
// An analysis window for the view's tests: a document over a device that
// serves doubles from memory, with display ranges per channel, and its view
// at a chosen size; sheets are added to the window's layout by kind.

#include "AnalyseTestSupport.h"

#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/DispDevData.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace anatest {

// A memory device whose channels have display ranges, colours, units and
// decimals, and a trigger sample.
class RangedDevice : public MemoryDevice {
public:
    using MemoryDevice::MemoryDevice;
    int GetAmpDispInf(int ch, DISP_RANGE& range) override
    {
        if (ch < 1 || ch > m_channels)
            return 0;
        range.upper = upper;
        range.lower = lower;
        range.unit = "V";
        range.color = kColours[size_t(ch - 1) % 4];
        return 1;
    }
    int GetValue(void* line, int ch, double& value, int second) override
    {
        const int r = MemoryDevice::GetValue(line, ch, value, second);
        return r == 0 && value == kUnder ? 2 : r;
    }
    using MemoryDevice::GetValue;
    int GetAmpDecPoint(int) override { return decimals; }
    int64_t GetTriggerAddr() override { return trigger; }
    static constexpr double kUnder = -2.0e300; // read as under range
    static constexpr platform::COLORREF kColours[4] = {0x0000C0, 0xC00000, 0x008000, 0x808000};
    double upper = 10.0;
    double lower = -10.0;
    int64_t trigger = -1;
    int decimals = 2;
};

struct ViewCase : ::testing::Test {
    Folder folder;
    Host host;
    std::unique_ptr<CAnalyseDoc> doc;
    std::unique_ptr<CAnalyseDispView> view;
    RangedDevice* device = nullptr;
    // Makes the document (a plain CAnalyseDoc when not set).
    std::function<std::unique_ptr<CAnalyseDoc>(Host&)> makeDoc;

    ~ViewCase() override
    {
        view.reset();
        doc.reset();
        SysData().m_nTargetChannel = 0;
    }

    // A window over one device of samples values; the shown range first..last.
    void Make(int64_t samples, std::function<double(int, int64_t)> value, int channels = 3)
    {
        doc = makeDoc ? makeDoc(host) : std::make_unique<CAnalyseDoc>(host);
        view = std::make_unique<CAnalyseDispView>();
        view->Attach(doc.get(), nullptr);
        doc->OnNewDocument();
        device = NewDevice(channels, samples, std::move(value));
        ASSERT_EQ(doc->AddReaderDevice(device, 1234), 0);
        doc->SetSampling(1000, 0); // 1 ms
        doc->DeviceOpened(0);
        view->OnInitialUpdate();
        ASSERT_NE(Layout(), nullptr);
    }
    // The window's device (tests that watch what the document asks of it give their own).
    virtual RangedDevice* NewDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value)
    {
        return new RangedDevice(channels, samples, std::move(value));
    }
    CTreeData* Layout() const { return doc->GetWindowNode() ? doc->GetWindowNode()->FirstChild() : nullptr; }
    CTreeData* Group(int32_t kind) const
    {
        for (CTreeData* c = Layout() ? Layout()->FirstChild() : nullptr; c; c = c->Next())
            if (c->Kind() == kind)
                return c;
        return nullptr;
    }
    void SetRange(int64_t first, int64_t last, int64_t current = -1)
    {
        CTreeRecord& w = doc->GetWindowNode()->Record();
        w.SetI64(CAnalyseDoc::kDisplayStart, first);
        w.SetI64(CAnalyseDoc::kDisplayEnd, last);
        w.SetI64(CAnalyseDoc::kDisplayCurrent, current < 0 ? first : current);
    }
    // A sheet of kind over permille of the window, with one entry per channel given.
    CTreeData* AddSheet(int32_t kind, platform::Rect permille, std::vector<std::pair<int, int>> channels)
    {
        CTreeRecord rec;
        rec.SetKind(kind);
        rec.SetCheck(kTreeChecked);
        rec.SetName(kind == TreeKind::kYtSheet ? "Y-T1" : "Sheet");
        rec.SetI32(CTreeRecord::kLayoutRect, permille.left);
        rec.SetI32(CTreeRecord::kLayoutRect + 4, permille.top);
        rec.SetI32(CTreeRecord::kLayoutRect + 8, permille.right);
        rec.SetI32(CTreeRecord::kLayoutRect + 12, permille.bottom);
        auto* sheet = new CTreeData(Group(TreeKind::kSheetGroup), &rec, nullptr);
        for (auto [d, c] : channels) {
            CTreeRecord ch;
            ch.SetKind(kind + 1);
            ch.SetCheck(kTreeChecked);
            ch.SetName("No1:CH" + std::to_string(c + 1));
            ch.SetI32(SheetChannelField::kDevice, d);
            ch.SetI32(SheetChannelField::kChannel, c);
            ch.SetI32(SheetChannelField::kXDevice, d);
            ch.SetI32(SheetChannelField::kXChannel, c == 0 ? 1 : 0);
            ch.SetI32(SheetChannelField::kScaleTexts, 1);
            new CTreeData(sheet, &ch, nullptr);
        }
        return sheet;
    }
    QImage Render(int w, int h)
    {
        view->Widget()->resize(w, h);
        return view->Client()->grab().toImage();
    }
};

inline platform::COLORREF PixelAt(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return platform::RGB(qRed(p), qGreen(p), qBlue(p));
}

// Columns of img in [x0, x1) that hold colour somewhere in rows [y0, y1).
inline int ColumnsWith(const QImage& img, platform::COLORREF colour, int x0, int x1, int y0, int y1)
{
    int n = 0;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (PixelAt(img, x, y) == colour) {
                ++n;
                break;
            }
    return n;
}

} // namespace anatest
