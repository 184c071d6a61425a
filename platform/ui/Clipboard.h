#pragma once
// The clipboard (pictures and text) and the system beep. Free of Qt.

#include "platform/ui/Bitmap.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Puts bitmap on the clipboard as a picture, replacing what was there.
bool SetClipboardImage(const Bitmap& bitmap);
// The clipboard's picture; a null bitmap when it holds none.
Bitmap GetClipboardImage();
bool SetClipboardText(std::string_view utf8);
// Empty when the clipboard holds no text.
std::string GetClipboardText();
bool ClipboardHasText();
void EmptyClipboard();

// The alarm sound. Frequency and duration are what the callers ask for; the
// desktop's own bell is all that sounds.
void Beep(uint32_t frequencyHz = 0, uint32_t durationMs = 0);

} // namespace platform
