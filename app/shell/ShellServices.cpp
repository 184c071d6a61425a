/*
 * Answers any template id with a plain document and view; these bodies sit here because unique_ptr
 * needs the complete types, which the header only forward-declares.
 */
#include "app/shell/ShellServices.h"

#include "platform/ui/ChildFrame.h"
#include "platform/ui/Document.h"
#include "platform/ui/View.h"

ShellServices::~ShellServices() = default;

bool ShellServices::SaveDeviceTempFiles(const std::string&, const std::vector<std::string>&, std::string& error)
{
    // Both inputs are ignored and no file is touched.
    error = "the measurement file writer is not available";
    return false;
}

std::unique_ptr<platform::Document> ShellServices::MakeDocument(uint32_t)
{
    return std::make_unique<platform::Document>();
}

std::unique_ptr<platform::ChildFrame> ShellServices::MakeFrame(uint32_t)
{
    return nullptr;
}

std::unique_ptr<platform::View> ShellServices::MakeView(uint32_t)
{
    return std::make_unique<platform::View>();
}
