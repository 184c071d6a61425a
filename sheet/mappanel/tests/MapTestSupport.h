/*
 * Replaces the mapping engine, its control and a recording device so that tests can check calls
 * without a real map. A test creates a FakeMapEngine, which installs itself as the current engine;
 * code that then asks for a control gets a FakeGeoFramework set up from the engine's fields. The
 * controls write to the engine's log, so calls of several controls stand there in order and the
 * engine must outlive them. PositionDevice keeps a separate list of its own calls.
 */
#pragma once
// What the map sheet's tests stand it on: a map control that records every
// call as a line of text ("SetScale(70000)") and answers from lists a test
// sets; an engine that makes it, installed for the life of a test; and a
// device that records positions, one record per ten samples.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DrawContext.h"
#include "sheet/mappanel/GeoFramework.h"
#include "sheet/mappanel/MapPosition.h"
#include "testing/fakes/FakeDevice.h"

namespace maptest {

// The log compares as text, so expected lines must be written the way std::to_string prints;
// floating values get six decimals.
inline std::string PointText(const MapPoint& p)
{
    return std::to_string(p.latitude) + "," + std::to_string(p.longitude) + "," + p.datum;
}

class FakeGeoFramework : public CGeoFramework {
public:
    // Keeps a reference, not a copy, so the log must live longer than the control.
    explicit FakeGeoFramework(std::vector<std::string>& log) : m_log(log) {}

    // The comma operator logs the call first and then yields the answer; the other one-line
    // methods that return a value work the same way.
    int Initialize(std::string_view edition) override { return Log("Initialize", edition), initResult; }
    std::string AddLayer() override { return Log("AddLayer"), "Layer1"; }
    void AttachLineBuilder() override { Log("AttachLineBuilder"); }
    std::vector<std::string> GetSymbolNames() override { return Log("GetSymbolNames"), symbolNames; }
    std::string GetSymbolFile(std::string_view name) override
    {
        Log("GetSymbolFile", name);
        // A name without a file at the same index, as when symbolFiles is the shorter list, gives
        // an empty path.
        for (size_t i = 0; i < symbolNames.size(); ++i)
            if (symbolNames[i] == name && i < symbolFiles.size())
                return symbolFiles[i];
        return {};
    }
    std::string AddSymbol(std::string_view path) override { return Log("AddSymbol", path), "Registered"; }
    void SetMarkerSymbol(std::string_view layer, std::string_view symbol) override
    {
        Log("SetMarkerSymbol", std::string(layer) + "," + std::string(symbol));
    }
    void SetScale(int32_t scale) override { Log("SetScale", std::to_string(scale)); }
    void SetZoom(double factor) override
    {
        char text[32];
        // %g drops trailing zeros, so 2.0 is logged as SetZoom(2) and 1.5 as SetZoom(1.5).
        std::snprintf(text, sizeof text, "%g", factor);
        Log("SetZoom", text);
    }
    std::vector<std::string> GetStyleNames() override { return Log("GetStyleNames"), styles; }
    void SetStyle(std::string_view name) override { Log("SetStyle", name); }
    std::vector<std::string> GetLayerNames() override { return Log("GetLayerNames"), layers; }
    void SetLayerVisible(std::string_view name, bool shown) override
    {
        Log("SetLayerVisible", std::string(name) + "," + (shown ? "1" : "0"));
    }
    void SetObjectVisible(std::string_view layer, std::string_view object, bool shown) override
    {
        Log("SetObjectVisible", std::string(layer) + "," + std::string(object) + "," + (shown ? "1" : "0"));
    }
    void RemoveObject(std::string_view layer, std::string_view object) override
    {
        Log("RemoveObject", std::string(layer) + "," + std::string(object));
    }
    void RemoveAllObjects(std::string_view layer) override { Log("RemoveAllObjects", layer); }
    void ClearLine() override
    {
        Log("ClearLine");
        // The points are really kept and cleared, unlike most calls, because GetLinePointCount has
        // to answer from them.
        line.clear();
    }
    void AddLinePoint(const MapPoint& point) override
    {
        Log("AddLinePoint", PointText(point));
        line.push_back(point);
    }
    int GetLinePointCount() override { return Log("GetLinePointCount"), int(line.size()); }
    std::string AddTrack(std::string_view layer) override
    {
        Log("AddTrack", layer);
        // Tracks and markers share one counter, so names never repeat within a control: a track, a
        // marker and a track become Track1, Marker2 and Track3.
        return "Track" + std::to_string(++objects);
    }
    void StyleTrack(std::string_view layer, std::string_view track, uint32_t colour, int16_t style) override
    {
        char text[64];
        // The colour is logged as eight hex digits, so 0xFF with style 0 ends the line with
        // ,000000FF,0.
        std::snprintf(text, sizeof text, ",%08X,%d", unsigned(colour), int(style));
        Log("StyleTrack", std::string(layer) + "," + std::string(track) + text);
    }
    std::string AddMarker(std::string_view layer, const MapPoint& point) override
    {
        Log("AddMarker", std::string(layer) + "," + PointText(point));
        return "Marker" + std::to_string(++objects);
    }
    void FitToLayer(std::string_view layer) override { Log("FitToLayer", layer); }
    void CenterOn(const MapPoint& point) override { Log("CenterOn", PointText(point)); }
    void Render(platform::DrawContext& dc, int32_t width, int32_t height) override
    {
        Log("Render", std::to_string(width) + "x" + std::to_string(height));
        // Kept so that a test can tell which bitmap the map was rendered into.
        renderedBitmap = dc.GetBitmap();
        // The map: one colour over what it was asked to fill.
        dc.FillSolidRect(platform::Rect{0, 0, width, height}, mapColour);
    }

