/*
 * Turns a device's last-error code into displayable text in two steps: DeviceErrorStringId maps
 * the code to a string id, and DeviceString loads the text for that id. The texts have to be
 * registered under "Gaugeworks" before they are loaded, so DeviceString triggers the registration
 * itself and callers need no set-up call. The once flag is the only state that changes here; both
 * tables are constant.
 */
#include "framework/DeviceStrings.h"

#include <mutex>

#include "platform/core/Strings.h"

namespace {

// Rows are in id order, not error-code order; kErrorIds makes the link, so code 2 leads to 5263,
// the BUSY text. Row 5273 is a number format, which no error code refers to.
const platform::StringEntry kDeviceStrings[] = {
    {5209, "Pri trigger data is too many.", nullptr},
    {5217, "Post trigger data is too many.", nullptr},
    {5222, "No error", nullptr},
    {5223, "Connecting error", nullptr},
    {5224, "File open error", nullptr},
    {5225, "Incorrect transmission command", nullptr},
    {5226, " Transmission command error", nullptr},
    {5227, "Data reception time-out", nullptr},
    {5228, "Blackout detection during data reception", nullptr},
    {5229, "Command response reception error", nullptr},
    {5230, "Data reception error", nullptr},
    {5231, "Data STX reception error", nullptr},
    {5232, "Check sum Error", nullptr},
    {5233, "Data delimiter error", nullptr},
    {5234, "Temporary file open error", nullptr},
    {5235, "Temporary file read error", nullptr},
    {5236, "Temporary file write error", nullptr},
    {5237, "Temporary file seek error", nullptr},
    {5238, "Temporary file processing error", nullptr},
    {5239, "Application error", nullptr},
    {5240, "Parameter error", nullptr},
    {5245, "Command error is received.", nullptr},
    {5246, "Incorrect response is received.", nullptr},
    {5247, " Incorrect data is received", nullptr},
    {5259, "Command transmission request time-out.", nullptr},
    {5263, "BUSY:FMachine is running", nullptr},
    {5264, "Clear error for read buffer.", nullptr},
    {5266, "The command transmission request was refused because of other command ", nullptr},
    {5273, "%12.4f", "%12.4f"},
    {5299, "Reception buffer is over-flow.", nullptr},
    {5300, "Task buffer is not reserved.", nullptr},
    {5320, "Kind of the amplifier is not suitable.", nullptr},
    {5321, "No space at HD.", nullptr},
    {5326, "Processing was stopped.", nullptr},
    {61207, "The error occurred when measuring.", nullptr},
    {61213, "Overrunning occurred when collecting. ", nullptr},
};

// Index = last-error code. Code 27's id 5328 has no text; code 36 has no id.
constexpr uint32_t kErrorIds[37] = {
    5222, 5223, 5263, 5224, 5225, 5226, 5245, 5246, 5247, 5227, 5228, 5229, 5230,
    5231, 5232, 5233, 5234, 5235, 5236, 5237, 5238, 5264, 5299, 5300, 5320, 5321,
    5326, 5328, 5239, 5240, 61207, 61213, 5209, 5217, 5259, 5266, 0,
};

std::once_flag g_registered;

} // namespace

void RegisterDeviceStrings()
{
    // Threads that arrive during the first registration wait until it has finished, so none goes
    // on to load a text too early.
    std::call_once(g_registered, [] {
        platform::RegisterStrings("Gaugeworks", kDeviceStrings, sizeof kDeviceStrings / sizeof kDeviceStrings[0]);
    });
}

uint32_t DeviceErrorStringId(int code)
{
    // The cast turns a negative code into a huge number, -1 into 4294967295, so one comparison
    // rejects both ends of the range.
    if (unsigned(code) > 36u)
        return 0;
    return kErrorIds[code];
}

std::string DeviceString(uint32_t id)
{
    RegisterDeviceStrings();
    return platform::LoadString("Gaugeworks", id);
}
