#include "firstpaintprobe.h"

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace tavolin {

FirstPaintProbe::FirstPaintProbe(QWidget* window) : QObject(window), window_(window)
{
    window->installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (!seen_ && watched == window_ && event->type() == QEvent::Paint) {
        seen_ = true;
        // The filter runs before the window paints, and the backing store is flushed to the
        // screen only after the window and all its children have painted; a queued call
        // runs once that whole repaint has returned to the event loop.
        QMetaObject::invokeMethod(
            this,
            [] {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
                std::printf("first-paint %lld\n", static_cast<long long>(ns));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }
    return false;
}

}  // namespace tavolin
