/*
 * Keeps a view registered with at most one document, from Attach until destruction.
 */
#include "platform/ui/View.h"

#include "platform/ui/Document.h"

namespace platform {

View::View() = default;

View::~View()
{
    if (Document* doc = m_document) {
        // Cleared first, so a callback from RemoveView finds no document here.
        m_document = nullptr;
        doc->RemoveView(this);
    }
}

void View::Attach(Document* document, ChildFrame* frame)
{
    m_frame = frame;
    if (document != m_document) {
        if (m_document)
            m_document->RemoveView(this);
        m_document = document;
        if (document)
            document->AddView(this);
    }
}

} // namespace platform
