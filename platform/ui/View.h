#pragma once
// A view: the window that shows a document inside a child frame. Commands
// reach the view first, then its document, frame and application.

#include "platform/ui/Window.h"

#include <cstdint>

namespace platform {

class ChildFrame;
class Document;
struct PrintInfo;

class View : public Window {
public:
    View();
    ~View() override;

    Document* GetDocument() const { return m_document; }
    ChildFrame* GetParentFrame() const { return m_frame; }

    // Draws the document; on screen from OnPaint, on paper from OnPrint.
    virtual void OnDraw(DrawContext& dc) {}
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0); }
    virtual void OnUpdate(View* sender, intptr_t hint) { Invalidate(); }
    virtual void OnActivateView(bool activate) {}
    // Printing: how many pages and the page set-up; then each page.
    virtual bool OnPreparePrinting(PrintInfo& info) { return true; }
    virtual void OnBeginPrinting(DrawContext& dc, PrintInfo& info) {}
    virtual void OnPrint(DrawContext& dc, PrintInfo& info) { OnDraw(dc); }
    virtual void OnEndPrinting(DrawContext& dc, PrintInfo& info) {}

    void OnPaint(DrawContext& dc) override { OnDraw(dc); }

    // For frames and templates.
    void Attach(Document* document, ChildFrame* frame);
    void DetachDocument() { m_document = nullptr; }

private:
    Document* m_document = nullptr;
    ChildFrame* m_frame = nullptr;
};

} // namespace platform
