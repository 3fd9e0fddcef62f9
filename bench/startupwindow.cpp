#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QWidget>

namespace {

// The yardstick of the start-up benchmark (bench/startup): a bare Qt window of the size given
// on the command line (the main window's, in pixels) with one label. With
// TAVOLIN_BENCH_FIRST_PAINT set it reports its first paint the way the main window does: once
// the first repaint has been drawn and flushed, it prints "first-paint <ns>" (CLOCK_MONOTONIC,
// which steady_clock is on Linux) and leaves the event loop.
class BareWindow : public QWidget {
public:
    BareWindow(int width, int height, bool reportFirstPaint) : reportFirstPaint_(reportFirstPaint)
    {
        setWindowTitle(QStringLiteral("bare window"));
        setFixedSize(width, height);
        auto* label = new QLabel(QStringLiteral("照射条件"), this);
        label->move(56, 56);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        if (!reportFirstPaint_)
            return;
        reportFirstPaint_ = false;
        // The backing store is flushed once the whole repaint has returned to the event loop.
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

private:
    bool reportFirstPaint_;
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: startup_window WIDTH HEIGHT\n");
        return 2;
    }
    BareWindow window(args[1].toInt(), args[2].toInt(),
                      qEnvironmentVariableIsSet("TAVOLIN_BENCH_FIRST_PAINT"));
    window.show();
    return app.exec();
}
