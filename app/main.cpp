#include <filesystem>

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>

#include "appearance.h"
#include "datalocation.h"
#include "firstpaintprobe.h"
#include "form2.h"

// The whole start-up, on the one thread the program has: everything from the application
// object to the first paint happens here, in this order, before the event loop runs.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavolin"));

    // Qt's file dialog keeps its history in a settings file; the program keeps no state
    // between runs, so those settings live in a directory that goes with the process.
    const QTemporaryDir settingsDir;
    if (settingsDir.isValid()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }

    // The interface is Japanese whatever the desktop's language, and so are Qt's own dialogs.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    // Style, fonts and icon, before the first window: on a failed start that is Load's
    // message box.
    tavolin::SetUpAppearance();

    tavolin::Form2 form;
    const std::filesystem::path executableDir(
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    // A failed start has shown its message; the window never shows.
    if (!form.Load(tavolin::DataSearchPath(executableDir)))
        return 1;

    // The start-up benchmark's hook: print the time of the first paint and end there.
    if (qEnvironmentVariableIsSet("TAVOLIN_BENCH_FIRST_PAINT"))
        new tavolin::FirstPaintProbe(&form);
    form.show();
    return app.exec();
}
