/*
 * Reads and writes the name fields of the two plug-in records: each method hands its fixed 33-byte
 * CP932 field to a platform text helper, and setters return that helper's result.
 */
#include "framework/PluginRecords.h"

#include "platform/core/Text.h"

std::string tDevSeriesInf::GetSeriesName() const
{
    return platform::GetCp932Field(data() + kNameOffset, kNameSize);
}

bool tDevSeriesInf::SetSeriesName(std::string_view utf8)
{
    return platform::PutCp932Field(data() + kNameOffset, kNameSize, utf8);
}

std::string tPluginDevInf::GetModelName() const
{
    return platform::GetCp932Field(data() + kModelOffset, kModelSize);
}

bool tPluginDevInf::SetModelName(std::string_view utf8)
{
    return platform::PutCp932Field(data() + kModelOffset, kModelSize, utf8);
}
