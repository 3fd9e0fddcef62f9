// The chart's context menu: its entries and when they are enabled, the CSV and PNG it
// saves, save failures, and the beam quality dialog.

#include <sys/resource.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "beamquality.h"
#include "beamqualitydialog.h"
#include "form2.h"
#include "roomdialogs.h"
#include "textwindow.h"
#include "module1.h"
#include "module1files.h"
#include "pushbutton.h"
#include "spectrumchart.h"
#include "spectrumexport.h"
#include "uitestsupport.h"

using namespace tavolin;
using namespace tavolin::test;

namespace {

// The order matters: the tests compare this list position by position with the chart's actions and
// with the opened menu. The first five texts belong to MenuActions, the last three to
// AlwaysEnabledActions.
const QStringList kEntries{QStringLiteral("スペクトルをCSVで保存…"), QStringLiteral("スペクトルを書き出す…"),
                           QStringLiteral("グラフを画像で保存…"), QStringLiteral("線質情報…"),
                           QStringLiteral("入射表面線量…"), QStringLiteral("スペクトルを読み込んで重ねる…"),
                           QStringLiteral("検査一覧…"), QStringLiteral("品質管理の測定と比較…")};

// The entries that work on the spectrum of the OK in force, in the menu's order.
QList<QAction*> MenuActions(const Form2& f)
{
    return {f.SaveCsvAction, f.ExportSpectrumAction, f.SaveImageAction, f.BeamQualityAction, f.EntranceDoseAction};
}

// Then those that work on no spectrum: always enabled.
QList<QAction*> AlwaysEnabledActions(const Form2& f)
{
    return {f.ImportSpectrumAction, f.Room().ExamTableAction, f.Room().QaAction};
}

// The concatenation has to give the order of kEntries, so a new entry needs its text and its
// action at the same position.
QList<QAction*> AllMenuActions(const Form2& f) { return MenuActions(f) << AlwaysEnabledActions(f); }

// What the name prompt was asked, and the path it answers with.
struct Prompt {
    // An empty path plays a cancelled prompt.
    QString path;
    // Grows by one per prompt, so its size also tells how often a name was asked for.
    QStringList suggested;
};

// The lambda holds prompt by reference, so the Prompt must live as long as saves are triggered on
// the form.
void AnswerPrompt(Form2& f, Prompt& prompt)
{
    f.SetFileNameFunction([&prompt](const QString&, const QString& suggested, const QString&) {
        prompt.suggested << suggested;
        return prompt.path;
    });
}

// Inputs in the order Text1 kV, Text2 inherent mm Al, Text3 added Al mm, Text4 added Cu mm,
// Text5 target angle, Text6 mAs, and the rectifier option 1..3.
struct Inputs {
    QStringList texts;
    // Counts from 1: 1 clicks Option7, 2 Option8 and 3 Option9, and HeadlessSpectrum hands the
    // same number to RectifierType.
    int rectifier;
};

// Only fills in the boxes and picks the rectifier. The caller still has to click Command5 to have
// the inputs computed.
void Enter(Form2& f, const Inputs& in)
{
    QLineEdit* boxes[] = {f.Text1, f.Text2, f.Text3, f.Text4, f.Text5, f.Text6};
    for (int i = 0; i < 6; ++i)
        boxes[i]->setText(in.texts.at(i));
    QRadioButton* options[] = {f.Option7, f.Option8, f.Option9};
    Click(options[in.rectifier - 1]);
}

// The spectrum a window-less Module1 computes for the same inputs.
Grid HeadlessSpectrum(const Inputs& in)
{
    TextWindow window;
    Module1 model(window);
    if (LoadDataFiles(model, ShippedDataDir().toStdString()))
        qFatal("the shipped data files do not load");
    // The TextBox values 0 to 5 are taken as Text1 to Text6, the same order in which Enter fills
    // the boxes.
    for (int i = 0; i < 6; ++i)
        window.SetText(static_cast<TextBox>(i), in.texts.at(i).toStdString());
    // There are no option buttons here to set these, so the model gets them directly.
    model.RectifierType = in.rectifier;
    model.ExposureSource = 2;
    // Without a reference spectrum there is nothing to compare with, so the whole test program
    // stops.
    if (!model.ComputeQuantities())
        qFatal("the headless computation was refused");
    return model.Spectrum;
}

// Steps on a loaded window: "ok", "reset", "refuse" (target angle 0, refused before
// anything is plotted) and "refuse-late" (a measured exposure so large that the air kerma
// overflows: refused after the spectrum was computed and plotted).
int Run(Form2& f, const QStringList& steps)
{
    int refusals = 0;
    for (const QString& step : steps) {
        if (step == u"ok") {
            Click(f.Command5);
        } else if (step == u"reset") {
            Click(f.Command3);
        } else if (step == u"refuse") {
            const QString angle = f.Text5->text();
            f.Text5->setText(QStringLiteral("0"));
            Click(f.Command5);
            // The old angle goes back after the click, so a later OK works with the inputs from
            // before the refusal.
            f.Text5->setText(angle);
            ++refusals;
        } else if (step == u"refuse-late") {
            const int source = f.Model().ExposureSource;
            f.Model().ExposureSource = 1;
            // The product would be about 3.4e310, beyond the largest double of about 1.8e308, so
            // it becomes infinite.
            f.Model().ExposureAt1m = 1e308;  // C/kg; times 33.97 J/C is no finite air kerma
            Click(f.Command5);
            // Put back so that later steps compute from the source chosen before.
            f.Model().ExposureSource = source;
            ++refusals;
        } else {
            // A misspelled step that was merely skipped could let a row pass without testing what
            // it names.
            qFatal("unknown step %s", qPrintable(step));
        }
    }
    return refusals;
}

// Seventeen significant digits tell two different doubles apart, so a failed exact comparison does
// not print two equal-looking numbers. The longest such text has 24 characters, which fits the
// buffer.
QString Bits(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return QString::fromLatin1(text);
}

// Reads the CSV back: every row must be two numbers that parse completely.
// Reads the table as a reader that skips "#" lines does; the comment lines come first.
bool ParseCsv(const QByteArray& csv, QList<double>& energies, QList<double>& values, QString& why)
{
    // Text that ends in a newline splits into one more, empty item at the end. The check for a
    // missing line end relies on that item.
    QList<QByteArray> lines = csv.split('\n');
    // Only the leading comment lines are dropped; one further down is read as a row and refused.
    while (!lines.isEmpty() && lines.first().startsWith("# "))
        lines.removeFirst();
    if (lines.isEmpty() || lines.first() != "energy_keV,relative_fluence") {
        // value(0) gives an empty array when no line is left, where first() would have nothing to
        // refer to.
        why = QStringLiteral("header %1").arg(QString::fromUtf8(lines.value(0)));
        return false;
    }
    if (!lines.last().isEmpty()) {
        why = QStringLiteral("the last line has no line end");
        return false;
    }
    // Item 0 is the header and the last item is the empty one after the final newline. A table of
    // 300 rows therefore gives 302 items, and n runs from 1 to 300.
    for (qsizetype n = 1; n + 1 < lines.size(); ++n) {
        const QByteArray& line = lines[n];
        const qsizetype comma = line.indexOf(',');
        double e = 0, v = 0;
        const char* begin = line.constData();
        const char* end = begin + line.size();
        const auto re = std::from_chars(begin, begin + comma, e);
        // from_chars stops at the first character it cannot use. For a value such as 1.5x, rv.ptr
        // stays at the x instead of reaching end, and the row is refused.
        const auto rv = std::from_chars(begin + comma + 1, end, v);
        if (comma < 0 || re.ptr != begin + comma || rv.ptr != end || re.ec != std::errc() ||
            rv.ec != std::errc()) {
            why = QStringLiteral("line %1: %2").arg(n + 1).arg(QString::fromUtf8(line));
            return false;
        }
        // Rows are appended, so the caller passes empty lists. After a bad row they still hold the
        // rows read before it.
        energies << e;
        values << v;
    }
    return true;
}

QString Fixed(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return QString::fromLatin1(text);
}

// The order is the one in which the tests list their expected strings, so both must change
// together.
QStringList DialogTexts(const BeamQualityDialog& d)
{
    return {d.Hvl1Value->text(), d.Hvl2Value->text(), d.HomogeneityValue->text(),
            d.MeanEnergyValue->text(), d.EffectiveEnergyValue->text()};
}

QStringList AllLabelTexts(const QWidget& w)
{
    QStringList texts;
    // findChildren searches the whole tree below w, so labels inside nested containers are found
    // too.
    for (const QLabel* label : w.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// Read by position: 100 kV, 2.5 mm Al inherent, no added filter, a 12 degree target, 1 mAs and the
// first rectifier option.
const Inputs kDefaults{{"100", "2.5", "0", "0", "12", "1"}, 1};

}  // namespace

// Qt Test runs the private slots in turn. A slot whose name ends in _data fills a table, and the
// slot without that ending runs once for each row. The tests that need a main window build their
// own LoadedForm, so curves, prompts and warnings do not carry over from one row to the next. File
// prompts are replaced by functions, and lf.warnings collects what the user would have been shown.
class ChartMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PrepareApplication(); }

