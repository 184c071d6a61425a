#pragma once
// CGeoFramework: the outside map control as the map sheet drives it. The
// control belongs to a mapping product installed on the machine; the sheet
// feeds it the recorded positions as points, a track line and a marker on a
// layer of its own, and lets it render the map into the sheet's work bitmap.
// Each operation is one step of the product's object model (its automation
// calls are noted beside them); the product's own rendering is its business.
//
// No mapping product exists for Linux, so no control is ever made in the
// program (CMapEngine). The sheet's logic is the same either way and is
// tested against a control that records what it is asked.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DrawContext;
class MessageTarget;
} // namespace platform

// A point object: coordinates in milliseconds of arc and the datum's name
// (control property 6, put 1 latitude, put 2 longitude, put 3 datum).
struct MapPoint {
    int32_t latitude = 0;
    int32_t longitude = 0;
    std::string datum;
    bool operator==(const MapPoint&) const = default;
};

class CGeoFramework {
public:
    virtual ~CGeoFramework();

    // Root method 13 (edition, TRUE): non-zero when the map can be used.
    virtual int Initialize(std::string_view edition) = 0;
    // Layer collection method 1 (""): a new layer; its name.
    virtual std::string AddLayer() = 0;
    // Line builder method 3 (view property 7): the builder draws on the map.
    virtual void AttachLineBuilder() = 0;

    // Symbol manager (layer collection method 9): method 2 the names of its
    // symbols; method 3 (name) property 2 a symbol's file; method 1 (path)
    // registers an icon file, giving its name.
    virtual std::vector<std::string> GetSymbolNames() = 0;
    virtual std::string GetSymbolFile(std::string_view name) = 0;
    virtual std::string AddSymbol(std::string_view path) = 0;
    // (Objects of layer property 10) property 6, put 20: the symbol of markers.
    virtual void SetMarkerSymbol(std::string_view layer, std::string_view symbol) = 0;

    // View put 5 (32-bit) and put 9 (double).
    virtual void SetScale(int32_t scale) = 0;
    virtual void SetZoom(double factor) = 0;
    // ((View property 11) property 4) property 1; view method 29 (name).
    virtual std::vector<std::string> GetStyleNames() = 0;
    virtual void SetStyle(std::string_view name) = 0;
    // ((View property 11) property 5) property 1; view method 30 (name, shown).
    virtual std::vector<std::string> GetLayerNames() = 0;
    virtual void SetLayerVisible(std::string_view name, bool shown) = 0;

    // Objects of a layer (layer collection method 6 (layer) property 3):
    // method 12 (name) property 2, put 2 (16-bit); method 19 (name); method 8.
    virtual void SetObjectVisible(std::string_view layer, std::string_view object, bool shown) = 0;
    virtual void RemoveObject(std::string_view layer, std::string_view object) = 0;
    virtual void RemoveAllObjects(std::string_view layer) = 0;

    // Line builder method 6, method 3 (point), property 1.
    virtual void ClearLine() = 0;
    virtual void AddLinePoint(const MapPoint& point) = 0;
    virtual int GetLinePointCount() = 0;
    // Objects method 2 (line builder, "", TRUE, ""): a track of the
    // builder's points; its name.
    virtual std::string AddTrack(std::string_view layer) = 0;
    // ((Objects method 13 (name)) property 2) property 6: put 12 (32-bit
    // colour), put 23 (16-bit style).
    virtual void StyleTrack(std::string_view layer, std::string_view track, uint32_t colour, int16_t style) = 0;
    // Objects method 1 (point, "", TRUE, ""): a marker; its name.
    virtual std::string AddMarker(std::string_view layer, const MapPoint& point) = 0;

    // (Layer collection method 6 (layer)) method 4 (TRUE): the map fits the layer.
    virtual void FitToLayer(std::string_view layer) = 0;
    // View method 17 (point): the map centres on it.
    virtual void CenterOn(const MapPoint& point) = 0;
    // View method 24 (context, view property 7, width, height): renders the
    // map into dc's bitmap.
    virtual void Render(platform::DrawContext& dc, int32_t width, int32_t height) = 0;
};

// CMapEngine: the mapping product installed on the machine, which makes the
// controls. None is installed with the program; tests install their own.
class CMapEngine {
public:
    virtual ~CMapEngine();
    // What the library's IsSetup answers: the product is installed.
    virtual bool IsInstalled() = 0;
    // A control hosted in a hidden window of parent; null when none can be made.
    virtual std::unique_ptr<CGeoFramework> CreateControl(platform::MessageTarget* parent) = 0;

    // The engine in use; null when no product is installed.
    static CMapEngine* Get();
    // Installs engine (not owned; null: none again).
    static void Set(CMapEngine* engine);
};
