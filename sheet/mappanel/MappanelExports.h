#pragma once
// The entry points of the map sheet library, by which a host that loads
// sheet libraries by name finds and makes the sheet without knowing its
// class. The program itself links the library and asks only IsSetup.

class CMappanel;

extern "C" {
// A new, not yet initialised map sheet, owned by the caller (destroyed
// through its virtual destructor); null when memory runs out.
CMappanel* CreateInstance();
// The map sheet's kind identifier (1).
int GetSheetID();
// The text of the sheet kind's button and its description, in the
// library's language; loaded once and kept for the life of the process.
const char* GetSheetButtonTitle();
const char* GetSheeDescription();
// 1 when the outside mapping product is installed, else 0 (always 0 on
// Linux, where no such product exists).
int IsSetup();
}
