#pragma once
// The device plug-in loader: finds the device libraries in the plug-in folder,
// binds their entry points, remembers their order in the INI file (most
// recently used first) and creates devices and converts foreign data files
// through them. The application loads once at start-up and frees at the end;
// everything runs on the application's main thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/PluginRecords.h"

class CDevice;

// The table never holds more plug-ins than this; further libraries are left
// unloaded.
constexpr int kMaxPlugins = 256;

// Builds the plug-in table anew (plug-ins of an earlier load are freed first)
// and rewrites the Module%d list of section Plugin; the number loaded.
int LoadPlugin();
// Unloads every plug-in and empties the table; always 0. Devices a plug-in
// made must have been destroyed before.
int FreePlugin();
int GetPluginNum();
// Copies record index; 0 (nothing copied) for a null out or an index outside
// the table.
int GetPluginInf(int index, tPluginInf* out);
// Valid until the table is reordered (CreateDevice), reloaded or freed.
const tPluginInf* GetPluginInfPtr(int index);
// The plug-in's number of device types; 0 for an index outside the table.
int GetPlauginDevNum(int index);
// The plug-in's GetDevInf of (out, devIndex); 0 for a bad plug-in index or a
// null out.
int GetPluginDevInf(int index, tPluginDevInf* out, int devIndex);

// A device of that type code from the first plug-in that offers it, else a
// generic device; null when neither can be made.
CDevice* CreateProc(int deviceCode);
// A device from the first plug-in of the request's series code and sub-id;
// fills in the request's device code (0 on failure) and moves the plug-in to
// the head of the table and of the INI list. error is the plug-in's own code
// and may be null. The caller releases the device through Destroy.
CDevice* CreateDevice(DevConnectBlock* request, int32_t* error);
// Converts source into a common measurement file at destination with the
// first plug-in that claims it, else with the generic CSV import for ".csv"
// files; the conversion's result (0 is success), -1 when nothing takes it.
// What the user is to know of a file converted otherwise than it stands
// (TakeConvNotice, framework/ConvNotice.h) is this call's alone.
int ConvToSmf(const char* source, const char* destination, uint32_t option);

// The plug-in folder for a PluginDir value: a value starting with '.' is
// taken from exeDir; a value that is not an existing folder, or none, gives
// <exeDir>/Plugin.
std::string ResolvePluginDir(std::string_view value, std::string_view exeDir);
// The folder the loader uses (PluginDir of section Plugin).
std::string GetPluginDir();

// Where the generic device and the generic file import plug in: CreateProc
// falls back to the factory (CDevGeneric::Create unless replaced) and
// ConvToSmf to the converter (the CSV import, ConvertCsvFile, unless
// replaced). Null removes one.
using GenericDeviceFactory = CDevice* (*)();
using GenericFileConverter = int (*)(const char* source, const char* destination, uint32_t option);
void SetGenericDeviceFactory(GenericDeviceFactory factory);
void SetGenericFileConverter(GenericFileConverter converter);
