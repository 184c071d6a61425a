/*
 * Moves pictures and UTF-8 text between the program and Qt's clipboard; without a GUI application
 * the calls do nothing and return false or an empty value.
 */
#include "platform/ui/Clipboard.h"

#include "platform/ui/QtConvert.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace platform {

namespace {
// Null without an application object or with a console-only one, where QGuiApplication::clipboard
// must not be called; callers test for it.
QClipboard* Board() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }
} // namespace

bool SetClipboardImage(const Bitmap& bitmap)
{
    QClipboard* board = Board();
    if (!board || !bitmap.Image())
        return false;
    // A deep copy, so later drawing into the bitmap leaves the clipboard's picture alone.
    board->setImage(bitmap.Image()->copy());
    return true;
}

Bitmap GetClipboardImage()
{
    QClipboard* board = Board();
    if (!board)
        return Bitmap();
    const QImage img = board->image();
    return img.isNull() ? Bitmap() : Bitmap::FromImage(img);
}

bool SetClipboardText(std::string_view utf8)
{
    QClipboard* board = Board();
    if (!board)
        return false;
    board->setText(ToQString(utf8));
    return true;
}

std::string GetClipboardText()
{
    QClipboard* board = Board();
    return board ? board->text().toStdString() : std::string();
}

bool ClipboardHasText()
{
    QClipboard* board = Board();
    return board && board->mimeData() && board->mimeData()->hasText();
}

void EmptyClipboard()
{
    if (QClipboard* board = Board())
        board->clear();
}

void Beep(uint32_t, uint32_t)
{
    // The bell belongs to QApplication, so a plain QGuiApplication stays silent.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

} // namespace platform
