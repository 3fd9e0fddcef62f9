#include "form9.h"
#include "controlcaption.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>

#include "fonts.h"
#include "mainwindowmodel.h"
#include "pushbutton.h"
#include "roundedrectangle.h"
#include "tabstops.h"
#include "tooltips.h"
#include "twips.h"
#include "widgetlook.h"
#include "windowplacement.h"

namespace tavolin {

namespace {

const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);
const QColor kButtonYellow(255, 255, 192);
const QColor kShapeGrey(128, 128, 128);

}  // namespace

Form9::Form9(MainWindowModel& model, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      model_(model)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(CaptionOf("Form9"));
    // The listed outer size 6150 x 6525 twips is given to the client area, as for the main
    // window, so that no window frame can cut off the buttons at the bottom.
    setFixedSize(TwipsToPixels(6150), TwipsToPixels(6525));
    setFont(DesignFont(MsGothicFamily(), 9));

    const QFont m1575 = DesignFont(MeiryoFamily(), 15.75);
    const QFont m1425 = DesignFont(MeiryoFamily(), 14.25);
    const QFont t1575 = DesignFont(TimesFamily(), 15.75);

    // Made first so that it lies behind the example labels it surrounds.
    Shape1 = new RoundedRectangle(kShapeGrey, this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(TwipsRect(1200, 3720, 3615, 1335));

    Label1 = MakeLabel(this, "Label1", CaptionOf("Form9.Label1"),
                       TwipsPoint(840, 240), m1575, kBlue, LabelBackground::Transparent);

    Frame1 = MakeFrame(this, "Frame1", CaptionOf("Form9.Frame1"), TwipsRect(1200, 840, 3615, 2055),
                       m1425, kBlue);
    Option1 = MakeOption(Frame1, "Option1", CaptionOf("Form9.Option1"),
                         TwipsRect(480, 450, 2655, 480), m1425, kBlack);
    Option2 = MakeOption(Frame1, "Option2", CaptionOf("Form9.Option2"),
                         TwipsRect(480, 960, 2655, 330), m1425, kBlack);
    Option3 = MakeOption(Frame1, "Option3", CaptionOf("Form9.Option3"),
                         TwipsRect(480, 1440, 2655, 330), m1425, kBlack);
    Option1->setChecked(true);

    Text1 = MakeTextBox(this, "Text1", TwipsRect(1440, 3000, 2415, 420), m1575, kBlack);

    Label6 = MakeLabel(this, "Label6", QStringLiteral("C/kg"), TwipsPoint(4080, 3000), m1425,
                       kBlack, LabelBackground::Transparent);

    Label4 = MakeLabel(this, "Label4", QStringLiteral("入力例"), TwipsPoint(1560, 4200), m1425,
                       kBlack, LabelBackground::Transparent);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("2.58E-04"), TwipsPoint(3000, 3840), m1425,
                       kBlue, LabelBackground::Transparent);
    Label5 = MakeLabel(this, "Label5", QStringLiteral("25.8e-5"), TwipsPoint(3000, 4200), m1425,
                       kBlue, LabelBackground::Transparent);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("0.000258"), TwipsPoint(3000, 4560), m1425,
                       kBlue, LabelBackground::Transparent);

    Command1 = MakeButton(this, "Command1", QStringLiteral("OK"), TwipsRect(1440, 5400, 1335, 615),
                          t1575, kButtonYellow);
    Command2 = MakeButton(this, "Command2", QStringLiteral("Cancel"),
                          TwipsRect(3480, 5400, 1215, 615), t1575, kButtonYellow);
    const std::string_view cancelTip = StaticToolTipOf("Form9.Command2");
    Command2->setToolTip(QString::fromUtf8(cancelTip.data(), static_cast<qsizetype>(cancelTip.size())));

    KeepOneTabStop({Option1, Option2, Option3});
    QWidget::setTabOrder(Command1, Command2);
    QWidget::setTabOrder(Command2, Option1);
    QWidget::setTabOrder(Option1, Option2);
    QWidget::setTabOrder(Option2, Option3);
    QWidget::setTabOrder(Option3, Text1);

    connect(Option1, &QAbstractButton::clicked, this, [this] { model_.DialogUnit(MeasuredUnit::CoulombPerKg); });
    connect(Option2, &QAbstractButton::clicked, this, [this] { model_.DialogUnit(MeasuredUnit::Roentgen); });
    connect(Option3, &QAbstractButton::clicked, this, [this] { model_.DialogUnit(MeasuredUnit::GrayAirKerma); });
    // Enter in the entry only moves the focus to OK; a second Enter then presses it.
    connect(Text1, &QLineEdit::returnPressed, this, [this] { Command1->setFocus(Qt::TabFocusReason); });
    connect(Command1, &QAbstractButton::clicked, this, [this] { model_.DialogOk(Text1->text().toStdString()); });
    connect(Command2, &QAbstractButton::clicked, this, [this] { model_.DialogCancel(); });
    // Escape anywhere in the dialog is Cancel, as in any dialog of the system.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { model_.DialogCancel(); });

    // A dialog of the main window's: the taskbar lists only the main window.
    new WindowPlacement(this, WindowPlacement::Taskbar::Skipped);
}

void Form9::closeEvent(QCloseEvent* event)
{
    // Closed by the window system: the same as Cancel. Ending the program never comes here,
    // because it leaves the event loop without closing any window.
    model_.DialogClosed();
    event->accept();
    if (QWidget* owner = parentWidget())
        owner->activateWindow();
}

}  // namespace tavolin
