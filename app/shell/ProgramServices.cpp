#include "app/shell/ProgramServices.h"

#include "platform/ui/Document.h"
#include "platform/ui/View.h"

ProgramServices::ProgramServices() = default;
ProgramServices::~ProgramServices() = default;

void ProgramServices::SetWindowKind(uint32_t templateId, DocumentMaker makeDocument, ViewMaker makeView)
{
    m_kinds[templateId] = {std::move(makeDocument), std::move(makeView)};
}

std::unique_ptr<platform::Document> ProgramServices::MakeDocument(uint32_t templateId)
{
    const auto it = m_kinds.find(templateId);
    if (it != m_kinds.end() && it->second.makeDocument)
        return it->second.makeDocument();
    return ShellServices::MakeDocument(templateId);
}

std::unique_ptr<platform::View> ProgramServices::MakeView(uint32_t templateId)
{
    const auto it = m_kinds.find(templateId);
    if (it != m_kinds.end() && it->second.makeView)
        return it->second.makeView();
    return ShellServices::MakeView(templateId);
}
