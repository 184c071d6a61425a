/*
 * Reads and writes the sheet's name inside the record's bytes, converting between UTF-8 and the
 * fixed CP932 field.
 */
#include "sheet/SheetRecords.h"

#include "platform/core/Text.h"

std::string SHEET_INFO::GetName() const { return platform::GetCp932Field(data() + kNameOffset, kNameSize); }

void SHEET_INFO::SetName(std::string_view utf8) { platform::PutCp932Field(data() + kNameOffset, kNameSize, utf8); }

std::string_view SHEET_INFO::GetRawName() const { return platform::RawField(data() + kNameOffset, kNameSize); }
