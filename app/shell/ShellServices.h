#pragma once
// What the application object asks of the rest of the program while it
// starts, runs its commands and stops: COM, the map-sheet library, the
// connection and environment dialogs, the CSV conversion, the saving of
// left-over recordings and the documents and views of its windows. Each has
// a do-nothing answer here until the subsystem that owns it replaces it.

#include "app/shell/DevConnectInf.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ChildFrame;
class Document;
class View;
} // namespace platform

// The environment-settings values the global settings take over.
struct EnvSettings {
    int32_t arrowSize = 2;
    int32_t autoMakeSheetNum = 8;
    int32_t saveDevSetPC = 1;
    int32_t printOutline = 0;
    int32_t printAuto = 0;
    int32_t printThumbnail = 1;
    int32_t printHeader = 1;
};

class ShellServices {
public:
    virtual ~ShellServices();

    // COM has no meaning here: initialising succeeds and does nothing.
    virtual bool InitCom() { return true; }
    virtual void UninitCom() {}
    // The map-sheet library: whether the outside map product exists.
    virtual int IsMapSheetSetup() { return 0; }
    // The connection dialog preset with inf; true when the user confirmed a
    // valid record, which is then in inf. With showGiven the dialog shows
    // inf's interface and address as they are (a connection that failed,
    // asked for again), else each page its own defaults and history.
    virtual bool EditConnection(tDevConnectInf& inf, bool showGiven) { return false; }
    // The environment-settings dialog; true with the confirmed values.
    virtual bool EditEnvironment(EnvSettings& values) { return false; }
    // The CSV conversion of recorded data.
    virtual void ConvertData() {}
    // The existing folder the open project records into; empty when there is none.
    virtual std::string RecordingFolder() { return {}; }
    // Writes the left-over device record files as one measurement file at
    // path; false (with the reason in error) when it cannot.
    virtual bool SaveDeviceTempFiles(const std::string& path, const std::vector<std::string>& files,
                                     std::string& error);
    // The folder the runs of the project file projectPath are saved into
    // today; empty when no window family records.
    virtual std::string RecordingFolderOf(const std::string& projectPath) { return {}; }
    // The document, frame and view of a window kind (a template's resource
    // number); a null frame is a plain child frame.
    virtual std::unique_ptr<platform::Document> MakeDocument(uint32_t templateId);
    virtual std::unique_ptr<platform::ChildFrame> MakeFrame(uint32_t templateId);
    virtual std::unique_ptr<platform::View> MakeView(uint32_t templateId);
};
