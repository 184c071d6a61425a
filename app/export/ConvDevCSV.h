#pragma once
// CConvDevCSV: the columns of one data source of a CSV run. It reads one
// sample position of its source, takes it into the current output step by the
// run's thinning mode and writes the step's values, or the titles of its
// columns. The columns are the enabled and selected channels of the source,
// fixed when the source is attached; every column writes as many fields as
// its titles name, in every row.

#include <cstdint>
#include <string>
#include <vector>

#include "app/export/CsvDevWrap.h"
#include "app/export/CsvText.h"

// Thinning modes of a run: what a row shows of the samples of its step.
enum CsvThinning : int { kThinSimple = 0, kThinMax = 1, kThinMin = 2, kThinAve = 3, kThinPeak = 4 };

class CConvDevCSV {
public:
    CConvDevCSV() = default;
    virtual ~CConvDevCSV();

    // A device source (false when it gives no reader) or the calculation
    // manager; raw: A/D values instead of physical ones (devices only).
    bool Attach(CDevice* device, int raw);
    void Attach(CCalc* calc);
    CCsvDevWrap& Wrap() { return m_wrap; }
    int ColumnCount() const { return int(m_columns.size()); }
    // The channel number of column i.
    int ColumnChannel(int i) const { return m_columns[size_t(i)].ch; }

    // Reads sample position p of every column and takes it into the step.
    // False when the source could not be read at all.
    bool ReadSample(int64_t p, int mode);
    // Appends the step's fields to out, each preceded by the style's
    // separator but the row's first (first is cleared by the first field
    // written), numbers with its decimal mark, and starts the next step. A
    // column without a good sample in the step writes one blank field for
    // each of its fields.
    void AppendRowValues(std::string& out, const csvtext::CsvStyle& style, int mode, bool& first);
    // Appends the column titles, numbering channels from k on (k is advanced
    // by one per column); raw leaves out the units.
    void AppendTitles(std::string& out, char sep, int mode, int& k, bool raw) const;

private:
    enum class Kind { Bits8, Bits16, Digital, Analog, Pair, Calc };
    struct Column {
        int ch = 0;
        Kind kind = Kind::Analog;
        std::string unit; // "[unit]" of a measured analogue column
        // The step: a and b, and the good samples taken.
        double a = 0.0;
        double b = 0.0;
        int64_t count = 0;
        // The last sample read: the value or maximum, and the minimum.
        double hi = 0.0;
        double lo = 0.0;
        bool ok = false;
    };

    static constexpr int kBlockLines = 4096;

    void TakeColumns();
    bool Load(int64_t p);
    void Take(Column& c, int mode) const;
    static int FieldCount(Kind kind, int mode);
    static void AppendField(std::string& out, char sep, bool& first);

    CCsvDevWrap m_wrap;
    std::vector<Column> m_columns;
    int64_t m_singleUntil = 0; // positions before this are read one at a time
};
