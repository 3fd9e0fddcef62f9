// The main window: start-up picture, OK against the core, curves, reset, clamping, a
// refused computation, the kept measured exposure, focus and keys, and ending.

#include <cmath>

#include <QApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "form2.h"
#include "form9.h"
#include "textwindow.h"
#include "module1.h"
#include "module1files.h"
#include "pushbutton.h"
#include "spectrumchart.h"
#include "uitestsupport.h"

using namespace tavolin;
using namespace tavolin::test;

namespace {

// Drives the main window with clicks and keys and checks its labels, chart, model and focus. An OK
// (Command5) takes the input texts, fills five result labels and adds a red curve; a reset
// (Command3) restores inputs and picture but keeps the model's variables. The labels are compared
// with a Headless run of the same inputs and with the command-line program. Tests that depend on
// focus or on the dialog first show the form and wait for it. Input lists come in two orders: here
// Text6 is second, while RunHeadless takes Text1 to Text6.
QStringList DefaultTexts(const Form2& f)
{
    return {f.Text1->text(), f.Text6->text(), f.Text2->text(),
            f.Text3->text(), f.Text4->text(), f.Text5->text()};
}

// Same order as HeadlessResults and as the list built from the program's JSON, so whole lists can
// be compared. Five empty strings mean that no result is shown.
QStringList ResultTexts(const Form2& f)
{
    return {f.Label17->text(), f.Label18->text(), f.Label19->text(), f.Label20->text(),
            f.Label21->text()};
}

// Flooring picks the pixel that contains the device point. The point must lie on the image, as
// there is no range check here.
QRgb ChartPixel(const Form2& f, double x, double y)
{
    const QPointF p = f.Picture3->ToDevice(x, y);
    return f.Picture3->Image().pixel(static_cast<int>(std::floor(p.x())),
                                     static_cast<int>(std::floor(p.y())));
}

// Whether a pixel of `colour` lies within one device pixel of a user point.
bool ColourNear(const Form2& f, double x, double y, QColor colour)
{
    // A line may land one pixel off through rounding, so the nine pixels around the point are
    // searched and those off the image skipped. The colour must match exactly; a blended pixel
    // does not count.
    const QPointF p = f.Picture3->ToDevice(x, y);
    const QImage& image = f.Picture3->Image();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = static_cast<int>(std::floor(p.x())) + dx;
            const int py = static_cast<int>(std::floor(p.y())) + dy;
            if (image.valid(px, py) && image.pixel(px, py) == colour.rgb())
                return true;
        }
    return false;
}

// Dark (text) pixels in a user-coordinate rectangle of the chart.
int DarkPixels(const Form2& f, QRectF user)
{
    const QRectF device(f.Picture3->ToDevice(user.left(), user.top()),
                        f.Picture3->ToDevice(user.right(), user.bottom()));
    const QImage& image = f.Picture3->Image();
    // The limit of 100 leaves out the grid, whose grey is 128, but pure red has a grey value of 87
    // and would be counted. Counts therefore mean text only on a chart without curves.
    int n = 0;
    for (int y = static_cast<int>(device.top()); y < device.bottom(); ++y)
        for (int x = static_cast<int>(device.left()); x < device.right(); ++x)
            n += qGray(image.pixel(x, y)) < 100;
    return n;
}

// The same inputs through a window-less Module1: the core computation the OK runs.
struct Headless {
    // Must stay ahead of model, which is constructed with it: members are built in this order and
    // destroyed in reverse, so the window outlives the model that uses it.
    TextWindow window;
    Module1 model{window};
    // Stays false when the data files fail to load, as well as when the computation is refused.
    bool computed = false;
};

// A failed QVERIFY2 returns from this function only, not from the test that called it, so callers
// check h.computed as well.
void RunHeadless(Headless& h, const QStringList& texts, int rectifier)
{
    // The data must be in the model before ComputeQuantities runs.
    const auto error = LoadDataFiles(h.model, ShippedDataDir().toStdString());
    QVERIFY2(!error, error ? error->Message().c_str() : "");
    // texts: Text1 kV, Text2, Text3, Text4, Text5, Text6 in the enum's order
    for (int i = 0; i < 6; ++i)
        h.window.SetText(static_cast<TextBox>(i), texts[i].toStdString());
    h.model.RectifierType = rectifier;
    // The output table as source, so that the results depend on the given texts and not on a
    // stored exposure.
    h.model.ExposureSource = 2;
    h.computed = h.model.ComputeQuantities();
}

