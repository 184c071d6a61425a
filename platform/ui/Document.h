#pragma once
// A document: the data behind one or more views, with its path, title and
// modified flag; it closes itself when its last view goes. Free of Qt.

#include "platform/ui/Command.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ChildFrame;
class DocTemplate;
class View;

class Document : public CommandTarget {
public:
    Document();
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const std::string& GetTitle() const { return m_title; }
    // Also retitles the frames of its views.
    void SetTitle(std::string_view title);
    const std::string& GetPathName() const { return m_path; }
    // The title becomes the file name.
    void SetPathName(std::string_view path, bool setTitle = true);
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    DocTemplate* GetDocTemplate() const { return m_template; }

    const std::vector<View*>& Views() const { return m_views; }
    View* FirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
    void UpdateAllViews(View* sender, intptr_t hint = 0);

    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::string& path);
    // Default: clears the modified flag and succeeds.
    virtual bool OnSaveDocument(const std::string& path);
    // Closes every frame of the document, then the document itself (it is
    // deleted by its template: do not touch it afterwards).
    virtual void OnCloseDocument();
    // Whether frame may close: other frames still show the document, or
    // the user agreed to the save question.
    virtual bool CanCloseFrame(ChildFrame* frame);
    // A modified document asks "Save changes to ...?" (Yes/No/Cancel): Yes
    // saves (false when that fails), No discards, Cancel refuses.
    virtual bool SaveModified();
    // Saves to its path, or asks for one first (save dialog of its template).
    virtual bool DoFileSave();
    // The program ends without anyone to ask (a stop signal): what the user
    // has not saved is kept where the next start finds it, without a
    // question or a message. True when nothing is left unsaved. Default:
    // nothing can be kept without asking.
    virtual bool SaveForNextStart() { return !m_modified; }

    // For views and templates.
    void AddView(View* view);
    void RemoveView(View* view);

private:
    friend class DocTemplate;
    DocTemplate* m_template = nullptr;
    std::string m_title;
    std::string m_path;
    bool m_modified = false;
    bool m_closing = false;
    std::vector<View*> m_views;
};

} // namespace platform
