#include "sheet/mappanel/MappanelExports.h"

#include <mutex>
#include <new>
#include <string>

#include "sheet/mappanel/GeoFramework.h"
#include "sheet/mappanel/Mappanel.h"
#include "sheet/mappanel/MappanelStrings.h"

namespace {

// A text of the table loaded on the first call and kept: the pointer the
// caller gets stays valid for the life of the process.
const char* KeptString(uint32_t id, std::string& kept, std::once_flag& once)
{
    std::call_once(once, [&] { kept = LoadMappanelString(id); });
    return kept.c_str();
}

} // namespace

extern "C" {

CMappanel* CreateInstance() { return new (std::nothrow) CMappanel; }

int GetSheetID() { return CMappanel::kSheetId; }

const char* GetSheetButtonTitle()
{
    static std::string title;
    static std::once_flag once;
    return KeptString(IDS_MAP_BUTTON_TITLE, title, once);
}

const char* GetSheeDescription()
{
    static std::string description;
    static std::once_flag once;
    return KeptString(IDS_MAP_DESCRIPTION, description, once);
}

int IsSetup()
{
    CMapEngine* engine = CMapEngine::Get();
    return engine && engine->IsInstalled() ? 1 : 0;
}

} // extern "C"