// Lists the labels in the order of ResultTexts.
QStringList HeadlessResults(const Headless& h)
{
    QStringList out;
    for (ResultLabel l : {ResultLabel::Label17, ResultLabel::Label18, ResultLabel::Label19,
                          ResultLabel::Label20, ResultLabel::Label21})
        out << QString::fromStdString(h.window.Result(l));
    return out;
}

// Gives a printable name even when nothing has the focus, so a failed comparison shows that
// instead of ending in a null pointer.
QString FocusName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PrepareApplication(); }

    // Reads the chart from its backing image, so the window need not be shown.
    void startUpPicture()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        QCOMPARE(DefaultTexts(f), (QStringList{"100", "1", "2.5", "0", "0", "12"}));
        QVERIFY(f.Option7->isChecked());
        QVERIFY(!f.Option8->isChecked() && !f.Option9->isChecked());
        QVERIFY(f.Option5->isChecked());
        QVERIFY(!f.Option4->isChecked());
        QCOMPARE(f.Model().RectifierType, 1);
        QCOMPARE(f.Model().ExposureSource, 2);
        QCOMPARE(ResultTexts(f), QStringList(5, QString()));
        QVERIFY(lf.warnings.isEmpty());

        // The backing image is in device pixels: the area inside the border times the
        // device pixel ratio.
        const QSizeF area = QSizeF(f.Picture3->size() - 2 * QSize(SpectrumChart::kBorder, SpectrumChart::kBorder)) *
                            f.Picture3->devicePixelRatioF();
        // A fractional ratio can give a fractional area, hence the rounding of each side.
        QCOMPARE(f.Picture3->Image().size(), QSize(qRound(area.width()), qRound(area.height())));

        // Grid (grey), frame (black), axis texts, and no curve.
        QCOMPARE(CountRed(f.Picture3->Image()), 0);
        // Fourteen vertical lines, 1300 to 5200 in steps of 300. The sample height of 1000 lies
        // between the horizontal lines at 900 and 1100, so those cannot satisfy the check.
        for (int x = 1300; x <= 5200; x += 300)
            QVERIFY2(ColourNear(f, x, 1000, QColor(128, 128, 128)), qPrintable(QString::number(x)));
        // Here x = 3050 lies between the vertical lines at 2800 and 3100 for the same reason.
        for (int y = 300; y <= 1900; y += 200)
            QVERIFY2(ColourNear(f, 3050, y, QColor(128, 128, 128)), qPrintable(QString::number(y)));
        // One point on each side of the frame: left, right, top and bottom, so the plot box spans
        // 1000 to 5500 across and 100 to 2100 down.
        for (auto [x, y] : {std::pair{1000.0, 1000.0}, {5500.0, 1000.0}, {3000.0, 100.0},
                            {3000.0, 2100.0}})
            QVERIFY(ColourNear(f, x, y, Qt::black));
        QCOMPARE(ChartPixel(f, 500, 1500), QColor(Qt::white).rgb());
        QVERIFY(DarkPixels(f, QRectF(50, 300, 950, 600)) > 0);      // Relative / Photon / Fluence
        QVERIFY(DarkPixels(f, QRectF(2800, 2250, 3000, 230)) > 0);  // energy axis title
        QVERIFY(DarkPixels(f, QRectF(1000, 2120, 200, 120)) > 0);   // "0"
        QCOMPARE(DarkPixels(f, QRectF(1100, 1100, 150, 150)), 0);   // inside the plot box
    }

    void windowFrame()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        QCOMPARE(f.windowTitle(), QStringLiteral(" Tavolin"));
        // In pixels this is 15075 / 15 = 1005 by 11265 / 15 = 751; equal minimum and maximum sizes
        // then fix it.
        QCOMPARE(f.size(), QSize(1005, 751));  // 15075 x 11265 twips
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QVERIFY(!(f.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!f.windowIcon().isNull());
        QVERIFY(!f.Picture1->pixmap().isNull());
        // The quantity between two ASCII double quotation marks.
        QVERIFY(f.Label23->text().endsWith(QStringLiteral("Ｘ線 \u0022量\u0022")));
        QCOMPARE(f.Frame1->title(), QStringLiteral("焦点から１ｍの距離の照射線量  "));
        QCOMPARE(f.Command2->toolTip(), QStringLiteral("  -- bye -- "));
        // A default button could be pressed by Enter from an entry, which
        // returnAndEnterPressFocusedButton rules out.
        for (PushButton* b : {f.Command5, f.Command3, f.Command2})
            QVERIFY(!b->isDefault() && !b->autoDefault());
    }

    // The rectangles are compared with geometry(), which counts from the corner of a widget's
    // parent, so a control inside a frame is placed relative to that frame and not to the window.
    void placesAndSizes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        QTest::newRow("Label22") << "Label22" << QRect(840, 840, 5055, 4695);
        QTest::newRow("Frame2") << "Frame2" << QRect(1320, 1440, 4215, 855);
        QTest::newRow("Option7") << "Option7" << QRect(240, 360, 1335, 255);
        QTest::newRow("Option8") << "Option8" << QRect(1440, 360, 1215, 255);
        QTest::newRow("Option9") << "Option9" << QRect(2760, 360, 1335, 255);
        QTest::newRow("Frame1") << "Frame1" << QRect(840, 5760, 5055, 1575);
        QTest::newRow("Option4") << "Option4" << QRect(480, 480, 2895, 360);
        QTest::newRow("Option5") << "Option5" << QRect(480, 1080, 3975, 300);
        QTest::newRow("Picture3") << "Picture3" << QRect(6600, 840, 7575, 5895);
        QTest::newRow("Command5") << "Command5" << QRect(6600, 6840, 5415, 615);
        QTest::newRow("Command3") << "Command3" << QRect(12600, 6840, 1575, 615);
        QTest::newRow("Picture1") << "Picture1" << QRect(9240, 10680, 480, 480);
        QTest::newRow("Command2") << "Command2" << QRect(13560, 10680, 1095, 465);
        QTest::newRow("Text5") << "Text5" << QRect(3480, 2400, 975, 420);
        QTest::newRow("Text2") << "Text2" << QRect(3480, 2880, 975, 390);
        QTest::newRow("Text3") << "Text3" << QRect(3480, 3360, 975, 405);
        QTest::newRow("Text4") << "Text4" << QRect(3480, 3840, 975, 405);
        QTest::newRow("Text1") << "Text1" << QRect(3480, 4320, 975, 405);
        QTest::newRow("Text6") << "Text6" << QRect(3480, 4800, 975, 405);
        QTest::newRow("Label20") << "Label20" << QRect(1080, 9960, 2175, 495);
        QTest::newRow("Label19") << "Label19" << QRect(3720, 9960, 2175, 495);
        QTest::newRow("Label21") << "Label21" << QRect(6360, 9960, 2175, 495);
        QTest::newRow("Label17") << "Label17" << QRect(9000, 9960, 2175, 495);
        QTest::newRow("Label18") << "Label18" << QRect(11640, 9960, 2175, 495);
    }

    void placesAndSizes()
    {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        LoadedForm lf;
        auto* w = lf.form->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        // Position and size are each converted on their own at 15 twips to the pixel: Label22's
        // 840, 840, 5055, 4695 become 56, 56, 337, 313.
        const auto px = [](int t) { return static_cast<int>(std::lround(t / 15.0)); };
        QCOMPARE(w->geometry(),
                 QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())));
    }

    // Covers the three rectifier types, and a voltage above the limit, where one warning is
    // expected and Text1 ends at 150.
    void okMatchesCore_data()
    {
        QTest::addColumn<QStringList>("texts");  // Text1 kV, Text2, Text3, Text4, Text5, Text6
        QTest::addColumn<QString>("rectifier");  // option to click
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("kvAfter");
        QTest::newRow("defaults") << QStringList{"100", "2.5", "0", "0", "12", "1"} << "Option7" << 1
                                  << QStringList{} << "100";
        QTest::newRow("60 kV three-phase") << QStringList{"60", "3", "1", "0.1", "16", "10"}
                                           << "Option8" << 2 << QStringList{} << "60";
        QTest::newRow("150 kV single-phase") << QStringList{"150", "2.5", "0", "0.2", "12", "2.5"}
                                             << "Option9" << 3 << QStringList{} << "150";
        QTest::newRow("200 kV clamps") << QStringList{"200", "2.5", "0", "0", "12", "1"} << "Option7"
                                       << 1 << QStringList{"最大管電圧は 150 kV です"} << "150";
    }

    // Compares three routes to the same figures: the form, the core without a window and the
    // command-line program.
    void okMatchesCore()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, rectifier);
        QFETCH(int, type);
        QFETCH(QStringList, warnings);
        QFETCH(QString, kvAfter);

        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QLineEdit* boxes[] = {f.Text1, f.Text2, f.Text3, f.Text4, f.Text5, f.Text6};
        for (int i = 0; i < 6; ++i)
            boxes[i]->setText(texts[i]);
        Click(f.findChild<QRadioButton*>(rectifier));
        // The click sets the model's type at once, before OK is pressed.
        QCOMPARE(f.Model().RectifierType, type);

        Click(f.Command5);
        QCOMPARE(lf.warnings, warnings);
        QCOMPARE(f.Text1->text(), kvAfter);

        Headless h;
        // The texts go in as entered, so for 200 kV the core has to clamp and warn by itself,
        // giving the same number of warnings as the form.
        RunHeadless(h, texts, type);
        QVERIFY(h.computed);
        QCOMPARE(qsizetype(h.window.warnings.size()), warnings.size());
        const QStringList expected = HeadlessResults(h);
        // Without this, a form and a core that both gave nothing would agree.
        QVERIFY(!expected.contains(QString()));
        QCOMPARE(ResultTexts(f), expected);

        // The command-line program, same inputs.
        QProcess calc;
        // QStringLiteral needs a string literal, so TAVOLIN_CALC must expand to a quoted program
        // path. The texts follow Text1 to Text6 here too: voltage, inherent, aluminium, copper,
        // angle, mAs.
        calc.start(QStringLiteral(TAVOLIN_CALC),
                   {"--data-dir", ShippedDataDir(), "--json", "--kv", texts[0], "--inherent",
                    texts[1], "--al", texts[2], "--cu", texts[3], "--angle", texts[4], "--mas",
                    texts[5], "--rectifier", QString::number(type)});
        // Also false when the program could not be started or ran past the default time limit.
        QVERIFY(calc.waitForFinished());
        QCOMPARE(calc.exitCode(), 0);
        // Output that does not parse gives empty objects and strings, and the comparison below
        // then fails, because the form's labels are not empty.
        const QJsonObject labels =
            QJsonDocument::fromJson(calc.readAllStandardOutput()).object()["labels"].toObject();
        QCOMPARE(ResultTexts(f), (QStringList{labels["fluence"].toString(),
                                              labels["energy_fluence"].toString(),
                                              labels["air_kerma"].toString(),
                                              labels["exposure"].toString(),
                                              labels["water_dose"].toString()}));

        // One red curve whose highest bin lies on the top edge of the frame, y = 100.
        const QImage& chart = f.Picture3->Image();
        QVERIFY(CountRed(chart) > 0);
        const double top = f.Picture3->ToDevice(0, 100).y();
        // The smallest row number is the highest point, as rows count downwards. The 1.5 pixel
        // margin allows for the rounding of the drawn line.
        const int topmost = TopmostRed(chart);
        QVERIFY2(std::abs(topmost - top) <= 1.5,
                 qPrintable(QStringLiteral("topmost red row %1, top edge at %2").arg(topmost).arg(top)));
    }

    // Draws a curve at 100 kV and another at 60 kV on the same picture, then resets and expects
    // the start-up picture back.
    void curvesAccumulateUntilReset()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        // A QImage copy keeps its pixels when the chart is drawn on later, so the three saved
        // pictures stay as they were taken.
        const QImage startUp = f.Picture3->Image();

        Click(f.Command5);
        const QImage one = f.Picture3->Image();
        const int redOne = CountRed(one);
        QVERIFY(redOne > 0);

        f.Text1->setText(QStringLiteral("60"));
        Click(f.Command5);
        const QImage two = f.Picture3->Image();
        QVERIFY2(CountRed(two) > redOne,
                 qPrintable(QStringLiteral("%1 red pixels, %2 before").arg(CountRed(two)).arg(redOne)));
        // A larger count alone would not show that the first curve is still there; its red pixels
        // are compared as well.
        QVERIFY(RedKept(one, two));

        // The last step of every curve ends at x = 5507.5, just outside the frame.
        QVERIFY(ColourNear(f, 5506, 2100, Qt::red));

        // Saved after the 60 kV OK and compared after the reset, to show that only the display and
        // the inputs go back.
        const double exposureAt1m = f.Model().ExposureAt1m;
        const double fluence = f.Model().Fluence;
        // Changes a filter text and the rectifier too, so the reset has more than the voltage to
        // restore.
        f.Text4->setText(QStringLiteral("0.5"));
        Click(f.Option9);
        Click(f.Command3);
        QCOMPARE(f.Picture3->Image(), startUp);
        QCOMPARE(DefaultTexts(f), (QStringList{"100", "1", "2.5", "0", "0", "12"}));
        QVERIFY(f.Option7->isChecked() && f.Option5->isChecked());
        QCOMPARE(f.Model().RectifierType, 1);
        QCOMPARE(f.Model().ExposureSource, 2);
        QCOMPARE(ResultTexts(f), QStringList(5, QString()));
        // Reset keeps the variables.
        QCOMPARE(f.Model().ExposureAt1m, exposureAt1m);
        QCOMPARE(f.Model().Fluence, fluence);
    }

    // Clamping corrects the entry and does not refuse it: the text becomes 150 and the computation
    // goes on to fill the labels.
    void clampWarnsOnce()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        f.Text1->setText(QStringLiteral("200"));
        Click(f.Command5);
        QCOMPARE(lf.warnings, QStringList{QStringLiteral("最大管電圧は 150 kV です")});
        QCOMPARE(f.Text1->text(), QStringLiteral("150"));
        QVERIFY(!f.Label20->text().isEmpty());
    }

    // Starts with a successful OK, so that there are labels to clear, and a curve and a Fluence to
    // keep.
    void refusedComputation()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        Click(f.Command5);
        QVERIFY(!f.Label17->text().isEmpty());
        const QImage before = f.Picture3->Image();
        const double fluence = f.Model().Fluence;

        f.Text5->setText(QStringLiteral("0"));  // target angle 0: the cotangent is undefined
        Click(f.Command5);
        QCOMPARE(lf.warnings.size(), 1);
        Headless h;
        // The fifth text is the angle; the others are the form's defaults, so both runs are
        // refused on the same input.
        RunHeadless(h, {"100", "2.5", "0", "0", "0", "1"}, 1);
        QVERIFY(!h.computed);
        // The form passes on the core's message word for word.
        QCOMPARE(lf.warnings.first().toStdString(), h.window.warnings.at(0));
        // A refusal blanks the labels, so old figures do not stand beside new inputs, while the
        // chart and the model keep the last successful result.
        QCOMPARE(ResultTexts(f), QStringList(5, QString()));
        QCOMPARE(f.Picture3->Image(), before);
        QCOMPARE(f.Model().Fluence, fluence);
    }

    // Reset selects the output table again but does not erase the measured value, so selecting the
    // measured source later brings it back without a new entry.
    void resetKeepsMeasuredExposure()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Click(f.Option4);
        Form9* d = f.MeasuredExposureDialog();
        QVERIFY(d && d->isVisible());
        QTest::keyClicks(d->Text1, QStringLiteral("2.58E-04"));
        Click(d->Command1);
        QVERIFY(!d->isVisible());
        QCOMPARE(f.Model().ExposureSource, 1);
        Click(f.Command5);
        QCOMPARE(f.Label20->text(), QStringLiteral("2.58E-04"));

        Click(f.Command3);
        QCOMPARE(f.Model().ExposureSource, 2);
        QVERIFY(f.Option5->isChecked());
        QCOMPARE(f.Model().ExposureAt1m, 0.000258);

        // Open the dialog, leave it open, and press the main OK: the kept value is used.
        Click(f.Option4);
        QVERIFY(d->isVisible());
        QCOMPARE(f.Model().ExposureSource, 1);
        f.activateWindow();
        Click(f.Command5);
        QCOMPARE(f.Label20->text(), QStringLiteral("2.58E-04"));
        // From the kept exposure: 2.58E-04 x 33.97 = 8.764E-03, shown with three digits.
        QCOMPARE(f.Label19->text(), QStringLiteral("8.76E-03"));
        QVERIFY(lf.warnings.isEmpty());
    }

    void focusAndTabOrder()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        // Waits for the active window, not just an exposed one, since keyboard focus exists only
        // there.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(FocusName(), QStringLiteral("Picture3"));

        // Thirteen Tabs visit every stop once and end at the start, Picture3. The order does not
        // follow the places on the screen; Command3, for example, comes between Text1 and Text5.
        const QStringList expected{"Text4",    "Text3",    "Text2",   "Text1", "Command3",
                                   "Text5",    "Option7",  "Command5", "Command2", "Text6",
                                   "Option5",  "Picture1", "Picture3"};
        QStringList seen;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << FocusName();
        }
        QCOMPARE(seen, expected);

        // Each option group is one stop, at its selected button.
        Click(f.Option8);
        Click(f.Option4);
        // The click on Option4 opened the dialog, so the main window has to become active again
        // before focus can be checked in it.
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.Text5->setFocus();
        QTest::keyClick(f.Text5, Qt::Key_Tab);
        QCOMPARE(FocusName(), QStringLiteral("Option8"));
        f.Text6->setFocus();
        QTest::keyClick(f.Text6, Qt::Key_Tab);
        QCOMPARE(FocusName(), QStringLiteral("Option4"));
        // Going backwards leaves the group at once, without a stop at Option5.
        QTest::keyClick(f.Option4, Qt::Key_Backtab);
        QCOMPARE(FocusName(), QStringLiteral("Text6"));
    }

    // A keypad Enter carries KeypadModifier in real use, so that row sends it too. Key and
    // modifiers are stored as int and cast back at the call.
    void returnAndEnterPressFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }

    void returnAndEnterPressFocusedButton()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // The focus is set first, because what the key does depends on the widget that has it.
        const auto press = [&](QWidget* w) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        };
        press(f.Text1);  // in an entry the key presses no button
        QCOMPARE(f.Label20->text(), QString());
        // The order matters: OK fills Label20, which gives the reset something to clear, and the
        // end button comes last.
        press(f.Command5);
        QVERIFY(!f.Label20->text().isEmpty());
        press(f.Command3);
        QCOMPARE(f.Label20->text(), QString());
        QCOMPARE(lf.ends, 0);
        press(f.Command2);
        QCOMPARE(lf.ends, 1);
    }

    void endAndCloseEndAtOnce()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Click(f.Command2);
        // Under LoadedForm an end is only counted, so the form can be used further and then closed
        // for a second one.
        QCOMPARE(lf.ends, 1);

        // Closing the main window while the dialog is open ends without the dialog's close
        // handler: the measured source stays selected.
        Click(f.Option4);
        QVERIFY(f.MeasuredExposureDialog()->isVisible());
        QVERIFY(f.close());
        QCOMPARE(lf.ends, 2);
        // Closing the dialog itself would have set the source to 2.
        QCOMPARE(f.Model().ExposureSource, 1);
        QVERIFY(f.Option4->isChecked());
    }

    void endLeavesTheEventLoop()
    {
        // The real end action: END leaves the running event loop with status 0, while the
        // dialog is open, and the dialog is not closed.
        Form2 f;
        // Replaces the form's own handling of warnings with one that does nothing, so that a
        // warning cannot hold up the run.
        f.SetWarningFunction([](const QString&) {});
        QVERIFY(f.Load({ShippedDataDir().toStdString()}));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Click(f.Option4);
        QEventLoop loop;
        // The click has to come from inside the running loop: made directly, it would happen
        // before exec() and there would be no loop to leave. The zero timer fires once exec()
        // handles events.
        QTimer::singleShot(0, &f, [&f] { Click(f.Command2); });
        // Only if END failed to leave the loop: fail instead of hanging.
        QTimer::singleShot(20000, &loop, [&loop] { loop.exit(99); });
        // Tells the two exits apart: 0 comes from END, 99 from the time limit.
        QCOMPARE(loop.exec(), 0);
        QCOMPARE(f.Model().ExposureSource, 1);
        QVERIFY(f.MeasuredExposureDialog()->isVisible());
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