    int initResult = 1;
    std::vector<std::string> symbolNames;
    std::vector<std::string> symbolFiles;
    std::vector<std::string> styles{"Standard", "Grey1", "Grey2", "Midnight", "Light"};
    // Twelve names, one fewer than the dialog's table of layer texts has.
    std::vector<std::string> layers{"Road", "Rail", "Pref", "City", "Town", "Nature",
                                    "Shape", "Name", "Signal", "Border", "Contour", "Back"};
    std::vector<MapPoint> line;
    platform::Bitmap renderedBitmap;
    // A COLORREF holds red in its lowest byte: here red is FF, green C0 and blue 00.
    platform::COLORREF mapColour = 0x00C0FF; // orange
    int objects = 0;

private:
    // Calls without an argument are logged with empty brackets, as in ClearLine().
    void Log(const char* what, std::string_view arg = {})
    {
        m_log.push_back(std::string(what) + "(" + std::string(arg) + ")");
    }
    std::vector<std::string>& m_log;
};

// Makes fake controls while installed; the last one made stays reachable.
class FakeMapEngine : public CMapEngine {
public:
    FakeMapEngine() { CMapEngine::Set(this); }
    // Clears the current engine rather than restoring an earlier one, so only one fake engine
    // should be alive at a time.
    ~FakeMapEngine() override { CMapEngine::Set(nullptr); }
    FakeMapEngine(const FakeMapEngine&) = delete;
    FakeMapEngine& operator=(const FakeMapEngine&) = delete;

    bool IsInstalled() override { return installed; }
    std::unique_ptr<CGeoFramework> CreateControl(platform::MessageTarget*) override
    {
        ++made;
        auto control = std::make_unique<FakeGeoFramework>(log);
        // The settings are copied when the control is made; changing the engine's fields
        // afterwards affects only later controls, and an existing one is changed through last.
        control->initResult = initResult;
        control->symbolNames = symbolNames;
        control->symbolFiles = symbolFiles;
        // Does not own the control: the caller does, and the pointer dangles once the caller has
        // destroyed it.
        last = control.get();
        return control;
    }

    bool installed = true;
    int initResult = 1;
    // The symbols the controls made from now on already have.
    std::vector<std::string> symbolNames;
    std::vector<std::string> symbolFiles;
    int made = 0;
    FakeGeoFramework* last = nullptr;
    std::vector<std::string> log;
};

// A device that records a position every ten samples; positions[i] is
// record i (latitude, longitude in ddmm.mmmm). It logs the position
// operations it is asked.
class PositionDevice : public FakeDevice {
public:
    struct Position {
        float latitude = 0;
        float longitude = 0;
    };
    static constexpr int64_t kSamplesPerRecord = 10;

    explicit PositionDevice(std::string comment = "GPS", int datum = 0, bool positions = true)
        : m_datum(datum), m_positions(positions)
    {
        SetDevComment(comment.c_str());
    }

    // Made with positions set to false, the device reports only type 1, which lets a test offer
    // one that records no positions.
    int GetDeviceDataType() override { return m_positions ? (1 | CDevice::kPositionDataType) : 1; }
    int64_t GetSampleCount() override { return samples; }
    int GetPositionDatum() override { return m_datum; }
    void SetDatum(int datum) { m_datum = datum; }

    int64_t GetPositionRecordIndex(int64_t sample) override
    {
        calls.push_back("Index(" + std::to_string(sample) + ")");
        // Negative samples are tested apart because integer division rounds toward zero: -5 / 10
        // would give record 0 instead of -1. Sample 25 gives record 2.
        return sample < 0 ? -1 : sample / kSamplesPerRecord;
    }
    void GetPositionRecordRange(int64_t first, int64_t count, int64_t& firstRecord, int64_t& recordCount) override
    {
        calls.push_back("Range(" + std::to_string(first) + "," + std::to_string(count) + ")");
        if (count <= 0) {
            firstRecord = 0;
            recordCount = 0;
            return;
        }
        firstRecord = first / kSamplesPerRecord;
        // Counts each record the samples touch, even in part: 20 samples from 5 run to 24,
        // touching records 0 to 2, so the count is 3. The list of positions is not consulted here.
        recordCount = (first + count - 1) / kSamplesPerRecord - firstRecord + 1;
    }
    int64_t ReadPositionRecords(uint8_t* buffer, int64_t first, int64_t count) override
    {
        calls.push_back("Read(" + std::to_string(first) + "," + std::to_string(count) + ")");
        int64_t n = 0;
        // Copies until the request is met or the positions run out: with 10 positions, asking for
        // 5 from record 8 copies 2. A negative first record copies nothing.
        for (; n < count && first + n >= 0 && size_t(first + n) < positions.size(); ++n) {
            POSITION_RECORD rec;
            rec.SetLatitude(positions[size_t(first + n)].latitude);
            rec.SetLongitude(positions[size_t(first + n)].longitude);
            rec.GetBytes(0, buffer + n * POSITION_RECORD::kSize, POSITION_RECORD::kSize);
        }
        return n + extraAnswered;
    }

    // Set apart from positions, so a test can have a sample count that promises more records than
    // can be read.
    int64_t samples = 0;
    std::vector<Position> positions;
    std::vector<std::string> calls;
    // Added to every read's answer: a device that claims more than it copied.
    int64_t extraAnswered = 0;

private:
    int m_datum;
    bool m_positions;
};

} // namespace maptest
