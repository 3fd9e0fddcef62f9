#include <QApplication>
#include <QFile>

#include "appearance.h"
#include "datalocation.h"
#include "firstpaintprobe.h"
#include "form2.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavolin"));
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
