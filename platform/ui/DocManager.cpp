/*
 * Owns the program's document templates and answers questions about them by asking each in the
 * order added. Opening a path first looks for a document already open in any template, then hands
 * the path to the first template that matches its extension. The main frame is passed down to the
 * templates, which refuse to open anything without one.
 */
#include "platform/ui/DocManager.h"

#include "platform/ui/ChildFrame.h"
#include "platform/ui/Document.h"
#include "platform/ui/MdiFrame.h"
#include "platform/ui/View.h"

namespace platform {

DocManager::DocManager(MdiFrame* main) : m_main(main) {}
DocManager::~DocManager() = default;

// The returned reference stays valid as more templates are added, since the vector moves only the
// owning pointers.
DocTemplate& DocManager::AddTemplate(std::unique_ptr<DocTemplate> tmpl)
{
    tmpl->SetMainFrame(m_main);
    m_templates.push_back(std::move(tmpl));
    return *m_templates.back();
}

void DocManager::SetMainFrame(MdiFrame* main)
{
    m_main = main;
    for (auto& t : m_templates)
        t->SetMainFrame(main);
}

DocTemplate* DocManager::FindTemplate(std::string_view docName) const
{
    for (const auto& t : m_templates)
        if (t->GetDocString(DocTemplate::docName) == docName)
            return t.get();
    return nullptr;
}

DocTemplate* DocManager::FindTemplateById(uint32_t resourceId) const
{
    for (const auto& t : m_templates)
        if (t->GetResourceId() == resourceId)
            return t.get();
    return nullptr;
}

Document* DocManager::FindOpenDocument(std::string_view path) const
{
    for (const auto& t : m_templates) {
        Document* open = nullptr;
        if (t->MatchDocType(path, &open) == DocTemplate::Match::AlreadyOpen)
            return open;
    }
    return nullptr;
}

Document* DocManager::OpenDocumentFile(const std::string& path)
{
    if (Document* open = FindOpenDocument(path)) {
        if (View* v = open->FirstView())
            if (ChildFrame* f = v->GetParentFrame())
                f->Activate();
        return open;
    }
    // The first match decides: if that template returns null, later templates with the same
    // extension are not tried.
    for (const auto& t : m_templates)
        if (t->MatchDocType(path) == DocTemplate::Match::Yes)
            return t->OpenDocumentFile(path);
    return nullptr;
}

size_t DocManager::GetOpenDocumentCount() const
{
    size_t n = 0;
    for (const auto& t : m_templates)
        n += t->GetDocumentCount();
    return n;
}

// Stops at the first refusal; documents handled before it are not rolled back.
bool DocManager::SaveAllModified()
{
    for (const auto& t : m_templates)
        if (!t->SaveAllModified())
            return false;
    return true;
}

void DocManager::CloseAllDocuments()
{
    for (const auto& t : m_templates)
        t->CloseAllDocuments();
}

} // namespace platform
