// CMappanel: drawing. The track and marker of the selected device are
// brought up to the drawing context's range, then the control renders the
// map into the work bitmap, which is copied into the sheet.

#include "sheet/mappanel/Mappanel.h"

#include <algorithm>
#include <string>

#include "framework/Device.h"
#include "platform/ui/DrawContext.h"
#include "sheet/SheetDrawInfo.h"
#include "sheet/mappanel/MapPosition.h"
#include "sheet/mappanel/MappanelStrings.h"

using platform::Rect;

// Brings the control up to date before rendering, since CopyWorkBitmap shows whatever track,
// marker and view the control holds at that moment. Without a selected device the map is still
// rendered, only nothing is updated first. When the sheet info, the rectangle or the drawing
// context is missing, nothing is drawn.
void CMappanel::OnClientDraw(CSheetDrawInfo* info, Rect* client)
{
    if (!info || !client || !info->GetDC())
        return;
    if (!m_mapAvailable) {
        if (m_notInstalled)
            DrawNotInstalled(*info, *client);
        return;
    }
    if (CDevice* device = GetSelectedDevice())
        UpdateTrack(*device, *info);
    CopyWorkBitmap(*info, *client);
}

void CMappanel::DrawNotInstalled(CSheetDrawInfo& info, const Rect& client)
{
    if (client.IsEmpty())
        return;
    platform::DrawContext& dc = *info.GetDC();
    const platform::Font* font = info.GetMediumFont();
    // With no medium font the current font is remembered instead, so the SelectFont at the end
    // restores the right one either way.
    const platform::Font oldFont = font ? dc.SelectFont(*font) : dc.GetFont();
    const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
    const platform::COLORREF oldColour = dc.SetTextColor(info.GetLabelFontColor());
    // Wrapped where the sheet is narrow, so centred by its measured height.
    const std::string text = LoadMappanelString(IDS_MAP_NOT_INSTALLED);
    constexpr uint32_t kFormat = platform::DT_CENTER | platform::DT_WORDBREAK | platform::DT_NOPREFIX;
    Rect r = client;
    r.Deflate(4);
    // DT_CALCRECT changes the rectangle it is given instead of drawing, so a copy is measured.
    // Both DrawText calls share kFormat so that the lines break alike.
    Rect measured = r;
    dc.DrawText(text, measured, kFormat | platform::DT_CALCRECT);
    const int spare = r.Height() - measured.Height();
    // For example, 92 of height and 32 of text leave 60 spare, and the top moves down by 30. Text
    // taller than the area starts at its top.
    if (spare > 0)
        r.top += spare / 2;
    dc.DrawText(text, r, kFormat);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    dc.SelectFont(oldFont);
}

void CMappanel::UpdateTrack(CDevice& device, CSheetDrawInfo& info)
{
    const bool analysis = info.GetDispMode() == SHEET_DISP_ANALYSIS;
    if (!analysis) {
        // While the recording goes on the sheet shows its latest samples.
        const int64_t n = std::max<int64_t>(device.GetSampleCount(), 0);
        // A recording no longer than kLiveSamples is shown whole from 0; a longer one as a window
        // that ends at its latest sample.
        info.SetDispCount(std::min(n, kLiveSamples));
        info.SetDispStartPosition(n > kLiveSamples ? n - kLiveSamples : 0);
    }
    int64_t first = 0;
    int64_t count = 0;
    device.GetPositionRecordRange(info.GetDispStartPosition(), info.GetDispCount(), first, count);
    // A negative answer counts as an empty range: no points are read and the marker and centre
    // stay where they were.
    if (first < 0 || count < 0)
        count = 0;
    // In analysis the marker follows the cursor's record; otherwise it sits on the last record of
    // the range, so first 20 and count 5 give 24.
    const int64_t current = analysis ? device.GetPositionRecordIndex(info.GetDCursolPosition()) : first + count - 1;

    CMapSheetInfo record = Record();
    bool rebuild = false;
    if (record.IsTrackShown()) {
        // The range is kept half-open, from first up to but not including first + count. A redraw
        // over the same range keeps the track, while one new record is enough to rebuild it whole.
        if (m_cachedFirst != first || m_cachedEnd != first + count) {
            if (!m_trackName.empty())
                m_control->RemoveObject(m_layerName, m_trackName);
            m_trackName.clear();
            // BuildTrack only adds points, so those of the old range must go first or the new
            // track would start with them.
            m_control->ClearLine();
            rebuild = true;
        }
    } else if (!m_trackName.empty()) {
        m_control->RemoveObject(m_layerName, m_trackName);
        m_trackName.clear();
        // Shown again, the track has to be built again even for the same range.
        ForgetTrackRange();
    }

    std::optional<MapPoint> point;
    if (count > 0) {
        if (rebuild) {
            BuildTrack(device, first, count);
            m_cachedFirst = first;
            m_cachedEnd = first + count;
        }
        point = ReadCurrentPoint(device, current);
    }
    // Repeated and unusable positions are dropped, so even a long range may leave fewer than the
    // two points a line needs. Then m_trackName stays empty and there is no object to remove next
    // time.
    if (record.IsTrackShown() && rebuild && m_control->GetLinePointCount() > 1) {
        m_trackName = m_control->AddTrack(m_layerName);
        m_control->StyleTrack(m_layerName, m_trackName, kTrackColour, 0);
    }
    // Done after the track is added, so that the fit takes the new track in.
    if (!record.IsCentering()) {
        m_control->FitToLayer(m_layerName);
    } else if (point) {
        m_control->CenterOn(*point);
        m_control->SetScale(record.GetScale());
    }
    if (record.IsMarkerShown() && point) {
        if (!m_markerName.empty())
            m_control->RemoveObject(m_layerName, m_markerName);
        m_markerName = m_control->AddMarker(m_layerName, *point);
    }
}

