#pragma once
// A document template: which document, frame and view classes make one
// kind of window, which file extension it opens, and the documents it has
// open. Free of Qt.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ChildFrame;
class Document;
class MdiFrame;
class View;

class DocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<std::unique_ptr<ChildFrame>()>;
    using ViewFactory = std::function<std::unique_ptr<View>()>;

    // Parts of the template string "\nName\nNewName\nFilter (*.x)\n.x\nType.Id\nType Name".
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    enum class Match { No, Yes, AlreadyOpen };

    // frame may be empty: a plain child frame.
    DocTemplate(uint32_t resourceId, std::string docString, DocumentFactory document,
                FrameFactory frame, ViewFactory view);
    virtual ~DocTemplate();

    uint32_t GetResourceId() const { return m_resourceId; }
    std::string GetDocString(DocStringIndex index) const;
    // Yes when path has this template's extension (case-insensitive);
    // AlreadyOpen (with the document) when one of its documents has that path.
    Match MatchDocType(std::string_view path, Document** open = nullptr) const;

    // Opens path (empty: a new, untitled document) in a new frame of main.
    // Null when the document refuses (it reports why itself). The document
    // gets path as its path unless its open gave it another.
    Document* OpenDocumentFile(const std::string& path, bool makeVisible = true);
    size_t GetDocumentCount() const { return m_documents.size(); }
    Document* GetDocument(size_t index) const;
    bool HasDocument(const Document* doc) const;
    // Asks every modified document; false when the user cancelled.
    bool SaveAllModified();
    void CloseAllDocuments();

    void SetMainFrame(MdiFrame* frame) { m_main = frame; }
    MdiFrame* GetMainFrame() const { return m_main; }
    // Called by a closing document: the template deletes it.
    void RemoveDocument(Document* doc);

private:
    uint32_t m_resourceId;
    std::vector<std::string> m_strings;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    ViewFactory m_makeView;
    MdiFrame* m_main = nullptr;
    std::vector<std::unique_ptr<Document>> m_documents;
    int m_untitled = 0;
};

} // namespace platform
