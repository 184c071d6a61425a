#pragma once
// CSdfSettings: what a conversion takes from the analysis settings file
// (.sdf) beside a recording: its calculation channels, converted from the
// layout of the program version that wrote the file, and its spectrum
// analysis with its channels and the analysis cursor. The file is read record
// by record with every length checked; a damaged tail ends the reading and
// keeps what came before.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnaChannelInf.h"
#include "analysis/AnaInf.h"
#include "calc/CalcInf.h"

class CAnalysisDevice;
class CCalc;
class CTreeArchiveSource;
namespace platform { class MessageTarget; }

class CSdfSettings {
public:
    // Reads the settings file of the recording at dataPath (its extension
    // replaced by ".sdf", found without regard to case). False when there is
    // none or it cannot be opened.
    bool ReadFor(const std::string& dataPath);
    // The same from a settings file's bytes.
    void ReadBytes(const std::string& bytes);

    const std::vector<CALC_INF>& CalcChannels() const { return m_calc; }
    bool HasAnalysis() const { return m_hasAnalysis; }

    // A calculation manager with the channels; null when there are none.
    std::unique_ptr<CCalc> MakeCalc() const;
    // The spectrum analysis with its channels, initialised for owner/message;
    // null when the file has none.
    std::unique_ptr<CAnalysisDevice> MakeAnalysis(platform::MessageTarget* owner, uint32_t message) const;

private:
    void Read(CTreeArchiveSource& source);

    std::vector<CALC_INF> m_calc;
    bool m_hasAnalysis = false;
    ANA_INF m_analysis;
    std::vector<ANA_CHANNEL_INF> m_analysisChannels;
    bool m_hasCursor = false;
    int64_t m_cursor = 0;
};
