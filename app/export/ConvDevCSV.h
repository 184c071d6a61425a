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

    // Positions a device source reads at a time (ReadBlock).
    static constexpr int kBlockValues = 1024;

    // Reads sample position p of every column and takes it into the step.
    // False when the source could not be read at all.
    bool ReadSample(int64_t p, int mode);
    // A device source: reads the positions of [p, p + count) that wanted
    // marks (all without it; count at most kBlockValues) into a block held
    // apart from the step, each as ReadSample would read it.
    void ReadBlock(int64_t p, int count, const uint8_t* wanted);
    // Takes position k of the block into the step, as ReadSample takes its
    // position.
    void TakeBlockSample(int k, int mode);
    // The most bytes the fields of a row take, separators included.
    size_t MaxRowBytes(int mode) const;
    // Writes the step's fields at out, each preceded by the style's
    // separator but the row's first (first is cleared by the first field
    // written), numbers with its decimal mark, and starts the next step. A
    // column without a good sample in the step writes one blank field for
    // each of its fields. out has room for MaxRowBytes; the end.
    char* WriteRowValues(char* out, const csvtext::CsvStyle& style, int mode, bool& first);
    // In the simple mode, where a row is its one sample: the fields of
    // position k of the block, as taking it and writing the step would.
    char* WriteBlockRow(char* out, int k, const csvtext::CsvStyle& style, bool& first) const;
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
        // The block of a device source: values (or maxima) and minima.
        std::vector<double> high;
        std::vector<double> low;
    };

    static constexpr int kBlockLines = 4096;

    void TakeColumns();
    bool Load(int64_t p);
    void ReadColumn(Column& c, int64_t p, int k, int count);
    void Take(Column& c, int mode) const;
    static int FieldCount(Kind kind, int mode)
    {
        switch (kind) {
        case Kind::Bits8: return 8;
        case Kind::Bits16: return 16;
        case Kind::Digital: return 1;
        case Kind::Pair: return 2;
        default: return mode == kThinPeak ? 2 : 1;
        }
    }
    static char* WriteBits(char* out, double value, int fields, char sep, bool& first);
    static char* WriteBlanks(char* out, int fields, char sep, bool& first);

    CCsvDevWrap m_wrap;
    std::vector<Column> m_columns;
    int64_t m_singleUntil = 0;   // positions before this are read one at a time
    std::vector<uint8_t> m_good; // per position of the block: read
    std::vector<uint16_t> m_raws; // a column's raw values of the block
};
