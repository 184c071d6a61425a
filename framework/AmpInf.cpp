/*
 * Converts the text fields of a channel record between UTF-8 for callers and fixed-size CP932
 * fields in the bytes, and writes the section tag.
 */
#include "framework/AmpInf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/Text.h"

void AMP_INF::SetTagForChannel(int32_t channel)
{
    char text[32] = {};
    std::snprintf(text, sizeof text, "%s%02d", "//CHINF-", channel);
    uint8_t tag[kTagSize] = {};
    // Copies at most 11 bytes, so the twelfth stays 0. Channel 3 gives "//CHINF-03" and two zeros;
    // channel 1234 would be cut to "//CHINF-123".
    std::memcpy(tag, text, std::min(std::strlen(text), kTagSize - 1));
    SetBytes(0, tag, kTagSize);
}

std::string AMP_INF::GetTag() const { return std::string(platform::RawField(data(), kTagSize)); }

std::string AMP_INF::GetComment() const { return platform::GetCp932Field(data() + kCommentOffset, kCommentSize); }
void AMP_INF::SetComment(std::string_view utf8) { platform::PutCp932Field(data() + kCommentOffset, kCommentSize, utf8); }
std::string AMP_INF::GetUserUnit() const { return platform::GetCp932Field(data() + 846, kUserUnitSize); }
void AMP_INF::SetUserUnit(std::string_view utf8) { platform::PutCp932Field(data() + 846, kUserUnitSize, utf8); }
std::string AMP_INF::GetFileUnit() const { return platform::GetCp932Field(data() + 1024, kFileUnitSize); }
void AMP_INF::SetFileUnit(std::string_view utf8) { platform::PutCp932Field(data() + 1024, kFileUnitSize, utf8); }