    void entriesAndEnabledState_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("enabled");
        // The entries follow the last OK that was accepted and not reset since. A refusal changes
        // nothing: "ok, refuse" stays enabled, while "refuse" alone stays disabled.
        QTest::newRow("start-up") << QStringList{} << false;
        QTest::newRow("after OK") << QStringList{"ok"} << true;
        QTest::newRow("after reset") << QStringList{"ok", "reset"} << false;
        QTest::newRow("OK after reset") << QStringList{"ok", "reset", "ok"} << true;
        QTest::newRow("refused OK at start-up") << QStringList{"refuse"} << false;
        QTest::newRow("refused OK after OK") << QStringList{"ok", "refuse"} << true;
        QTest::newRow("refused OK after reset") << QStringList{"ok", "reset", "refuse"} << false;
        // In the late rows a new spectrum has already been computed and plotted when the refusal
        // comes, so enabling the entries at the plot would fail here.
        QTest::newRow("late refusal at start-up") << QStringList{"refuse-late"} << false;
        QTest::newRow("late refusal after OK") << QStringList{"ok", "refuse-late"} << true;
    }

    void entriesAndEnabledState()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, enabled);
        LoadedForm lf;
        Form2& f = *lf.form;
        const int refusals = Run(f, steps);
        // Each refusal really was one: it warned once.
        QCOMPARE(lf.warnings.size(), refusals);

        // With this policy Qt builds the menu from the widget's own actions, so their order on the
        // widget is the order in the menu.
        QCOMPARE(f.Picture3->contextMenuPolicy(), Qt::ActionsContextMenu);
        QStringList texts;
        for (const QAction* a : f.Picture3->actions())
            texts << a->text();
        QCOMPARE(texts, kEntries);
        // Equal texts would not prove that the form's members are the actions in the menu; this
        // compares the pointers.
        QCOMPARE(f.Picture3->actions(), AllMenuActions(f));
        for (const QAction* a : MenuActions(f))
            QVERIFY2(a->isEnabled() == enabled, qPrintable(a->text()));
        // A file's spectrum can be drawn over the chart at any time, and a room's exams and QA
        // measurements computed.
        for (const QAction* a : AlwaysEnabledActions(f))
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    }

    void rightClickOpensTheMenu()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // An accepted OK enables the first five entries, which the last comparison of this test
        // expects.
        Click(f.Command5);

        QStringList seen;
        QList<bool> enabled;
        bool opened = false;
        {
            // If the timer has not fired by the end of this block, guard is destroyed first and Qt
            // drops the call, so the lambda cannot touch locals that are gone.
            QObject guard;
            // The menu runs its own event loop inside sendEvent, so the look at it has to be
            // queued beforehand. Closing the menu at the end of the lambda is what lets sendEvent
            // return.
            QTimer::singleShot(0, &guard, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                // Without a popup, opened stays false and the check after the block fails.
                if (!menu)
                    return;
                opened = true;
                for (const QAction* a : menu->actions()) {
                    seen << a->text();
                    enabled << a->isEnabled();
                }
                menu->close();
            });
            const QPoint at = f.Picture3->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.Picture3->mapToGlobal(at));
            QApplication::sendEvent(f.Picture3, &event);
        }
        QVERIFY(opened);
        QCOMPARE(seen, kEntries);
        QCOMPARE(enabled, (QList<bool>{true, true, true, true, true, true, true, true}));
    }

    void csvHoldsTheSpectrum_data()
    {
        // The inputs in oks are entered and accepted one after the other. The steps in after
        // follow, and must leave the last of those spectra in force.
        QTest::addColumn<QList<Inputs>>("oks");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("defaults") << QList<Inputs>{kDefaults} << QStringList{};
        QTest::newRow("60 kV, 0.5 mm Cu, three-phase")
            << QList<Inputs>{{{"60", "2.5", "1", "0.5", "12", "1"}, 2}} << QStringList{};
        QTest::newRow("150 kV, 3 mm Al, single-phase")
            << QList<Inputs>{{{"150", "1.5", "3", "0", "16", "4"}, 3}} << QStringList{};
        QTest::newRow("the second of two OKs")
            << QList<Inputs>{kDefaults, {{"80", "2.5", "2", "0.1", "12", "1"}, 1}} << QStringList{};
        QTest::newRow("refused OK keeps the previous")
            << QList<Inputs>{kDefaults} << QStringList{"refuse"};
        QTest::newRow("late refusal keeps the previous")
            << QList<Inputs>{kDefaults} << QStringList{"refuse-late"};
    }

    void csvHoldsTheSpectrum()
    {
        QFETCH(QList<Inputs>, oks);
        QFETCH(QStringList, after);
        LoadedForm lf;
        Form2& f = *lf.form;
        for (const Inputs& in : oks) {
            Enter(f, in);
            Click(f.Command5);
        }
        Run(f, after);
        // One warning is expected for each entry of after, so the rows may list only refusing
        // steps there.
        QCOMPARE(lf.warnings.size(), after.size());

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Prompt prompt{dir.filePath(QStringLiteral("out.csv")), {}};
        AnswerPrompt(f, prompt);
        f.SaveCsvAction->trigger();
        // The whole list is compared, so a second prompt for the same save would fail as well.
        QCOMPARE(prompt.suggested, QStringList{QStringLiteral("spectrum.csv")});
        // The count has not moved since the steps ran, so the save itself gave no warning.
        QCOMPARE(lf.warnings.size(), after.size());

        QFile file(prompt.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<double> energies, values;
        QString why;
        QVERIFY2(ParseCsv(file.readAll(), energies, values, why), qPrintable(why));
        // Bins 1 to 300 of the grid give one row each; bin 0 is not written.
        QCOMPARE(values.size(), 300);

        // Shortest round-trip text reads back as the very same double: no tolerance.
        const Grid& core = f.Model().Spectrum;
        // Computed apart from the window, so a spectrum left behind by a refused step or an
        // earlier OK shows up as a difference.
        const Grid accepted = HeadlessSpectrum(oks.last());
        for (int i = 1; i <= 300; ++i) {
            // The lists count from 0 and the grid from 1, hence i - 1: row 1 is 0.5 keV and row
            // 300 is 150 keV. Multiples of 0.5 are exact in a double, so the energies can be
            // compared with == too.
            QVERIFY2(energies[i - 1] == 0.5 * i,
                     qPrintable(QStringLiteral("row %1: energy %2, expected %3")
                                    .arg(i).arg(Bits(energies[i - 1]), Bits(0.5 * i))));
            QVERIFY2(values[i - 1] == core[i],
                     qPrintable(QStringLiteral("bin %1: CSV %2, Module1 %3")
                                    .arg(i).arg(Bits(values[i - 1]), Bits(core[i]))));
            // And Module1's spectrum is the one of the last accepted inputs.
            QVERIFY2(core[i] == accepted[i],
                     qPrintable(QStringLiteral("bin %1: Module1 %2, inputs %3")
                                    .arg(i).arg(Bits(core[i]), Bits(accepted[i]))));
        }
    }

    void pngIsTheBackingImage()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        Click(f.Command5);
        // Changing the voltage without a reset keeps the first curve, so the saved image has to
        // hold more than the latest one.
        f.Text1->setText(QStringLiteral("60"));
        Click(f.Command5);  // two curves on the chart

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Prompt prompt{dir.filePath(QStringLiteral("chart.png")), {}};
        AnswerPrompt(f, prompt);
        f.SaveImageAction->trigger();
        QCOMPARE(prompt.suggested, QStringList{QStringLiteral("spectrum.png")});
        QVERIFY(lf.warnings.isEmpty());

        QFile file(prompt.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // QImage recognises a format by its content and would load other kinds too, so the PNG
        // signature is checked on the raw bytes first.
        QVERIFY(file.peek(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
        file.close();
        const QImage saved(prompt.path);
        const QImage& chart = f.Picture3->Image();
        // Device pixels: the area inside the border times the device pixel ratio.
        const QSizeF area = QSizeF(f.Picture3->size() - 2 * QSize(SpectrumChart::kBorder, SpectrumChart::kBorder)) *
                            f.Picture3->devicePixelRatioF();
        QCOMPARE(saved.size(), QSize(qRound(area.width()), qRound(area.height())));
        // Two blank images would compare equal as well; asking for red pixels rules that out.
        QVERIFY(CountRed(saved) > 0);
        // A PNG may load in another pixel format than the chart uses, so it is converted first and
        // the comparison then concerns the pixels alone.
        QCOMPARE(saved.convertToFormat(chart.format()), chart);
    }

    void saveFailures_data()
    {
        QTest::addColumn<int>("action");  // 0 CSV, 1 PNG
        QTest::addColumn<bool>("cancel");
        QTest::newRow("CSV into a missing directory") << 0 << false;
        QTest::newRow("PNG into a missing directory") << 1 << false;
        QTest::newRow("CSV cancelled") << 0 << true;
        QTest::newRow("PNG cancelled") << 1 << true;
    }

    void saveFailures()
    {
        QFETCH(int, action);
        QFETCH(bool, cancel);
        LoadedForm lf;
        Form2& f = *lf.form;
        Click(f.Command5);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The directory "missing" is never created, so the file cannot be opened for writing.
        const QString path = dir.filePath(QStringLiteral("missing/out.file"));
        Prompt prompt{cancel ? QString() : path, {}};
        AnswerPrompt(f, prompt);
        // The order matches the numbers in the action column.
        const QList<QAction*> saves{f.SaveCsvAction, f.SaveImageAction};
        saves[action]->trigger();
        // The prompt must have come up once even when it is cancelled; otherwise an action that
        // does nothing would pass the cancelled rows.
        QCOMPARE(prompt.suggested.size(), 1);
        if (cancel) {
            QVERIFY(lf.warnings.isEmpty());
        } else {
            QCOMPARE(lf.warnings.size(), 1);
            QVERIFY2(lf.warnings.first().contains(QDir::toNativeSeparators(path)),
                     qPrintable(lf.warnings.first()));
        }
        // Neither case may leave anything behind, which includes the missing directory itself.
        QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    // A save cut short (a full disk; here a file size limit) names the file and the reason, and
    // the file saved before stays as it was, with nothing left beside it.
    void aCutSaveLeavesTheOldFile_data()
    {
        QTest::addColumn<int>("action");  // 0 CSV, 1 PNG, 2 export
        QTest::newRow("CSV") << 0;
        QTest::newRow("PNG") << 1;
        QTest::newRow("export") << 2;
    }

    void aCutSaveLeavesTheOldFile()
    {
        QFETCH(int, action);
        LoadedForm lf;
        Form2& f = *lf.form;
        Click(f.Command5);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("saved.file"));
        {
            // The inner block closes the file, so the old content is written out before the save
            // under test begins.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("saved before\n");
        }
        Prompt prompt{path, {}};
        AnswerPrompt(f, prompt);
        // The export has its own prompt function, which returns the path together with an index
        // into kSpectrumFormats. Both prompts are set, so each row finds the one it needs.
        f.SetExportFileNameFunction([&](const QString&, const QStringList&) { return std::pair<QString, int>{path, 0}; });

        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. While it is
        // ignored the write fails with EFBIG instead, the error whose text the warning must
        // contain.
        auto* const previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so the process is
        // allowed to raise the soft one again afterwards.
        small.rlim_cur = 1024;  // bytes; each of the three files is larger
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QList<QAction*>{f.SaveCsvAction, f.SaveImageAction, f.ExportSpectrumAction}[action]->trigger();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        // The limit and the signal handling are restored before the results are checked, because a
        // failed QCOMPARE returns from the function and the tests after it would inherit both.
        std::signal(SIGXFSZ, previous);

        QCOMPARE(lf.warnings.size(), 1);
        const QString& warning = lf.warnings.first();
        QVERIFY2(warning.contains(QDir::toNativeSeparators(path)) && warning.contains(QString::fromUtf8(std::strerror(EFBIG))),
                 qPrintable(warning));
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("saved before\n"));
        // A temporary file left over from the cut save would show up here as a second entry.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("saved.file")});
    }

    void beamQualityFigures_data()
    {
        QTest::addColumn<QList<Inputs>>("oks");
        QTest::newRow("defaults") << QList<Inputs>{kDefaults};
        QTest::newRow("60 kV, 0.5 mm Cu, three-phase")
            << QList<Inputs>{{{"60", "2.5", "1", "0.5", "12", "1"}, 2}};
        QTest::newRow("the second of two OKs")
            << QList<Inputs>{kDefaults, {{"150", "1.5", "3", "0", "16", "4"}, 3}};
    }

    void beamQualityFigures()
    {
        QFETCH(QList<Inputs>, oks);
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Loading the window does not create the dialog; the first use of the action does.
        QVERIFY(!f.QualityDialog());
        for (const Inputs& in : oks) {
            Enter(f, in);
            Click(f.Command5);
            // Opened after each OK, closed again: the one dialog shows the latest figures.
            f.BeamQualityAction->trigger();
            QVERIFY(f.QualityDialog());
            QVERIFY(f.QualityDialog()->isVisible());
            const Module1& m = f.Model();
            // The expected figures are worked out from the model's own tables, so they follow the
            // shipped data instead of being fixed numbers here.
            const auto q = ComputeBeamQuality(m.Spectrum, m.MuEnAir, m.MuAl);
            QVERIFY(q);
            // The effective energy is optional and is dereferenced below, so it has to be present.
            // The last test covers the case without it.
            QVERIFY(q->effectiveEnergyKeV);
            // The half-value layers and the homogeneity are shown with three decimals, the two
            // energies with two.
            QCOMPARE(DialogTexts(*f.QualityDialog()),
                     (QStringList{Fixed(q->hvl1MmAl, 3), Fixed(q->hvl2MmAl, 3),
                                  Fixed(q->homogeneity, 3), Fixed(q->meanEnergyKeV, 2),
                                  Fixed(*q->effectiveEnergyKeV, 2)}));
            // Rejecting only hides the dialog. The object remains and is read again after the
            // loop.
            f.QualityDialog()->reject();
            QVERIFY(!f.QualityDialog()->isVisible());
        }
        QVERIFY(lf.warnings.isEmpty());

        // Window-modal to the main window: nothing there changes while it is open.
        const BeamQualityDialog& d = *f.QualityDialog();
        QCOMPARE(d.parentWidget(), &f);
        QCOMPARE(d.windowModality(), Qt::WindowModal);
        QCOMPARE(d.windowTitle(), QStringLiteral("線質情報"));
        const QStringList labels = AllLabelTexts(d);
        for (const QString& caption : {QStringLiteral("第1半価層"), QStringLiteral("第2半価層"),
                                       QStringLiteral("均等度"), QStringLiteral("平均エネルギー"),
                                       QStringLiteral("実効エネルギー")}) {
            // filter() finds the caption anywhere in a label, so other text around it does not
            // matter.
            QVERIFY2(!labels.filter(caption).isEmpty(), qPrintable(caption));
        }
        // count() wants labels that consist of the unit alone: two for the half-value layers, and
        // below two for the energies.
        QCOMPARE(labels.count(QStringLiteral("mm Al")), 2);
        QCOMPARE(labels.count(QStringLiteral("keV")), 2);
    }

    // The format is the one whose name filter was chosen; the file is the model's text.
    void exportWritesTheChosenFormat()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        Click(f.Command5);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The prompt answers with an index, so the check that follows makes sure that entry 10 is
        // still the expected format after a change to the table.
        const int topas = 10;
        QCOMPARE(QString::fromUtf8(kSpectrumFormats[topas].key.data(), kSpectrumFormats[topas].key.size()),
                 QStringLiteral("topas"));
        QStringList offered;
        const QString path = dir.filePath(QStringLiteral("beam.txt"));
        f.SetExportFileNameFunction([&](const QString&, const QStringList& filters) {
            offered = filters;
            return std::pair<QString, int>{path, topas};
        });
        f.ExportSpectrumAction->trigger();
        QVERIFY(lf.warnings.isEmpty());
        // One filter for each format, in the order of the table, is what lets the index of the
        // chosen filter name the format.
        QCOMPARE(offered.size(), static_cast<int>(kSpectrumFormats.size()));
        QCOMPARE(offered[topas], QStringLiteral("TOPAS parameters (Discrete, bin centres, MeV) (*.txt)"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The index given by the prompt and the key given here must lead to the same text.
        QCOMPARE(file.readAll().toStdString(), *f.WindowModel().SpectrumExportFile("topas"));

        // Cancelled: nothing written, no warning.
        f.SetExportFileNameFunction([](const QString&, const QStringList&) { return std::pair<QString, int>{}; });
        f.ExportSpectrumAction->trigger();
        QVERIFY(lf.warnings.isEmpty());

        // Into a missing directory: one warning naming the file.
        const QString missing = dir.filePath(QStringLiteral("missing/beam.mac"));
        f.SetExportFileNameFunction([&](const QString&, const QStringList&) { return std::pair<QString, int>{missing, 3}; });
        f.ExportSpectrumAction->trigger();
        // The list covers the whole test, so a single warning also shows that the two exports
        // before gave none.
        QCOMPARE(lf.warnings.size(), 1);
        QVERIFY2(lf.warnings.first().contains(QDir::toNativeSeparators(missing)), qPrintable(lf.warnings.first()));
    }

    // A file's spectrum is drawn over the chart in blue, and its beam quality shown.
    void importDrawsTheFileOverTheChart()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        Click(f.Command5);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("measured.txt"));
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // A comment line and three bins 10 keV apart; the import has to skip the first and
            // accept the rest.
            out.write("# energy keV, photons per bin\n30 1\n40 4\n50 2\n");
        }
        // Taken after the OK, which has drawn a curve of its own, so the test looks at the
        // difference.
        const std::size_t before = f.Picture3->CurveCount();
        f.SetOpenFileNameFunction([&](const QString&, const QString&) { return path; });
        f.ImportSpectrumAction->trigger();
        QVERIFY2(lf.warnings.isEmpty(), qPrintable(lf.warnings.join('\n')));
        QCOMPARE(f.Picture3->CurveCount(), before + 1);
        const QImage& chart = f.Picture3->Image();
        // Each pixel of exactly this blue adds 1. Blended pixels at the edge of a line do not
        // count, and a single full one is enough.
        int blue = 0;
        for (int y = 0; y < chart.height(); ++y)
            for (int x = 0; x < chart.width(); ++x)
                blue += chart.pixelColor(x, y) == QColor(0, 0, 255);
        QVERIFY(blue > 0);
        QVERIFY(f.QualityDialog() && f.QualityDialog()->isVisible());
        // The dialog opened by the import is closed, so the second import starts from a free main
        // window.
        f.QualityDialog()->reject();

        // Not a spectrum: one warning, nothing drawn.
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The first row is valid and the second has a word for its energy. One bad row refuses
            // the whole file, so the good row must not add a curve either.
            out.write("30 1\nthirty 2\n");
        }
        f.ImportSpectrumAction->trigger();
        QCOMPARE(lf.warnings.size(), 1);
        // Still the count from after the first import.
        QCOMPARE(f.Picture3->CurveCount(), before + 1);
    }

    // Shows hand-made figures, leaving effectiveEnergyKeV unset, which the dialog must show as a
    // dash. The other numbers check rounding: 1.23456 becomes 1.235, 40.126 becomes 40.13, and
    // 2.5004 keeps its zeros as 2.500.
    void beamQualityWithoutEffectiveEnergy()
    {
        QWidget owner;
        BeamQualityDialog d(&owner);
        BeamQuality q;
        q.hvl1MmAl = 1.23456;
        q.hvl2MmAl = 2.5004;
        q.homogeneity = 0.493739;
        q.meanEnergyKeV = 40.126;
        d.Show(q);
        QCOMPARE(DialogTexts(d),
                 (QStringList{"1.235", "2.500", "0.494", "40.13", QStringLiteral("—")}));
    }
};

// Supplies main() with a QApplication. The class is declared in a source file, so the moc output
// with its slot table has to be included below it.
QTEST_MAIN(ChartMenuTest)
#include "chartmenu_test.moc"
