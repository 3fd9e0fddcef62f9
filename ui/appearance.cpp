#include "appearance.h"

#include <condition_variable>
#include <mutex>

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>
#include <QStyleFactory>

#include "appicon.h"
#include "fonts.h"

namespace tavolin {

namespace {

// Whether an application object has connected to the display. Qt runs its start-up
// functions in the application object's constructor as soon as the platform (the display
// connection) is set up, a millisecond or so before the constructor returns. The mutex also
// guards each Appearance's `ended_`.
std::mutex applicationMutex;
std::condition_variable applicationChanged;
bool applicationConnected = false;

void ApplicationConnected()
{
    {
        const std::lock_guard lock(applicationMutex);
        applicationConnected = true;
    }
    applicationChanged.notify_all();
}

Q_COREAPP_STARTUP_FUNCTION(ApplicationConnected)

// False when the Appearance ended (`ended`) before any application object came.
bool WaitForApplication(const bool* ended)
{
    std::unique_lock lock(applicationMutex);
    applicationChanged.wait(lock, [ended] { return applicationConnected || *ended; });
    return applicationConnected;
}

// The work of the font helper, once the substitutions it looks up are in place.
auto FontSetUp(const bool* ended)
{
    InstallFontSubstitutions();
    return [ended] {
        FcInit();
        // Only an application with a display has a font database; without one, the look-ups
        // find the design families later, on the thread that asks.
        if (!WaitForApplication(ended) || QGuiApplication::platformName().isEmpty())
            return;
        for (const QString& family :
             {MeiryoFamily(), MaruGothicFamily(), MsGothicFamily(), TimesFamily()})
            InstalledFamilies(family);
    };
}

}  // namespace

Appearance::Appearance() : fonts_(FontSetUp(&ended_)) {}

Appearance::~Appearance()
{
    {
        const std::lock_guard lock(applicationMutex);
        ended_ = true;
    }
    applicationChanged.notify_all();
}

void Appearance::SetUp(const std::function<void()>& meanwhile)
{
    images_ = std::make_unique<HelperThread>([this] { iconImages_ = ApplicationIconImages(); });
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        QApplication::setStyle(classic);
        QApplication::setPalette(classic->standardPalette());
    }
    if (meanwhile)
        meanwhile();
    fonts_.Join();
    UseJapaneseApplicationFont();
}

void Appearance::SetIcon()
{
    if (images_) {
        images_->Join();
        images_.reset();
    }
    QApplication::setWindowIcon(ApplicationIcon(iconImages_));
}

void SetUpAppearance()
{
    Appearance appearance;
    appearance.SetUp();
    appearance.SetIcon();
}

}  // namespace tavolin
