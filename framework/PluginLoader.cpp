#include "framework/PluginLoader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/ConnectInf.h"
#include "framework/ConvNotice.h"
#include "framework/CsvImportStrings.h"
#include "framework/DevGeneric.h"
#include "framework/FileGeneric.h"
#include "framework/Device.h"
#include "framework/Log.h"
#include "framework/Settings.h"
#include "platform/core/FileIdentity.h"
#include "platform/core/Library.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace {

constexpr const char* kSection = "Plugin";
constexpr const char* kKeyDir = "PluginDir";
constexpr const char* kLibraryExt = ".so";
// A plug-in that reports more device types than this is taken to be broken;
// its list is read no further.
constexpr int kMaxDeviceTypes = 1024;

struct Slot {
    tPluginInf inf;
    // Behind a pointer so that hModule stays valid when slots move.
    std::unique_ptr<platform::Library> library;
};

std::vector<Slot> g_table;
GenericDeviceFactory g_genericDevice = &CDevGeneric::Create;
GenericFileConverter g_genericConverter = &ConvertCsvFile;

bool EndsWithNoCase(std::string_view text, std::string_view tail)
{
    if (text.size() < tail.size())
        return false;
    return std::equal(tail.begin(), tail.end(), text.end() - tail.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// A name from the INI or the folder that may stand for a library in the
// plug-in folder: a bare file name ending in ".so". Names with a folder part
// are refused so that the list can never point outside the plug-in folder.
bool IsLibraryName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    if (name.find_first_of("/\\") != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    return name.size() > std::strlen(kLibraryExt) && EndsWithNoCase(name, kLibraryExt);
}

bool IsLibraryFileIn(const std::string& dir, std::string_view name)
{
    if (!IsLibraryName(name))
        return false;
    const std::string path = platform::JoinPath(dir, name);
    return platform::FileExists(path) && !platform::IsDirectory(path);
}

std::string ModuleKey(int n)
{
    return "Module" + std::to_string(n);
}

// The Module%d list up to the first absent or empty key, without the entries
// that name no library file in the folder.
std::vector<std::string> ReadModuleList(const std::string& dir, const std::string& ini)
{
    std::vector<std::string> names;
    for (int n = 1;; ++n) {
        const std::string value = platform::ProfileGetString(kSection, ModuleKey(n), "", ini);
        if (value.empty())
            break;
        if (IsLibraryFileIn(dir, value) && std::find(names.begin(), names.end(), value) == names.end())
            names.push_back(value);
    }
    return names;
}

// Library files of the folder, sorted so that the load order of new plug-ins
// does not depend on the file system.
std::vector<std::string> ScanFolder(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec)
        return names;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::error_code typeEc;
        if (it->is_directory(typeEc))
            continue;
        const std::string name = it->path().filename().string();
        if (IsLibraryName(name))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Writes names as Module1, Module2 ... and deletes every Module key beyond.
void WriteModuleList(const std::vector<std::string>& names, const std::string& dir, const std::string& ini)
{
    int n = 0;
    for (const std::string& name : names) {
        if (!IsLibraryFileIn(dir, name))
            continue;
        if (platform::ProfileWriteString(kSection, ModuleKey(n + 1), name, ini))
            ++n;
    }
    // Every stale key goes, also one behind a gap, which the reader would
    // never reach but a later longer list would bring back to life.
    for (const std::string& key : platform::ProfileKeys(kSection, ini)) {
        if (key.size() <= 6 || !EndsWithNoCase(key.substr(0, 6), "Module"))
            continue;
        const std::string digits = key.substr(6);
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (std::stoi(digits) > n)
            platform::ProfileWriteString(kSection, key, std::nullopt, ini);
    }
}

template <typename Fn>
Fn Bind(const platform::Library& library, const char* name)
{
    return reinterpret_cast<Fn>(library.Symbol(name));
}

// Loads one library into slot; false (library unloaded) when it is not a
// device plug-in.
bool LoadOne(const std::string& path, Slot& slot)
{
    auto library = std::make_unique<platform::Library>();
    std::string error;
    if (!library->Load(path, &error)) {
        PutLog("%s : %s\n", path.c_str(), error.c_str());
        return false;
    }
    tPluginInf& inf = slot.inf;
    inf = tPluginInf{};
    inf.pGetDevSeriesInf = Bind<PFN_GetDevSeriesInf>(*library, kEntryGetDevSeriesInf);
    if (!inf.pGetDevSeriesInf)
        return false;
    inf.pGetDevSeriesInf(&inf.series);
    inf.pCreateInstanceByType = Bind<PFN_CreateInstanceByType>(*library, kEntryCreateInstanceByType);
    inf.pCreateInstance = Bind<PFN_CreateInstance>(*library, kEntryCreateInstance);
    inf.pGetDeviceNum = Bind<PFN_GetDeviceNum>(*library, kEntryGetDeviceNum);
    inf.pGetDevInf = Bind<PFN_GetDevInf>(*library, kEntryGetDevInf);
    inf.pChkConvFile = Bind<PFN_ChkConvFile>(*library, kEntryChkConvFile);
    inf.pConvToSmfFile = Bind<PFN_ConvToSmfFile>(*library, kEntryConvToSmfFile);
    inf.pCreateConnectWnd = Bind<PFN_CreateConnectWnd>(*library, kEntryCreateConnectWnd);
    if (!inf.pCreateInstance || !inf.pGetDeviceNum || !inf.pGetDevInf) {
        inf = tPluginInf{};
        return false;
    }
    const std::string name = platform::FileName(path);
    std::memcpy(inf.szFileName, name.data(), std::min(name.size(), tPluginInf::kFileNameSize - 1));
    GetProgramVerInfo(path, &inf.version, nullptr);
    inf.hModule = library.get();
    slot.library = std::move(library);
    return true;
}

void MoveToHead(size_t index)
{
    const std::string name = g_table[index].inf.szFileName;
    if (!IsLibraryName(name))
        return;
    const std::string dir = GetPluginDir();
    const std::string ini = GetIniFileName();
    std::vector<std::string> names = ReadModuleList(dir, ini);
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    names.insert(names.begin(), name);
    std::rotate(g_table.begin(), g_table.begin() + std::ptrdiff_t(index), g_table.begin() + std::ptrdiff_t(index) + 1);
    WriteModuleList(names, dir, ini);
}

bool ValidIndex(int index)
{
    return index >= 0 && size_t(index) < g_table.size();
}

// The extension of the file part of path, with its dot; empty when none.
std::string_view Extension(std::string_view path)
{
    const size_t slash = path.find_last_of("/\\");
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = file.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : file.substr(dot);
}

} // namespace

std::string ResolvePluginDir(std::string_view value, std::string_view exeDir)
{
    if (!value.empty()) {
        const std::string candidate =
            value.front() == '.' ? platform::JoinPath(exeDir, value) : platform::NormalizeSeparators(value);
        if (platform::IsDirectory(candidate))
            return platform::FullPath(candidate);
    }
    return platform::JoinPath(exeDir, "Plugin");
}

std::string GetPluginDir()
{
    const std::string value = platform::ProfileGetString(kSection, kKeyDir, "", GetIniFileName());
    return ResolvePluginDir(value, GetModuleDir());
}

int LoadPlugin()
{
    FreePlugin();
    const std::string dir = GetPluginDir();
    const std::string ini = GetIniFileName();

    // The INI order first, so that the most recently used plug-in loads
    // first; then whatever else the folder holds.
    std::vector<std::string> candidates = ReadModuleList(dir, ini);
    for (const std::string& name : ScanFolder(dir)) {
        if (std::find(candidates.begin(), candidates.end(), name) == candidates.end())
            candidates.push_back(name);
    }

    g_table.reserve(kMaxPlugins);
    std::vector<std::string> loaded;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (g_table.size() >= size_t(kMaxPlugins)) {
            PutLog("Plug-in table full: %zu libraries of %s not loaded\n", candidates.size() - i, dir.c_str());
            break;
        }
        Slot slot;
        if (!LoadOne(platform::JoinPath(dir, candidates[i]), slot))
            continue;
        loaded.push_back(slot.inf.szFileName);
        g_table.push_back(std::move(slot));
    }
    WriteModuleList(loaded, dir, ini);
    return int(g_table.size());
}

