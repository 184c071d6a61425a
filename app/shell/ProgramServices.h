#pragma once
// ProgramServices: the services of the program a user starts. Each window
// family registers the document and view of its templates here; what no
// family has claimed keeps the shell's plain document and view.

#include "app/shell/ShellServices.h"

#include <functional>
#include <map>

class ProgramServices : public ShellServices {
public:
    using DocumentMaker = std::function<std::unique_ptr<platform::Document>()>;
    using ViewMaker = std::function<std::unique_ptr<platform::View>()>;

    ProgramServices();
    ~ProgramServices() override;

    // The document and view that windows of templateId get.
    void SetWindowKind(uint32_t templateId, DocumentMaker makeDocument, ViewMaker makeView);

    std::unique_ptr<platform::Document> MakeDocument(uint32_t templateId) override;
    std::unique_ptr<platform::View> MakeView(uint32_t templateId) override;

private:
    struct WindowKind {
        DocumentMaker makeDocument;
        ViewMaker makeView;
    };
    std::map<uint32_t, WindowKind> m_kinds;
};
