#pragma once

#include <QObject>

class QWidget;

namespace tavolin {

// Hook for the start-up benchmark (bench/startup), which measures the time from process
// start to the main window's first paint. Once `window` has received its first paint event
// and that paint has been drawn and flushed to the screen, it prints one line
//   first-paint <ns>
// to standard output, where <ns> is CLOCK_MONOTONIC in nanoseconds (steady_clock on
// Linux), flushes it and leaves the event loop with status 0. Installed by main only when
// the environment variable TAVOLIN_BENCH_FIRST_PAINT is set.
class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    bool seen_ = false;
};

}  // namespace tavolin
