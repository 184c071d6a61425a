// main() of the test executables that need a QApplication: headless, with the
// DejaVu fonts, so that text extents are the same on every machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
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