int FreePlugin()
{
    // Emptying the table unloads every library and leaves no record whose
    // entry points lead into an unmapped library.
    g_table.clear();
    return 0;
}

int GetPluginNum()
{
    return int(g_table.size());
}

int GetPluginInf(int index, tPluginInf* out)
{
    if (!out || !ValidIndex(index))
        return 0;
    *out = g_table[size_t(index)].inf;
    return 1;
}

const tPluginInf* GetPluginInfPtr(int index)
{
    return ValidIndex(index) ? &g_table[size_t(index)].inf : nullptr;
}

int GetPlauginDevNum(int index)
{
    if (!ValidIndex(index))
        return 0;
    return g_table[size_t(index)].inf.pGetDeviceNum();
}

int GetPluginDevInf(int index, tPluginDevInf* out, int devIndex)
{
    if (!out || !ValidIndex(index))
        return 0;
    return g_table[size_t(index)].inf.pGetDevInf(out, devIndex);
}

CDevice* CreateProc(int deviceCode)
{
    for (const Slot& slot : g_table) {
        const tPluginInf& inf = slot.inf;
        if (!inf.hModule || !inf.pGetDeviceNum || !inf.pGetDevInf)
            continue;
        const int count = std::min(inf.pGetDeviceNum(), kMaxDeviceTypes);
        for (int j = 0; j < count; ++j) {
            tPluginDevInf dev;
            if (inf.pGetDevInf(&dev, j) && dev.GetDeviceCode() == deviceCode)
                return inf.pCreateInstanceByType ? inf.pCreateInstanceByType(deviceCode) : nullptr;
        }
    }
    return g_genericDevice ? g_genericDevice() : nullptr;
}

