/*
 * Holds the map sheet's texts in one constant table and hands them out by id. LoadMappanelString
 * registers the table with the platform before each lookup, so callers need no set-up step of
 * their own. The registration runs once per process, and its result is shared by later lookups
 * under the module name kMappanelModule.
 */
#include "sheet/mappanel/MappanelStrings.h"

#include <iterator>
#include <mutex>

#include "platform/core/Strings.h"

namespace {

// Each entry gives an id, a text and, where there is one, a separate Japanese text; null means
// none is given. The numbered runs are read by offset from their FIRST id, so their order carries
// meaning: the scales must match kScales in the settings dialog, and the styles and layers match
// the indexes the record keeps.
const platform::StringEntry kMappanelStrings[] = {
    {IDS_MAP_DESCRIPTION, "It is a seat where tracks are displayed on the map based on the GPS data. ",
     "GPSデータを元に、地図上に軌跡を表示するシートです。"},
    {IDS_MAP_BUTTON_TITLE, "GPS", nullptr},
    {IDS_MAP_SHEET_NAME, "MAP %d", "地図 %d"},
    {IDS_MAP_NOT_INSTALLED, "The map product is not installed.", "地図製品がインストールされていません。"},

    {IDS_MAP_DISPLAY_SETTINGS, "Display Settings", "表示設定"},
    {IDS_MAP_DISPLAY_INFO, "Display Info", "表示情報"},
    {IDS_MAP_SHEET_NAME_GROUP, "Sheet Name", "シート名称"},
    {IDS_MAP_DEVICE, "GPS Device", nullptr},
    {IDS_MAP_DATUM, "Datum", "測地系"},
    {IDS_MAP_ZOOM, "Zoom", "縮尺"},
    {IDS_MAP_CENTERING, "Centering", "センタリング"},
    {IDS_MAP_AUTOSCALE, "Autoscale", "オートスケール"},
    {IDS_MAP_MARKER, "Marker", "マーカ"},
    {IDS_MAP_TRACKS, "Tracks", "軌跡"},
    {IDS_MAP_STYLE, "Style", "スタイル"},
    {IDS_MAP_LAYER, "Layer", nullptr},
    {IDS_MAP_LAYER_ON, "ON/OFF", nullptr},
    {IDS_MAP_SHEET_DELETE, "Sheet\nDelete", "シート\n削除"},
    {IDS_MAP_OK, "OK", nullptr},
    {IDS_MAP_CANCEL, "Cancel", "キャンセル"},
    {IDS_MAP_ZOOM_FACTOR, "x%.2f", nullptr},

    {IDS_MAP_DATUM_FIRST + 0, "TOKYO", nullptr},
    {IDS_MAP_DATUM_FIRST + 1, "WGS84", nullptr},
    {IDS_MAP_DATUM_FIRST + 2, "JGD2000", nullptr},

    {IDS_MAP_SCALE_FIRST + 0, "世界全図", nullptr},
    {IDS_MAP_SCALE_FIRST + 1, "世界広域", nullptr},
    {IDS_MAP_SCALE_FIRST + 2, "日本全図", nullptr},
    {IDS_MAP_SCALE_FIRST + 3, "日本広域図", nullptr},
    {IDS_MAP_SCALE_FIRST + 4, "1/300万広域図", nullptr},
    {IDS_MAP_SCALE_FIRST + 5, "1/100万広域図", nullptr},
    {IDS_MAP_SCALE_FIRST + 6, "1/50万広域図", nullptr},
    {IDS_MAP_SCALE_FIRST + 7, "1/25万広域図", nullptr},
    {IDS_MAP_SCALE_FIRST + 8, "1/7万広域図", nullptr},
    {IDS_MAP_SCALE_FIRST + 9, "1/2.5万詳細図", nullptr},
    {IDS_MAP_SCALE_FIRST + 10, "1/1万詳細図", nullptr},
    {IDS_MAP_SCALE_FIRST + 11, "1/5千市街図", nullptr},
    {IDS_MAP_SCALE_FIRST + 12, "1/5千都心図", nullptr},

    {IDS_MAP_STYLE_FIRST + 0, "標準", nullptr},
    {IDS_MAP_STYLE_FIRST + 1, "グレースケール1", nullptr},
    {IDS_MAP_STYLE_FIRST + 2, "グレースケール2", nullptr},
    {IDS_MAP_STYLE_FIRST + 3, "ミッドナイト", nullptr},
    {IDS_MAP_STYLE_FIRST + 4, "ライトモード", nullptr},

    {IDS_MAP_LAYER_FIRST + 0, "道路", nullptr},
    {IDS_MAP_LAYER_FIRST + 1, "鉄道", nullptr},
    {IDS_MAP_LAYER_FIRST + 2, "都道府県・支庁名", nullptr},
    {IDS_MAP_LAYER_FIRST + 3, "市郡・区町村名", nullptr},
    {IDS_MAP_LAYER_FIRST + 4, "町大字名・地番等", nullptr},
    {IDS_MAP_LAYER_FIRST + 5, "自然地名", nullptr},
    {IDS_MAP_LAYER_FIRST + 6, "施設形状", nullptr},
    {IDS_MAP_LAYER_FIRST + 7, "施設名称", nullptr},
    {IDS_MAP_LAYER_FIRST + 8, "信号・バス", nullptr},
    {IDS_MAP_LAYER_FIRST + 9, "行政界・色分け", nullptr},
    {IDS_MAP_LAYER_FIRST + 10, "等高線", nullptr},
    {IDS_MAP_LAYER_FIRST + 11, "背景", nullptr},
    {IDS_MAP_LAYER_FIRST + 12, "シェーディング・写真", nullptr},
};

} // namespace

void RegisterMappanelStrings()
{
    static std::once_flag once;
    // With call_once, threads that arrive together wait until the first has finished registering,
    // so none goes on to look up a text before the table is there.
    std::call_once(once, [] {
        platform::RegisterStrings(kMappanelModule, kMappanelStrings, std::size(kMappanelStrings));
    });
}

// Registers first, so a text can be asked for at any point, even before other code of the sheet
// has run.
std::string LoadMappanelString(uint32_t id)
{
    RegisterMappanelStrings();
    return platform::LoadString(kMappanelModule, id);
}
