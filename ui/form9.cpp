#include "form9.h"
#include "controlcaption.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>

#include "formwidgets.h"
#include "mainwindowmodel.h"
#include "pushbutton.h"
#include "roundedrectangle.h"
#include "tooltips.h"
#include "twips.h"
#include "windowplacement.h"

namespace tavolin {

Form9::Form9(MainWindowModel& model, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      model_(model)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(FromView(kForm9Layout.caption));
    // The table's outer size (6150 x 6525 twips) is given to the client area, as for the main
    // window, so that no window frame can cut off the buttons at the bottom.
    setFixedSize(TwipsToPixels(kForm9Layout.width), TwipsToPixels(kForm9Layout.height));
    setFont(LayoutFont(kForm9Layout.font));

    widgets_ = std::make_unique<FormWidgets>(this, kForm9Layout);
    const FormWidgets& w = *widgets_;
    Label1 = w.Get<QLabel>("Label1");
    Frame1 = w.Get<QGroupBox>("Frame1");
    Option1 = w.Get<QRadioButton>("Option1");
    Option2 = w.Get<QRadioButton>("Option2");
    Option3 = w.Get<QRadioButton>("Option3");
    Text1 = w.Get<QLineEdit>("Text1");
    Label6 = w.Get<QLabel>("Label6");
    Shape1 = w.Get<RoundedRectangle>("Shape1");
    Label4 = w.Get<QLabel>("Label4");
    Label2 = w.Get<QLabel>("Label2");
    Label5 = w.Get<QLabel>("Label5");
    Label3 = w.Get<QLabel>("Label3");
    Command1 = w.Get<PushButton>("Command1");
    Command2 = w.Get<PushButton>("Command2");
    Option1->setChecked(true);

    const std::string_view cancelTip = StaticToolTipOf("Form9.Command2");
    Command2->setToolTip(QString::fromUtf8(cancelTip.data(), static_cast<qsizetype>(cancelTip.size())));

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

Form9::~Form9() = default;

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
