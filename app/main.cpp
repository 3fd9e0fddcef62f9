#include <optional>

#include <QApplication>
#include <QDBusConnection>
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
#include "helperthread.h"

int main(int argc, char* argv[])
{
    // The fonts are set up on a helper thread while the application object connects to the
    // display.
    tavolin::Appearance appearance;
    QApplication app(argc, argv);
    // The first control built asks whether the desktop's accessibility bus is on the session
    // bus, and waits for the connection to it (where there is no session bus, for D-Bus's
    // attempt to start one: some milliseconds). Opened on a second thread now, while the
    // appearance is set up, the connection is there when the control asks; Qt keeps it for
    // the process.
    tavolin::HelperThread sessionBus([] { QDBusConnection::sessionBus(); });
    // The data files are read on another thread while the window is built.
    const std::filesystem::path executableDir(
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    std::optional<tavolin::FoundDataFiles> dataFiles;
    tavolin::HelperThread dataFileReader(
        [&dataFiles, places = tavolin::DataSearchPath(executableDir)] {
            dataFiles = tavolin::FindDataFiles(places);
        });
    QApplication::setApplicationName(QStringLiteral("tavolin"));

    std::optional<QTemporaryDir> settingsDir;
    QTranslator qtTranslator;
    appearance.SetUp([&] {
        // Qt's file dialog keeps its history in a settings file; the program keeps no state
        // between runs, so those settings live in a directory that goes with the process.
        settingsDir.emplace();
        if (settingsDir->isValid()) {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir->path());
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir->path());
        }

        // The interface is Japanese whatever the desktop's language, and so are Qt's own
        // dialogs.
        if (qtTranslator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                              QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qtTranslator);
    });

    tavolin::Form2 form;
    sessionBus.Join();
    dataFileReader.Join();
    // Before Load, whose message box on a failed start is the first window shown.
    appearance.SetIcon();
    // A failed start has shown its message; the window never shows.
    if (!form.Load(*dataFiles))
        return 1;
    // The start-up benchmark's hook: print the time of the first paint and end there.
    if (qEnvironmentVariableIsSet("TAVOLIN_BENCH_FIRST_PAINT"))
        new tavolin::FirstPaintProbe(&form);
    form.show();
    return app.exec();
}
