#include <QApplication>
#include <QFile>
#include <QStyleFactory>

#include "appicon.h"
#include "datalocation.h"
#include "fonts.h"
#include "form2.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavolin"));
    // The windows rely on button and panel background colours, which Fusion draws from the
    // palette on every desktop; some platform styles ignore them.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(tavolin::ApplicationIcon());
    tavolin::InstallFontSubstitutions();
    tavolin::UseJapaneseApplicationFont();

    tavolin::Form2 form;
    const std::filesystem::path executableDir(
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    if (!form.Load(tavolin::DataSearchPath(executableDir)))
        return 1;
    form.show();
    return app.exec();
}
