/*
 * Keeps time-stamped rows in three parallel vectors and gives them back by index or by time. The
 * vectors' length is the room made and m_count the rows filled. Append gets room from ExtendMemory
 * and stores through CopyData. The time search and CheckData rely on rows in ascending time, which
 * storing does not check.
 */
#include "TW8400/DataList.h"

#include <climits>
#include <cstring>

CDataList::CDataList(int channels) : m_channels(channels < 0 ? 0 : channels) {}

bool CDataList::ExtendMemory(int64_t n, int channels)
{
    if (n < 0 || channels < 0)
        return false;
    if (channels != m_channels) {
        Clear();
        m_channels = channels;
    }
    if (n <= int64_t(m_times.size()))
        return true;
    // Growing may move m_values: a values pointer handed out by GetData must not be used after it.
    m_times.resize(size_t(n));
    m_days.resize(size_t(n));
    m_values.resize(size_t(n) * size_t(m_channels));
    return true;
}

// Storing an earlier row cuts the list there: with 10 rows held, row 3 leaves 4 and m_end falls
// back to its time. A row above the count is refused, so no unset row gets counted.
bool CDataList::CopyData(int64_t row, const UNEVEN_DATA0& sample)
{
    if (row < 0 || row > m_count || row >= int64_t(m_times.size()))
        return false;
    m_times[size_t(row)] = sample.time;
    m_days[size_t(row)] = sample.day;
    int16_t* dst = m_values.data() + size_t(row) * size_t(m_channels);
    if (sample.values)
        std::memcpy(dst, sample.values, size_t(m_channels) * sizeof(int16_t));
    else
        std::memset(dst, 0, size_t(m_channels) * sizeof(int16_t));
    m_count = row + 1;
    m_end = {sample.time, sample.day};
    return true;
}

bool CDataList::Append(const UNEVEN_DATA0& sample)
{
    if (m_count >= int64_t(m_times.size())) {
        const int64_t room = m_times.empty() ? 64 : int64_t(m_times.size()) * 2;
        if (!ExtendMemory(room, m_channels))
            return false;
    }
    return CopyData(m_count, sample);
}

void CDataList::Clear()
{
    m_count = 0;
    m_times.clear();
    m_days.clear();
    m_values.clear();
    m_end = {};
}

bool CDataList::GetData(int64_t i, UNEVEN_DATA0& out) const
{
    if (i < 0 || i >= m_count)
        return false;
    out.time = m_times[size_t(i)];
    out.day = m_days[size_t(i)];
    out.values = m_values.data() + size_t(i) * size_t(m_channels);
    return true;
}

// Walks from position to the first row not earlier than t, so a caller going forward in time does
// not search from the start again. With rows at 100, 200 and 300, t = 250 stops at 300 and steps
// back to 200, next being 300; t = 50 stops at row 0 and fails, position left as it was.
bool CDataList::GetData(const DATE_TIME& t, UNEVEN_DATA0& out, DATE_TIME& next, int64_t& position) const
{
    if (m_count == 0 || CompareDateTime(t, m_end) < 0)
        return false;
    int64_t i = position < 0 || position >= m_count ? 0 : position;
    // A position past t (a caller going back in time) restarts the search.
    if (i > 0 && CompareDateTime(TimeAt(i), t) < 0)
        i = 0;
    while (i < m_count && CompareDateTime(TimeAt(i), t) > 0)
        ++i;
    if (i >= m_count)
        return false;
    int64_t found = i;
    if (CompareDateTime(TimeAt(i), t) != 0) {
        if (i == 0)
            return false;
        found = i - 1;
    }
    position = found;
    GetData(found, out);
    if (found + 1 < m_count)
        next = TimeAt(found + 1);
    else
        next = {INT32_MAX, INT32_MAX};
    return true;
}

bool CDataList::GetData_DataOnly(const DATE_TIME& t, int16_t* values, int64_t& position) const
{
    UNEVEN_DATA0 sample;
    DATE_TIME next;
    if (!values || !GetData(t, sample, next, position))
        return false;
    std::memcpy(values, sample.values, size_t(m_channels) * sizeof(int16_t));
    return true;
}

// Compares the first and last stamps only: a gap between them still gives 1.
int CDataList::CheckData(int channels, const DATE_TIME& from, const DATE_TIME& to) const
{
    if (channels != m_channels || m_count == 0)
        return 0;
    if (CompareDateTime(TimeAt(0), from) < 0)
        return 0;
    return CompareDateTime(m_end, to) > 0 ? 0 : 1;
}

DATE_TIME CDataList::GetStartTime() const
{
    return m_count > 0 ? TimeAt(0) : DATE_TIME{};
}
