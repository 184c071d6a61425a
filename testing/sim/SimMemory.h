#pragma once
// The files held in the simulated instrument's storages (memory, card), as the
// file-list commands see them. Not locked: the instrument that owns it is.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kxsim {

struct SimFile {
    std::string name;     // as listed, e.g. "DATA0001.DAT" (wire bytes)
    std::string contents; // bytes read back block by block
    std::string dateText; // the instrument's date text, as listed
};

class SimMemory {
public:
    // A storage exists once it is added (adding a file adds its storage).
    void AddStorage(int storage);
    void RemoveStorage(int storage);
    bool HasStorage(int storage) const;
    // Appends a file; one of the same name is replaced in its place.
    void AddFile(int storage, SimFile file);
    // The size that the file count inquiry reports for the storage; by default
    // the sum of its file sizes.
    void SetReportedSize(int storage, int64_t bytes);
    int64_t ReportedSize(int storage) const;

    const std::vector<SimFile>* Files(int storage) const;
    // By the full name or by the name without its extension (the block read
    // sends the base name).
    const SimFile* Find(int storage, std::string_view name) const;
    bool Delete(int storage, std::string_view name);

private:
    struct Storage {
        std::vector<SimFile> files;
        std::optional<int64_t> reportedSize;
    };
    std::map<int, Storage> m_storages;
};

} // namespace kxsim
