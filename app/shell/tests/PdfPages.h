#pragma once
// How many pages a PDF file that the program printed holds (-1: unreadable).

#include "platform/core/File.h"

#include <string>

inline int PdfPages(const std::string& path)
{
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes))
        return -1;
    int pages = 0;
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        if (bytes.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    return pages;
}
