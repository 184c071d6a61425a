#pragma once
// The map sheet library's string table (module "Mappanel"). Ids are
// append-only: a number once given keeps its text for good.

#include <cstdint>
#include <string>

inline constexpr const char* kMappanelModule = "Mappanel";

enum : uint32_t {
    IDS_MAP_DESCRIPTION = 6000,   // what the sheet kind is, for a host's button
    IDS_MAP_BUTTON_TITLE = 6001,  // "GPS"
    IDS_MAP_SHEET_NAME = 6002,    // "MAP %d"
    IDS_MAP_NOT_INSTALLED = 6003, // shown on a map sheet without the mapping product

    // Captions of the settings dialog.
    IDS_MAP_DISPLAY_SETTINGS = 6010,
    IDS_MAP_DISPLAY_INFO = 6011,
    IDS_MAP_SHEET_NAME_GROUP = 6012,
    IDS_MAP_DEVICE = 6013,
    IDS_MAP_DATUM = 6014,
    IDS_MAP_ZOOM = 6015,
    IDS_MAP_CENTERING = 6016,
    IDS_MAP_AUTOSCALE = 6017,
    IDS_MAP_MARKER = 6018,
    IDS_MAP_TRACKS = 6019,
    IDS_MAP_STYLE = 6020,
    IDS_MAP_LAYER = 6021,
    IDS_MAP_LAYER_ON = 6022,
    IDS_MAP_SHEET_DELETE = 6023,
    IDS_MAP_OK = 6024,
    IDS_MAP_CANCEL = 6025,
    IDS_MAP_ZOOM_FACTOR = 6026,

    // The datum list: TOKYO, WGS84, JGD2000.
    IDS_MAP_DATUM_FIRST = 6030,
    // The scale list, its 13 entries in order.
    IDS_MAP_SCALE_FIRST = 6040,
    // The style list, its 5 entries in order.
    IDS_MAP_STYLE_FIRST = 6060,
    // The layer names, the map's 13 layers in order.
    IDS_MAP_LAYER_FIRST = 6070,
};

inline constexpr int kMapDatumCount = 3;
inline constexpr int kMapScaleCount = 13;
inline constexpr int kMapStyleCount = 5;
inline constexpr int kMapLayerNameCount = 13;

// Registers the table once per process; later calls do nothing.
void RegisterMappanelStrings();
// A text of the table in the current language (registering it first).
std::string LoadMappanelString(uint32_t id);
