#pragma once
// ProgramServices: the services of the program a user starts. Each window
// family registers the document, frame and view of its templates here; what
// no family has claimed keeps the shell's plain ones. Left-over recordings
// are saved through the measurement file writer, and the project trees make
// their devices and objects through the program's tree host.

#include "app/shell/ShellServices.h"

#include <functional>
#include <map>
#include <memory>

class CTreeHost;

class ProgramServices : public ShellServices {
public:
    using DocumentMaker = std::function<std::unique_ptr<platform::Document>()>;
    using FrameMaker = std::function<std::unique_ptr<platform::ChildFrame>()>;
    using ViewMaker = std::function<std::unique_ptr<platform::View>()>;

    ProgramServices();
    ~ProgramServices() override;

    // The document, frame (none: a plain one) and view that windows of
    // templateId get.
    void SetWindowKind(uint32_t templateId, DocumentMaker makeDocument, ViewMaker makeView,
                       FrameMaker makeFrame = {});

    std::unique_ptr<platform::Document> MakeDocument(uint32_t templateId) override;
    std::unique_ptr<platform::ChildFrame> MakeFrame(uint32_t templateId) override;
    std::unique_ptr<platform::View> MakeView(uint32_t templateId) override;
    bool SaveDeviceTempFiles(const std::string& path, const std::vector<std::string>& files,
                             std::string& error) override;

    // The host of every project and analysis tree of the program.
    CTreeHost& TreeHost() { return *m_treeHost; }

    // The map sheet library's answer: is the outside mapping product installed.
    int IsMapSheetSetup() override;
    // The framework's connection dialog on inf.
    bool EditConnection(tDevConnectInf& inf, bool showGiven) override;
    // The framework's "Customize" dialog; its confirmed values.
    bool EditEnvironment(EnvSettings& values) override;
    // Where a project's runs are saved (the acquisition windows set it).
    void SetRecordingFolderOf(std::function<std::string(const std::string&)> folderOf)
    {
        m_recordingFolderOf = std::move(folderOf);
    }
    std::string RecordingFolderOf(const std::string& projectPath) override
    {
        return m_recordingFolderOf ? m_recordingFolderOf(projectPath) : std::string();
    }
    // What the Data conversion command runs (the data export sets it).
    void SetDataConversion(std::function<void()> run) { m_convertData = std::move(run); }
    void ConvertData() override;
    // Where the open project records (the acquisition windows set it).
    void SetRecordingFolder(std::function<std::string()> folder) { m_recordingFolder = std::move(folder); }
    std::string RecordingFolder() override { return m_recordingFolder ? m_recordingFolder() : std::string(); }

private:
    struct WindowKind {
        DocumentMaker makeDocument;
        ViewMaker makeView;
        FrameMaker makeFrame;
    };
    std::map<uint32_t, WindowKind> m_kinds;
    std::unique_ptr<CTreeHost> m_treeHost;
    std::function<void()> m_convertData;
    std::function<std::string(const std::string&)> m_recordingFolderOf;
    std::function<std::string()> m_recordingFolder;
};
