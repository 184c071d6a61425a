/*
 * Turns a recording's settings file into calculation and analysis objects for a conversion.
 * ReadFor and ReadBytes wrap a file or a byte string as a source and share Read, which walks the
 * records and keeps plain copies of those it needs. MakeCalc and MakeAnalysis build fresh objects
 * from these copies on each call, so the file is not needed after reading.
 */
#include "app/export/SdfSettings.h"

#include <cstring>

#include "analysis/AnalysisDevice.h"
#include "app/export/ConvCSV.h"
#include "app/export/ExportPaths.h"
#include "app/shell/TreeArchiveReader.h"
#include "app/shell/TreeArchiveSource.h"
#include "app/shell/TreeRecord.h"
#include "calc/Calc.h"
#include "framework/FileEx.h"

bool CSdfSettings::ReadFor(const std::string& dataPath)
{
    const std::string path = exportpaths::FindNoCase(CConvCSV::ChangeExtension(dataPath, ".sdf"));
    CFileEx file;
    // Returning here leaves the earlier contents in place, as only Read clears them.
    if (path.empty() || !file.Open(path.c_str(), CFileEx::modeRead))
        return false;
    CTreeFileSource source(file);
    Read(source);
    return true;
}

void CSdfSettings::ReadBytes(const std::string& bytes)
{
    CTreeMemorySource source(bytes);
    Read(source);
}

// The records are taken in file order: a version record sets the layout of
// the calculation records that follow it; records before any version record
// have the oldest layout.
void CSdfSettings::Read(CTreeArchiveSource& source)
{
    *this = CSdfSettings();
    CTreeArchiveReader reader(source);
    TreeFileRecord record;
    int32_t major = 0;
    int32_t minor = 0;
    // True for a version older than m.n: 2.4 is before 2.5 but not before 2.0, so its calculation
    // records have the CALC_INF_V24 size.
    auto before = [&](int32_t m, int32_t n) { return major < m || (major == m && minor < n); };
    while (reader.ReadTreeRecord(record)) {
        const CTreeRecord& r = record.rec;
        const uint8_t* kindData = r.data() + CTreeRecord::kKindArea;
        switch (r.Kind()) {
        case TreeKind::kRoot:
            major = r.I32(CTreeRecord::kVersion);
            minor = r.I32(CTreeRecord::kVersion + 4);
            break;
        case TreeKind::kCalcChannel: {
            // The layout of the writing version; a record that does not hold
            // a usable channel is passed over.
            const size_t length = before(2, 0) ? CALC_INF_V17::kSize : before(2, 5) ? CALC_INF_V24::kSize
                                                                                   : CALC_INF::kSize;
            CALC_INF inf;
            if (LoadCalcInf(kindData, length, inf))
                m_calc.push_back(inf);
            break;
        }
        case TreeKind::kAnalysisGroup:
            // The first analysis group counts and later ones are ignored, while analysis channels
            // are collected from every channel record.
            if (!m_hasAnalysis) {
                m_hasAnalysis = true;
                std::memcpy(m_analysis.data(), kindData, m_analysis.size());
            }
            break;
        case TreeKind::kAnalysisChannel: {
            ANA_CHANNEL_INF inf;
            std::memcpy(inf.data(), kindData, inf.size());
            m_analysisChannels.push_back(inf);
            break;
        }
        case TreeKind::kWindowRoot:
            // A later window record replaces the cursor of an earlier one.
            m_hasCursor = true;
            m_cursor = r.I64(CTreeRecord::kKindArea);
            break;
        default: break;
        }
    }
}

std::unique_ptr<CCalc> CSdfSettings::MakeCalc() const
{
    if (m_calc.empty())
        return nullptr;
    auto calc = std::make_unique<CCalc>();
    for (const CALC_INF& inf : m_calc)
        calc->AddCalcCh(&inf, 1);
    return calc;
}

std::unique_ptr<CAnalysisDevice> CSdfSettings::MakeAnalysis(platform::MessageTarget* owner, uint32_t message) const
{
    if (!m_hasAnalysis)
        return nullptr;
    auto analysis = std::make_unique<CAnalysisDevice>();
    // Init comes first with the group's settings; the channels and the cursor are then set on the
    // initialised object.
    analysis->Init(owner, message, &m_analysis, CAnalysisDevice::kOnLineRecorded);
    // Taken by copy, so AddChannel's pointer leads to a temporary and m_analysisChannels stays as
    // read.
    for (ANA_CHANNEL_INF inf : m_analysisChannels)
        analysis->AddChannel(&inf);
    if (m_hasCursor)
        analysis->SetAnalysisDCursorPoint(m_cursor);
    return analysis;
}
