// The app tests run headless with a QApplication (the main frame tests need
// one) and the DejaVu fonts, so that text extents are the same everywhere.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir fonts("/usr/share/fonts/truetype/dejavu");
    for (const QString& name : fonts.entryList({"DejaVuSans*.ttf"}))
        QFontDatabase::addApplicationFont(fonts.filePath(name));
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    QApplication::setFont(font);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
