// The main window under stress: OK pressed many times in a row, with the measured-exposure
// dialog opened, confirmed, cancelled or left open, the exposure source switched back and
// forth and resets in between. Every press must show what a fresh Module1 computes from the
// same inputs, and the heap must not grow with the number of presses.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#if defined(__SANITIZE_ADDRESS__)
#define TAVOLIN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVOLIN_ASAN 1
#endif
#endif
#if defined(TAVOLIN_ASAN)
// From the sanitizer run-time; GCC does not install its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "appearance.h"
#include "form2.h"
#include "form9.h"
#include "module1.h"
#include "module1files.h"
#include "pushbutton.h"
#include "textwindow.h"

using namespace tavolin;

namespace {

// The offscreen platform cannot raise a window, and says so each time the dialog opens.
QtMessageHandler defaultHandler = nullptr;

void DropRaiseNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support raise()"))
        return;
    defaultHandler(type, context, message);
}

// Bytes in use on the heap.
std::size_t HeapInUse()
{
#if defined(TAVOLIN_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

constexpr std::array kBoxes{TextBox::Text1, TextBox::Text2, TextBox::Text3,
                            TextBox::Text4, TextBox::Text5, TextBox::Text6};
constexpr std::array kLabels{ResultLabel::Label17, ResultLabel::Label18, ResultLabel::Label19,
                             ResultLabel::Label20, ResultLabel::Label21};

// Box texts Text1..Text6: ordinary settings, clamped ones, refused ones (angle 0, a filter
// nothing passes, an mAs that overflows), full-width digits, negative mAs, empty boxes.
const std::vector<std::array<const char*, 6>> kSettings{
    {"100", "2.5", "0", "0", "12", "1"},
    {"80", "2.5", "1", "0.2", "12", "10"},
    {"200", "0.5", "0", "0", "12", "1"},
    {"20", "1", "0", "0", "16", "5"},
    {"100", "2.5", "0", "0", "0", "1"},
    {"100", "2.5", "1e5", "0", "12", "1"},
    {"100", "2.5", "0", "0", "12", "1e308"},
    {"１２０", "２．５", "０", "０．１", "１２", "２"},
    {"150", "3", "-1", "0", "179.9", "1"},
    {"60", "2.5", "0", "0", "12", "-5"},
    {"", "", "", "", "", ""},
};

struct Measured {
    const char* text;
    int unit; // 0 C/kg, 1 R, 2 Gy
};
const std::vector<Measured> kMeasured{{"0.000258", 0}, {"2.5", 1}, {"1.5e-3", 2}, {"-1", 0},
                                      {"", 1},         {"abc", 2}, {"1e308", 2}};

// A click, then the events it posted, as the program's event loop runs them before the
// next action of the user.
void Click(QAbstractButton* button)
{
    button->click();
    QApplication::processEvents();
}

// One main window loaded with the shipped data, driven through its own controls.
class Stress {
public:
    Stress()
    {
        form.SetWarningFunction([this](const QString& text) { warnings.push_back(text.toStdString()); });
        form.SetStartupErrorFunction([this](const QString& text) { warnings.push_back(text.toStdString()); });
        form.SetEndFunction([] {});
        loaded = form.Load({TAVOLIN_DATA_DIR});
        form.show();
    }

    ~Stress()
    {
        if (Form9* d = form.MeasuredExposureDialog())
            d->hide();
    }

    // A random change of the inputs, the dialog or the source, then OK pressed one to three
    // times; each press checked against a fresh computation.
    void Step()
    {
        const auto pick = [this](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
        const auto& s = kSettings[pick(kSettings.size())];
        QLineEdit* boxes[] = {form.Text1, form.Text2, form.Text3, form.Text4, form.Text5, form.Text6};
        for (std::size_t b = 0; b < 6; ++b)
            boxes[b]->setText(QString::fromUtf8(s[b]));
        QRadioButton* rectifiers[] = {form.Option7, form.Option8, form.Option9};
        Click(rectifiers[pick(3)]);

        switch (pick(6)) {
        case 0:
            break;
        case 1: // opened and left open: OK then uses the last ExposureAt1m
            Click(form.Option4);
            break;
        case 2: {
            Click(form.Option4);
            Form9* d = form.MeasuredExposureDialog();
            const Measured& m = kMeasured[pick(kMeasured.size())];
            QRadioButton* units[] = {d->Option1, d->Option2, d->Option3};
            Click(units[m.unit]);
            d->Text1->setText(QString::fromUtf8(m.text));
            Click(d->Command1);
            break;
        }
        case 3:
            Click(form.Option4);
            Click(form.MeasuredExposureDialog()->Command2);
            break;
        case 4: // back to the output table, with the dialog possibly still open
            Click(form.Option5);
            break;
        case 5:
            Click(form.Command3);
            break;
        }
        const std::size_t presses = 1 + pick(3);
        for (std::size_t p = 0; p < presses && !QTest::currentTestFailed(); ++p)
            PressOkAndCompare();
    }

    // The same state whatever came before: the dialog cancelled, the window reset, one OK
    // with the defaults, and the events that the presses left in the queue processed.
    void Settle()
    {
        if (Form9* d = form.MeasuredExposureDialog(); d && d->isVisible())
            Click(d->Command2);
        Click(form.Command3);
        PressOkAndCompare();
        QApplication::processEvents();
    }

    void PressOkAndCompare()
    {
        Module1& model = form.Model();
        TextWindow freshWindow;
        Module1 fresh(freshWindow);
        const auto error = LoadDataFiles(fresh, TAVOLIN_DATA_DIR);
        QVERIFY(!error);
        for (TextBox b : kBoxes)
            freshWindow.SetText(b, form.Text(b));
        fresh.RectifierType = model.RectifierType;
        fresh.ExposureSource = model.ExposureSource;
        fresh.ExposureAt1m = model.ExposureAt1m;

        warnings.clear();
        Click(form.Command5);
        const bool freshOk = fresh.ComputeQuantities();
        ++pressed;

        QCOMPARE(warnings, freshWindow.warnings);
        for (std::size_t k = 0; k < kLabels.size(); ++k) {
            const std::string label = ResultWidget(k)->text().toStdString();
            QVERIFY2(label == freshWindow.Result(kLabels[k]),
                     qPrintable(QStringLiteral("press %1, label %2: window \"%3\", fresh \"%4\"")
                                    .arg(pressed)
                                    .arg(17 + k)
                                    .arg(QString::fromStdString(label),
                                         QString::fromStdString(freshWindow.Result(kLabels[k])))));
        }
        for (TextBox b : kBoxes)
            QCOMPARE(form.Text(b), freshWindow.Text(b));
        QCOMPARE(model.ExposureSource, fresh.ExposureSource);
        QVERIFY2(std::memcmp(&model.ExposureAt1m, &fresh.ExposureAt1m, sizeof(double)) == 0,
                 qPrintable(QStringLiteral("ExposureAt1m: window %1, fresh %2")
                                .arg(model.ExposureAt1m, 0, 'g', 17)
                                .arg(fresh.ExposureAt1m, 0, 'g', 17)));
        if (freshOk) {
            for (auto [w, f] : {std::pair{model.Fluence, fresh.Fluence},
                                {model.EnergyFluence, fresh.EnergyFluence},
                                {model.AirKerma, fresh.AirKerma},
                                {model.Exposure, fresh.Exposure},
                                {model.WaterDose, fresh.WaterDose}})
                QVERIFY2(
                    std::memcmp(&w, &f, sizeof(double)) == 0,
                    qPrintable(QStringLiteral("window %1, fresh %2").arg(w, 0, 'g', 17).arg(f, 0, 'g', 17)));
        }
    }

    QLabel* ResultWidget(std::size_t k) const
    {
        QLabel* labels[] = {form.Label17, form.Label18, form.Label19, form.Label20, form.Label21};
        return labels[k];
    }

    Form2 form;
    bool loaded = false;
    std::vector<std::string> warnings; // of the last press only
    std::mt19937 rng{20261222};
    int pressed = 0;
};

} // namespace

class WindowStressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        defaultHandler = qInstallMessageHandler(DropRaiseNotices);
        SetUpAppearance();
    }

    void everyPressShowsAFreshComputation()
    {
        Stress s;
        QVERIFY(s.loaded);
        for (int step = 0; step < 300; ++step) {
            s.Step();
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("at step %1").arg(step)));
        }
        QVERIFY(s.pressed >= 300);
    }

    void heapDoesNotGrowWithThePresses()
    {
        // Qt fills caches (glyphs, font fallbacks for the full-width texts, styled pixmaps)
        // now and then as new states come up, each once; a leak grows the heap with every
        // press. So the heap, measured each time in the same settled state, may grow in one
        // of two successive runs of presses but not in both: 1600 presses keeping as little
        // as 24 bytes each would exceed the allowance in each run.
        Stress s;
        QVERIFY(s.loaded);
        std::array<std::size_t, 3> heap{};
        std::array<int, 3> presses{};
        for (int step = 0; step < 200; ++step)
            s.Step();
        for (std::size_t run = 0; run < 3; ++run) {
            if (run > 0) {
                for (int step = 0; step < 900; ++step)
                    s.Step();
            }
            s.Settle();
            heap[run] = HeapInUse();
            presses[run] = s.pressed;
        }
        QVERIFY(presses[1] - presses[0] >= 1600 && presses[2] - presses[1] >= 1600);
        const long long first = static_cast<long long>(heap[1]) - static_cast<long long>(heap[0]);
        const long long second = static_cast<long long>(heap[2]) - static_cast<long long>(heap[1]);
        qInfo("heap in use: %zu, %zu, %zu bytes after %d, %d, %d presses", heap[0], heap[1], heap[2],
              presses[0], presses[1], presses[2]);
        QVERIFY2(
            std::min(first, second) < 32 * 1024,
            qPrintable(QStringLiteral("the heap grew by %1 and then by %2 bytes").arg(first).arg(second)));
    }
};

QTEST_MAIN(WindowStressTest)
#include "windowstress_test.moc"
