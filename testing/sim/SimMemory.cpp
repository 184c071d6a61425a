/*
 * Keeps, for each storage number, an ordered list of files and an optional size that overrides the
 * computed one. The writing methods create a storage on first use; the reading ones look it up
 * without creating it and answer an absent one with 0, null or false. Files and Find hand out
 * pointers into the live containers, so a later change to that storage can leave them dangling.
 */
#include "testing/sim/SimMemory.h"

#include <algorithm>

namespace kxsim {

namespace {

bool NameMatches(const SimFile& f, std::string_view name)
{
    if (f.name == name)
        return true;
    // The last dot counts: "A.B.DAT" answers to "A.B" but not to "A".
    const size_t dot = f.name.rfind('.');
    return dot != std::string::npos && std::string_view(f.name).substr(0, dot) == name;
}

} // namespace

void SimMemory::AddStorage(int storage)
{
    m_storages[storage];
}

void SimMemory::RemoveStorage(int storage)
{
    m_storages.erase(storage);
}

bool SimMemory::HasStorage(int storage) const
{
    return m_storages.count(storage) != 0;
}

void SimMemory::AddFile(int storage, SimFile file)
{
    auto& files = m_storages[storage].files;
    // Compares full names, unlike NameMatches, so "X.DAT" and "X.TXT" can both exist; a lookup of
    // "X" then finds the earlier one.
    auto it = std::find_if(files.begin(), files.end(), [&](const SimFile& f) { return f.name == file.name; });
    if (it != files.end())
        *it = std::move(file);
    else
        files.push_back(std::move(file));
}

void SimMemory::SetReportedSize(int storage, int64_t bytes)
{
    m_storages[storage].reportedSize = bytes;
}

int64_t SimMemory::ReportedSize(int storage) const
{
    auto it = m_storages.find(storage);
    if (it == m_storages.end())
        return 0;
    // Tests whether a size was set, not its value, so a set size of 0 is reported as 0.
    if (it->second.reportedSize)
        return *it->second.reportedSize;
    int64_t sum = 0;
    for (const auto& f : it->second.files)
        sum += int64_t(f.contents.size());
    return sum;
}

const std::vector<SimFile>* SimMemory::Files(int storage) const
{
    auto it = m_storages.find(storage);
    return it == m_storages.end() ? nullptr : &it->second.files;
}

const SimFile* SimMemory::Find(int storage, std::string_view name) const
{
    const auto* files = Files(storage);
    if (!files)
        return nullptr;
    for (const auto& f : *files)
        if (NameMatches(f, name))
            return &f;
    return nullptr;
}

bool SimMemory::Delete(int storage, std::string_view name)
{
    auto it = m_storages.find(storage);
    if (it == m_storages.end())
        return false;
    auto& files = it->second.files;
    auto f = std::find_if(files.begin(), files.end(), [&](const SimFile& x) { return NameMatches(x, name); });
    if (f == files.end())
        return false;
    files.erase(f);
    return true;
}

} // namespace kxsim
