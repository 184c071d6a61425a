#pragma once
// A record file of the TW8400 family's recordings, made for a benchmark:
// `channels` channels (numbered from 1) scanned every 10 ms.

#include <cstdio>
#include <string>

#include "TW8400/FileTW2200.h"

namespace bench {

struct RecordFile {
    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    CFileTW2200 file{nullptr, &common, &ext};

    explicit RecordFile(int channels)
    {
        common.SetDataType(1);
        common.SetSamplingPeriod(10000);
        for (int ch = 1; ch <= channels; ++ch)
            file.AddChannel(ch);
    }
    // Creates the file at path with its header; false (said on stderr) when
    // it cannot be written.
    bool Create(const std::string& path)
    {
        if (file.Open(path.c_str(), 0) == 0 && file.WriteHeader() == 0)
            return true;
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
};

} // namespace bench
