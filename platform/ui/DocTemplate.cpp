/*
 * Turns a path into a document with its frame and view, using the three factories, and owns the
 * resulting documents. Opening registers the document, wires the view to it and the frame, gives
 * the frame to the main frame, and only then loads or initialises the content. A failure at any
 * stage undoes the earlier ones and gives null. Documents leave the list through RemoveDocument,
 * so a raw pointer is good only while HasDocument finds it.
 */
#include "platform/ui/DocTemplate.h"

#include "platform/core/Paths.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Document.h"
#include "platform/ui/MdiFrame.h"
#include "platform/ui/UiStrings.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {
std::string Lower(std::string_view s)
{
    std::string out(s);
    // The cast matters: tolower is undefined for negative char values, which bytes above 127 can
    // be.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

DocTemplate::DocTemplate(uint32_t resourceId, std::string docString, DocumentFactory document,
                         FrameFactory frame, ViewFactory view)
    : m_resourceId(resourceId), m_makeDocument(std::move(document)), m_makeFrame(std::move(frame)),
      m_makeView(std::move(view))
{
    // Splits at newlines and keeps empty fields, so positions still line up with DocStringIndex:
    // "A\n\nB" gives "A", "", "B".
    size_t start = 0;
    while (true) {
        const size_t nl = docString.find('\n', start);
        m_strings.push_back(docString.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
}

DocTemplate::~DocTemplate() = default;

std::string DocTemplate::GetDocString(DocStringIndex index) const
{
    return static_cast<size_t>(index) < m_strings.size() ? m_strings[index] : std::string();
}

DocTemplate::Match DocTemplate::MatchDocType(std::string_view path, Document** open) const
{
    const std::string full = FullPath(path);
    // Documents without a path are skipped, so an unsaved one never counts as already open.
    for (const auto& doc : m_documents)
        if (!doc->GetPathName().empty() && doc->GetPathName() == full) {
            if (open)
                *open = doc.get();
            return Match::AlreadyOpen;
        }
    const std::string ext = Lower(GetDocString(filterExt));
    const std::string name = Lower(FileName(path));
    // The name must be longer than the extension: with ".abc", "x.ABC" matches (5 > 4) but a file
    // called just ".abc" does not. An empty or one-character filter matches nothing.
    if (ext.size() > 1 && name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
        return Match::Yes;
    return Match::No;
}

Document* DocTemplate::OpenDocumentFile(const std::string& path, bool makeVisible)
{
    if (!m_makeDocument || !m_makeView || !m_main)
        return nullptr;
    std::unique_ptr<Document> owned = m_makeDocument();
    if (!owned)
        return nullptr;
    Document* doc = owned.get();
    doc->m_template = this;
    // Registered before the frame and view exist, so each failure path below can drop it through
    // RemoveDocument.
    m_documents.push_back(std::move(owned));

    std::unique_ptr<ChildFrame> frame = m_makeFrame ? m_makeFrame() : std::make_unique<ChildFrame>();
    std::unique_ptr<View> view = m_makeView();
    if (!frame || !view) {
        RemoveDocument(doc);
        return nullptr;
    }
    view->Attach(doc, frame.get());
    frame->SetView(std::move(view));
    ChildFrame* f = m_main->AddChild(std::move(frame), false);

    bool ok;
    if (path.empty()) {
        // The default title comes first: a new document may name itself.
        std::string base = GetDocString(fileNewName);
        if (base.empty())
            base = FormatString(kUiModule, IDS_UI_UNTITLED);
        // The counter advances even if the document then refuses, so a number is not used twice.
        doc->SetTitle(base + std::to_string(++m_untitled));
        ok = doc->OnNewDocument();
    } else {
        ok = doc->OnOpenDocument(path);
        // A document that converted its file names the one it stands for now.
        if (ok && doc->GetPathName().empty())
            doc->SetPathName(path);
    }
    if (!ok) {
        // Closing the frame takes the view; the last view takes the document.
        m_main->DestroyChild(f);
        // The document may already be gone here; HasDocument only compares the pointer and never
        // dereferences it.
        if (HasDocument(doc))
            RemoveDocument(doc);
        return nullptr;
    }
    if (View* v = f->GetActiveView())
        v->OnInitialUpdate();
    if (makeVisible)
        m_main->ActivateChild(f);
    return doc;
}

Document* DocTemplate::GetDocument(size_t index) const
{
    return index < m_documents.size() ? m_documents[index].get() : nullptr;
}

bool DocTemplate::HasDocument(const Document* doc) const
{
    return std::any_of(m_documents.begin(), m_documents.end(), [doc](const auto& d) { return d.get() == doc; });
}

bool DocTemplate::SaveAllModified()
{
    for (size_t i = 0; i < m_documents.size(); ++i)
        if (!m_documents[i]->SaveModified())
            return false;
    return true;
}

void DocTemplate::CloseAllDocuments()
{
    // Takes the front afresh on each pass, because closing erases from the list and would
    // invalidate an iterator.
    while (!m_documents.empty())
        m_documents.front()->OnCloseDocument(); // removes itself
}

void DocTemplate::RemoveDocument(Document* doc)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(), [doc](const auto& d) { return d.get() == doc; });
    if (it == m_documents.end())
        return;
    // Ownership is taken out before the erase, so the destructor runs when the list no longer
    // holds the document. An unknown pointer is ignored above.
    std::unique_ptr<Document> gone = std::move(*it);
    m_documents.erase(it);
    gone.reset();
    if (m_main)
        m_main->RefreshTitle();
}

} // namespace platform
