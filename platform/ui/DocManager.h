#pragma once
// The document manager: the templates of the program, opening by file
// extension, the already-open check, and saving or closing everything.

#include "platform/ui/DocTemplate.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class DocManager {
public:
    explicit DocManager(MdiFrame* main = nullptr);
    ~DocManager();

    DocTemplate& AddTemplate(std::unique_ptr<DocTemplate> tmpl);
    const std::vector<std::unique_ptr<DocTemplate>>& Templates() const { return m_templates; }
    // By the template's new-file name ("Measure", "Analyse").
    DocTemplate* FindTemplate(std::string_view docName) const;
    DocTemplate* FindTemplateById(uint32_t resourceId) const;
    void SetMainFrame(MdiFrame* main);

    // The template is chosen by the extension; a file already open is not
    // opened again: its first frame is activated and its document returned.
    // Null when no template takes the extension or the document refuses.
    Document* OpenDocumentFile(const std::string& path);
    // Whether a document of path is open (and which).
    Document* FindOpenDocument(std::string_view path) const;
    size_t GetOpenDocumentCount() const;
    bool SaveAllModified();
    void CloseAllDocuments();

private:
    MdiFrame* m_main = nullptr;
    std::vector<std::unique_ptr<DocTemplate>> m_templates;
};

} // namespace platform
