/*
 * Holds an open document's path, title and modified flag, plus a list of views it does not own,
 * and steers saving and closing. A closing frame is checked by CanCloseFrame, which may lead
 * through SaveModified and DoFileSave to the OnSaveDocument hook. When the last view is removed,
 * the document closes itself: OnCloseDocument destroys the frames, then has the template delete
 * the object. After OnCloseDocument or RemoveView, the document may be gone.
 */
#include "platform/ui/Document.h"

#include "platform/core/Paths.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MdiFrame.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiStrings.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace platform {

Document::Document() { RegisterUiStrings(); }

Document::~Document()
{
    // Views outliving their document (a frame kept alive elsewhere) forget it.
    for (View* v : m_views)
        v->DetachDocument();
}

void Document::SetTitle(std::string_view title)
{
    m_title = std::string(title);
    for (View* v : m_views)
        if (ChildFrame* f = v->GetParentFrame())
            f->SetTitle(m_title);
    if (m_template && m_template->GetMainFrame())
        m_template->GetMainFrame()->RefreshTitle();
}

void Document::SetPathName(std::string_view path, bool setTitle)
{
    m_path = path.empty() ? std::string() : FullPath(path);
    if (setTitle)
        SetTitle(FileName(m_path));
}

void Document::UpdateAllViews(View* sender, intptr_t hint)
{
    // Walks a copy of the list, because an OnUpdate that adds or removes a view would invalidate
    // the iteration.
    for (View* v : std::vector<View*>(m_views))
        if (v != sender)
            v->OnUpdate(sender, hint);
}

bool Document::OnNewDocument()
{
    m_path.clear();
    m_modified = false;
    return true;
}

bool Document::OnOpenDocument(const std::string&)
{
    m_modified = false;
    return true;
}

bool Document::OnSaveDocument(const std::string&)
{
    m_modified = false;
    return true;
}

void Document::OnCloseDocument()
{
    if (m_closing)
        return;
    // Set before the frames go: views that unregister meanwhile reach RemoveView, which must not
    // start a second close.
    m_closing = true;
    // Frames are collected first and once each, so a frame with two views is not destroyed twice
    // and changes to m_views do no harm.
    std::vector<ChildFrame*> frames;
    for (View* v : m_views)
        if (ChildFrame* f = v->GetParentFrame(); f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    for (ChildFrame* f : frames)
        if (MdiFrame* main = f->GetMainFrame())
            main->DestroyChild(f);
    if (m_template)
        m_template->RemoveDocument(this); // deletes this
}

bool Document::CanCloseFrame(ChildFrame* frame)
{
    for (View* v : m_views)
        if (v->GetParentFrame() != frame)
            return true; // another frame still shows the document
    return SaveModified();
}

bool Document::SaveModified()
{
    if (!m_modified)
        return true;
    const std::string name = m_title.empty() ? FormatString(kUiModule, IDS_UI_UNTITLED) : m_title;
    const int answer = GetUi().MessageBox(FormatString(kUiModule, IDS_UI_SAVE_CHANGES, name), {},
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDNO)
        return true;
    return DoFileSave();
}

bool Document::DoFileSave()
{
    std::string path = m_path;
    if (path.empty()) {
        FileRequest request;
        request.open = false;
        request.overwritePrompt = true;
        request.fileName = m_title;
        if (m_template) {
            std::string ext = m_template->GetDocString(DocTemplate::filterExt);
            // For a filterName "Text (*.txt)" and the extension ".txt" this gives "Text
            // (*.txt)|*.txt|"; the default extension then loses its dot.
            request.filter = m_template->GetDocString(DocTemplate::filterName) + "|*" + ext + "|";
            if (!ext.empty() && ext[0] == '.')
                ext.erase(0, 1);
            request.defaultExt = ext;
        }
        auto answer = GetUi().ChooseFile(request);
        if (!answer)
            return false;
        path = answer->path;
    }
    if (!OnSaveDocument(path)) {
        GetUi().MessageBox(SaveFailedText(path), {}, MB_OK | MB_ICONERROR);
        return false;
    }
    // The new path is taken only after the save succeeded, so a failed or cancelled "save as"
    // keeps the old one.
    SetPathName(path);
    m_modified = false;
    return true;
}

void Document::AddView(View* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void Document::RemoveView(View* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    // Without a template nobody would delete the document, so it stays open with no views.
    if (m_views.empty() && !m_closing && m_template)
        OnCloseDocument(); // may delete this
}

} // namespace platform
