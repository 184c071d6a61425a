#pragma once
// Finding the files of a conversion the way users name them: a recording's
// settings file and the recordings of a folder are found whatever the case of
// their extensions (".SDF" beside "run.smf", "RUN.SMF" in a folder).

#include <string>
#include <vector>

namespace exportpaths {

// path itself when it exists, else the one entry of its folder whose name
// equals path's name without regard to case; empty when there is none.
std::string FindNoCase(const std::string& path);
// The plain files of folder whose extension is extension (".smf") without
// regard to case, as full paths sorted by name.
std::vector<std::string> FilesWithExtension(const std::string& folder, const std::string& extension);
// True when name ends in suffix, compared without regard to ASCII case.
bool EndsWithNoCase(const std::string& name, const std::string& suffix);

} // namespace exportpaths