void CMappanel::BuildTrack(CDevice& device, int64_t first, int64_t count)
{
    constexpr size_t kRecord = size_t(CDevice::kPositionRecordSize);
    m_records.resize(size_t(kReadChunk) * kRecord);
    // Each record is compared with the last point added, not with the last record read, so A, A,
    // an unusable one and A again give a single point. Starting from 0 also drops leading records
    // that hold 0 and 0.
    float lastLatitude = 0.0f;
    float lastLongitude = 0.0f;
    for (int64_t done = 0; done < count;) {
        const int64_t want = std::min(kReadChunk, count - done);
        // A device that answers more than it was asked for is not believed.
        const int64_t got = std::min(device.ReadPositionRecords(m_records.data(), first + done, want), want);
        if (got <= 0)
            break;
        for (int64_t i = 0; i < got; ++i) {
            POSITION_RECORD rec;
            rec.SetBytes(0, m_records.data() + size_t(i) * kRecord, kRecord);
            const float lat = rec.GetLatitude();
            const float lon = rec.GetLongitude();
            if (lat == lastLatitude && lon == lastLongitude)
                continue;
            const std::optional<MapCoordinates> c = ToMapCoordinates(lat, lon);
            if (!c)
                continue;
            m_control->AddLinePoint(MapPoint{c->latitude, c->longitude, m_datumName});
            lastLatitude = lat;
            lastLongitude = lon;
        }
        // Advances by what was really read, so a short answer is followed by a request for the
        // rest; an answer of 0 or less ends the loop and keeps the points so far.
        done += got;
    }
}

std::optional<MapPoint> CMappanel::ReadCurrentPoint(CDevice& device, int64_t record)
{
    if (record < 0)
        return std::nullopt;
    POSITION_RECORD rec;
    if (device.ReadPositionRecords(rec.data(), record, 1) <= 0)
        return std::nullopt;
    const std::optional<MapCoordinates> c = ToMapCoordinates(rec.GetLatitude(), rec.GetLongitude());
    if (!c)
        return std::nullopt;
    return MapPoint{c->latitude, c->longitude, m_datumName};
}

void CMappanel::CopyWorkBitmap(CSheetDrawInfo& info, const Rect& client)
{
    platform::DrawContext& dc = *info.GetDC();
    if (info.GetPrinterMode()) {
        // A printer cannot show the map anew: the part last drawn on screen
        // is stretched onto the page.
        if (m_memDC && m_drawnWidth > 0 && m_drawnHeight > 0)
            dc.StretchBlt(client.left, client.top, client.Width(), client.Height(), *m_memDC, 0, 0, m_drawnWidth,
                          m_drawnHeight);
        return;
    }
    const int width = client.Width();
    const int height = client.Height();
    if (width <= 0 || height <= 0 || !m_memDC)
        return;
    // The bitmap is remade only when either side is too small. A smaller client uses its top left
    // part, which is why the drawn size is kept apart from the work size for printing.
    if (width > m_workWidth || height > m_workHeight)
        remakeWorkBMP(width, height);
    m_control->Render(*m_memDC, width, height);
    dc.BitBlt(client.left, client.top, width, height, *m_memDC, 0, 0);
    m_drawnWidth = width;
    m_drawnHeight = height;
}
