/*
 * Supplies the interface layer's English and Japanese texts and sets the session language.
 * ChooseLanguage tests the language library, then passes the result to the string tables and to
 * Qt's own translator. Message texts go through FormatString, which makes sure this layer's table
 * is registered, loads the text and lets ReplaceArgs fill it in. The QCoreApplication must exist
 * before ChooseLanguage runs, or Qt's own texts are left as they are.
 */
#include "platform/ui/UiStrings.h"

#include "platform/core/File.h"
#include "platform/core/Library.h"
#include "platform/core/Paths.h"
#include "platform/core/Strings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <mutex>

namespace platform {

namespace {
// A null Japanese text leaves that id with its English one. Keep the same %1 and %2 in both
// languages: they are filled by number, so their order may differ.
const StringEntry kUiStrings[] = {
    {IDS_UI_PARSE_INT, "Please enter an integer.", "整数を入力してください。"},
    {IDS_UI_PARSE_REAL, "Please enter a number.", "数値を入力してください。"},
    {IDS_UI_PARSE_INT_RANGE, "Please enter an integer between %1 and %2.",
     "%1 から %2 までの整数を入力してください。"},
    {IDS_UI_PARSE_REAL_RANGE, "Please enter a number between %1 and %2.",
     "%1 から %2 までの数値を入力してください。"},
    {IDS_UI_PARSE_STRING_SIZE, "Please enter no more than %1 characters.",
     "%1 文字以内で入力してください。"},
    {IDS_UI_SAVE_CHANGES, "Save changes to %1?", "%1 への変更を保存しますか?"},
    {IDS_UI_UNTITLED, "Untitled", "無題"},
    {IDS_UI_OPEN_FAILED, "The file %1 could not be opened.", "ファイル %1 を開けませんでした。"},
    {IDS_UI_SAVE_FAILED, "The file %1 could not be saved.", "ファイル %1 を保存できませんでした。"},
    {IDS_UI_READY, "Ready", "レディ"},
    {IDS_UI_INDICATOR_KANA, "KANA", nullptr},
    {IDS_UI_INDICATOR_CAPS, "CAP", nullptr},
    {IDS_UI_INDICATOR_NUM, "NUM", nullptr},
    {IDS_UI_INDICATOR_SCRL, "SCRL", nullptr},
    {IDS_UI_PRINT_SETUP, "Print Setup", nullptr},
    {IDS_UI_WRITE_PROTECTED, "The file %1 is write-protected and was not replaced.",
     "ファイル %1 は書き込み禁止のため、置き換えませんでした。"},
};
} // namespace

void RegisterUiStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterStrings(kUiModule, kUiStrings, sizeof(kUiStrings) / sizeof(kUiStrings[0]));
    });
}

// Makes one pass over text, so inserted arguments are not searched again: "Save changes to %1?"
// with "a%2.txt" gives "Save changes to a%2.txt?". A % not followed by 1 or 2 is kept, and a
// marker whose argument is empty vanishes.
std::string ReplaceArgs(std::string text, std::string_view a1, std::string_view a2)
{
    std::string out;
    out.reserve(text.size() + a1.size() + a2.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? a1 : a2;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FormatString(std::string_view module, uint32_t id, std::string_view a1, std::string_view a2)
{
    if (module == kUiModule)
        RegisterUiStrings();
    return ReplaceArgs(LoadString(module, id), a1, a2);
}

std::string SaveFailedText(std::string_view path)
{
    return FormatString(kUiModule, IsWriteProtected(path) ? IDS_UI_WRITE_PROTECTED : IDS_UI_SAVE_FAILED, path);
}

namespace {
// The toolkit's own texts (standard buttons of message boxes, file dialogs)
// follow the language too when its translation is installed.
void ApplyToolkitLanguage(bool japanese)
{
    static QTranslator* translator = nullptr;
    if (!QCoreApplication::instance())
        return;
    // The previous translator is removed before a new choice, so repeated calls leave at most one
    // installed.
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    if (!japanese)
        return;
    auto* t = new QTranslator;
    if (t->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(t);
        translator = t;
    } else {
        // Without Qt's translation file only the toolkit's texts stay untranslated; the program's
        // own are not affected.
        delete t;
    }
}
} // namespace

bool ChooseLanguage(std::string_view exeDir)
{
    // The library only carries resources; that it exists and loads is the
    // user's choice of Japanese.
    const std::string path = JoinPath(exeDir, "LangDLL.so");
    bool japanese = false;
    if (FileExists(path)) {
        Library lib;
        japanese = lib.Load(path);
    }
    SetLanguage(japanese ? Language::Japanese : Language::English);
    ApplyToolkitLanguage(japanese);
    return japanese;
}

} // namespace platform