CDevice* CreateDevice(DevConnectBlock* request, int32_t* error)
{
    if (!request)
        return nullptr;
    const int32_t series = request->I32(devconnect::kSeriesOffset);
    const int32_t subId = request->I32(devconnect::kSubIdOffset);
    for (size_t i = 0; i < g_table.size(); ++i) {
        const tPluginInf& inf = g_table[i].inf;
        if (inf.series.GetSeriesCode() != series || inf.series.GetSubId() != subId)
            continue;
        // The plug-in sees the request's own connection bytes, as a pointer
        // into the block would give it.
        tConnectInf connect;
        request->GetBytes(devconnect::kConnectOffset, connect.data(), connect.size());
        CDevice* device = inf.pCreateInstance(&connect, error);
        request->SetBytes(devconnect::kConnectOffset, connect.data(), connect.size());
        if (!device) {
            request->SetI32(devconnect::kDeviceCodeOffset, 0);
            return nullptr;
        }
        request->SetI32(devconnect::kDeviceCodeOffset, device->GetDeviceCode());
        MoveToHead(i);
        return device;
    }
    return nullptr;
}

int ConvToSmf(const char* source, const char* destination, uint32_t option)
{
    // The notices the caller takes afterwards are this conversion's alone.
    ClearConvNotice();
    if (!source || !destination)
        return -1;
    for (const Slot& slot : g_table) {
        const tPluginInf& inf = slot.inf;
        if (inf.pChkConvFile && inf.pChkConvFile(source) && inf.pConvToSmfFile)
            return inf.pConvToSmfFile(source, destination, option);
    }
    const std::string_view ext = Extension(source);
    if (ext.size() != 4 || !EndsWithNoCase(ext, ".csv")) {
        // Its user is told why nothing opens.
        platform::FileIdentity id;
        AddConvNotice(CsvString(platform::GetFileIdentity(source, id) && id.regular && id.length == 0
                                    ? IDS_CONV_EMPTY_FILE
                                    : IDS_CONV_NOT_A_DATA_FILE));
        return -1;
    }
    return g_genericConverter ? g_genericConverter(source, destination, option) : -1;
}

void SetGenericDeviceFactory(GenericDeviceFactory factory)
{
    g_genericDevice = factory;
}

void SetGenericFileConverter(GenericFileConverter converter)
{
    g_genericConverter = converter;
}
