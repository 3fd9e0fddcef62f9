#include <QApplication>
#include <QFile>

#include "appearance.h"
#include "datalocation.h"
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
    form.show();
    return app.exec();
}
