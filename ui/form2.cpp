#include "form2.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QRadioButton>

#include "appicon.h"
#include "beamquality.h"
#include "beamqualitydialog.h"
#include "controlcaption.h"
#include "entrancedosedialog.h"
#include "datalocation.h"
#include "fonts.h"
#include "form9.h"
#include "messageboxes.h"
#include "messages.h"
#include "pushbutton.h"
#include "resultformat.h"
#include "roomdialogs.h"
#include "spectrumchart.h"
#include "spectrumexport.h"
#include "spectrumfiles.h"
#include "layouttable.h"
#include "tabstops.h"
#include "tooltips.h"
#include "twips.h"
#include "widgetlook.h"
#include "windowplacement.h"

namespace tavolin {

namespace {

// A menu entry that opens a file dialog ends in one; the dialog's title is the entry without it.
const QString kEllipsis = QStringLiteral("…");

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

Form2::Form2(WindowCallRecord* recorder)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      module1_(recorder ? static_cast<Window&>(*recorder) : *this),
      model_(module1_, recorder ? static_cast<Window&>(*recorder) : *this),
      warning_([this](const QString& text) { ShowWarningBox(this, text); }),
      startupError_([](const QString& text) { ShowStartupErrorBox(text); }),
      end_([] { QCoreApplication::exit(0); }),
      // Each save dialog opens where the previous one saved, for as long as the program
      // runs; nothing of it is kept between runs.
      fileName_([this, dir = QString()](const QString& caption, const QString& suggested,
                                        const QString& filter) mutable {
          QFileDialog dialog(this, caption, dir, filter);
          dialog.setAcceptMode(QFileDialog::AcceptSave);
          dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
          dialog.selectFile(suggested);
          if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
              return QString();
          const QString path = dialog.selectedFiles().constFirst();
          dir = QFileInfo(path).absolutePath();
          return path;
      }),
      // The format is the name filter chosen; the file's suffix follows it.
      exportFileName_([this, dir = QString()](const QString& caption, const QStringList& filters) mutable {
          QFileDialog dialog(this, caption, dir);
          dialog.setAcceptMode(QFileDialog::AcceptSave);
          dialog.setNameFilters(filters);
          const auto suffix = [&dialog](const QString& filter) {
              const auto open = filter.lastIndexOf(QStringLiteral("(*."));
              dialog.setDefaultSuffix(open < 0 ? QString() : filter.mid(open + 3).chopped(1));
          };
          suffix(filters.value(0));
          QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffix);
          dialog.selectFile(QStringLiteral("spectrum"));
          if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
              return std::pair<QString, int>{};
          const QString path = dialog.selectedFiles().constFirst();
          dir = QFileInfo(path).absolutePath();
          return std::pair<QString, int>{path, static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
      }),
      openFileName_([this](const QString& caption, const QString& filter) {
          return QFileDialog::getOpenFileName(this, caption, QString(), filter);
      })
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(FromUtf8(kForm2Layout.caption));
    // The window icon is the application's (set with the appearance).
    // The table's outer size (15075 x 11265 twips) is given to the client area: taken as the
    // outer size, a window frame would cut off Command2 and Picture1 at y = 11160 twips.
    setFixedSize(TwipsToPixels(kForm2Layout.width), TwipsToPixels(kForm2Layout.height));

    // A text box lays out its empty text the moment it is built, first in the application's
    // font and then in the form's, before it takes its own. While the window is built both
    // are the text boxes' own, so that those layouts measure in a face the window draws with
    // anyway rather than in ones it never uses (a fontconfig match and a face each).
    const QFont applicationFont = QApplication::font();
    const QFont textBoxFont = LayoutFont(FindControl(kForm2Layout, kInputRows[0].boxName)->font);
    QApplication::setFont(textBoxFont);
    setFont(textBoxFont);
    BuildControls();
    BuildChartMenu();
    QApplication::setFont(applicationFont);
    // The form's own font, now that every control has a font of its own.
    setFont(LayoutFont(kForm2Layout.font));

    connect(Command5, &QAbstractButton::clicked, this, [this] { model_.ClickOk(); });
    connect(Command3, &QAbstractButton::clicked, this, [this] { model_.ClickReset(); });
    connect(Command2, &QAbstractButton::clicked, this, [this] { end_(); });
    connect(Option7, &QAbstractButton::clicked, this, [this] { model_.ClickRectifier(1); });
    connect(Option8, &QAbstractButton::clicked, this, [this] { model_.ClickRectifier(2); });
    connect(Option9, &QAbstractButton::clicked, this, [this] { model_.ClickRectifier(3); });
    connect(Option5, &QAbstractButton::clicked, this, [this] { model_.ClickOutputData(); });
    // The click, not the change of selection: clicking it again while it is selected
    // opens the dialog again.
    connect(Option4, &QAbstractButton::clicked, this, [this] { model_.ClickMeasured(); });

    if (recorder)
        recorder->SetInner(this);
    model_.Build();
    new WindowPlacement(this);
}

Form2::~Form2() = default;

void Form2::BuildControls()
{
    widgets_ = std::make_unique<FormWidgets>(this, kForm2Layout);
    const FormWidgets& w = *widgets_;
    for (const InputRowLayout& row : kInputRows)
        TextBoxes[Index(row.box)] = w.Get<QLineEdit>(row.boxName);
    for (const ResultField& r : kResultFields)
        ResultBoxes[Index(r.label)] = dynamic_cast<QLabel*>(w.Result(r.label));
    Frame2 = w.Get<QGroupBox>("Frame2");
    Option7 = w.Get<QRadioButton>("Option7");
    Option8 = w.Get<QRadioButton>("Option8");
    Option9 = w.Get<QRadioButton>("Option9");
    Frame1 = w.Get<QGroupBox>("Frame1");
    Option4 = w.Get<QRadioButton>("Option4");
    Option5 = w.Get<QRadioButton>("Option5");
    Picture3 = w.Get<SpectrumChart>("Picture3");
    Command5 = w.Get<PushButton>("Command5");
    Command3 = w.Get<PushButton>("Command3");
    Picture1 = w.Get<QLabel>("Picture1");
    Command2 = w.Get<PushButton>("Command2");
    Label23 = w.Get<QLabel>("Label23");
    Command2->setToolTip(FromUtf8(StaticToolTipOf("Command2")));

    // The results can be selected with the mouse and, once clicked into, with the keyboard; the
    // boxes stay out of the Tab order, which is the form's.
    for (QLabel* box : ResultBoxes) {
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box->setFocusPolicy(Qt::ClickFocus);
    }
    // Copies a result box's selection or all five results; Ctrl+C anywhere in the window but in a
    // text box, and each result box's menu.
    CopyResultsAction = new QAction(CaptionOf("CopyResults"), this);
    CopyResultsAction->setShortcut(QKeySequence::Copy);
    CopyResultsAction->setShortcutContext(Qt::WindowShortcut);
    addAction(CopyResultsAction);
    for (QLabel* box : ResultBoxes)
        box->addAction(CopyResultsAction);
    connect(CopyResultsAction, &QAction::triggered, this, [this] { CopyResults(); });
}

void Form2::BuildChartMenu()
{
    SaveCsvAction = new QAction(CaptionOf("SaveCsv") + kEllipsis, Picture3);
    ExportSpectrumAction = new QAction(CaptionOf("ExportSpectrum") + kEllipsis, Picture3);
    SaveImageAction = new QAction(CaptionOf("SaveImage") + kEllipsis, Picture3);
    BeamQualityAction = new QAction(CaptionOf("ShowBeamQuality"), Picture3);
    EntranceDoseAction = new QAction(CaptionOf("ShowEntranceDose"), Picture3);
    ImportSpectrumAction = new QAction(CaptionOf("ImportSpectrum") + kEllipsis, Picture3);
    Picture3->addActions({SaveCsvAction, ExportSpectrumAction, SaveImageAction, BeamQualityAction, EntranceDoseAction,
                          ImportSpectrumAction});
    Picture3->setContextMenuPolicy(Qt::ActionsContextMenu);
    roomDialogs_ = std::make_unique<RoomDialogs>(Picture3, this, module1_, model_);

    connect(SaveCsvAction, &QAction::triggered, this, [this] { SaveSpectrumAsCsv(); });
    connect(ExportSpectrumAction, &QAction::triggered, this, [this] { ExportSpectrum(); });
    connect(ImportSpectrumAction, &QAction::triggered, this, [this] { ImportSpectrum(); });
    connect(SaveImageAction, &QAction::triggered, this, [this] { SaveChartAsImage(); });
    connect(BeamQualityAction, &QAction::triggered, this, [this] { ShowBeamQuality(); });
    connect(EntranceDoseAction, &QAction::triggered, this, [this] { ShowEntranceDose(); });
}

void Form2::SaveSpectrumAsCsv()
{
    const std::optional<std::string> csv = model_.SpectrumCsvFile();
    if (!csv)
        return;
    const QString path = fileName_(CaptionOf("SaveCsv"),
                                   QStringLiteral("spectrum.csv"),
                                   QStringLiteral("CSV (*.csv);;すべてのファイル (*)"));
    if (path.isEmpty())
        return;
    if (const auto error = SaveSpectrumCsv(path, *csv))
        warning_(FromUtf8(error->Japanese()));
}

void Form2::ExportSpectrum()
{
    if (!model_.ChartMenuEnabled())
        return;
    QStringList filters;
    for (const SpectrumFormat& f : kSpectrumFormats)
        filters << QStringLiteral("%1 (*.%2)").arg(FromUtf8(f.name), FromUtf8(f.extension));
    const auto [path, index] = exportFileName_(CaptionOf("ExportSpectrum"), filters);
    if (path.isEmpty() || index < 0 || index >= static_cast<int>(kSpectrumFormats.size()))
        return;
    const std::optional<std::string> text = model_.SpectrumExportFile(kSpectrumFormats[index].key);
    if (!text)
        return;
    if (const auto error = SaveSpectrumCsv(path, *text))
        warning_(FromUtf8(error->Japanese()));
}

void Form2::ImportSpectrum()
{
    const QString path = openFileName_(CaptionOf("ImportSpectrum"),
                                       CaptionOf("Spectrum") + QStringLiteral(" (*.csv *.txt *.dat *.spk);;すべてのファイル (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warning_(FromUtf8(Message(MessageCode::SpectrumFileNotOpened,
                                  {Arg("file", QDir::toNativeSeparators(path).toStdString()),
                                   Arg("reason", file.errorString().toStdString())})
                              .Japanese()));
        return;
    }
    const QByteArray bytes = file.readAll();
    const std::optional<BeamQualityView> view = model_.ImportSpectrum(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        QDir::toNativeSeparators(path).toStdString());
    if (!view)
        return;
    if (!beamQuality_)
        beamQuality_ = new BeamQualityDialog(this);
    beamQuality_->Show(view->quality, FromUtf8(view->ConditionsText()), FromUtf8(view->DataFilesText()));
}

void Form2::SaveChartAsImage()
{
    const QString path = fileName_(CaptionOf("SaveImage"),
                                   QStringLiteral("spectrum.png"),
                                   QStringLiteral("PNG (*.png);;すべてのファイル (*)"));
    if (path.isEmpty())
        return;
    if (const auto error = SaveChartPng(path, Picture3->Image()))
        warning_(FromUtf8(error->Japanese()));
}

void Form2::ShowBeamQuality()
{
    const std::optional<BeamQualityView> view = model_.BeamQualityOfChart();
    if (!view)
        return;
    if (!beamQuality_)
        beamQuality_ = new BeamQualityDialog(this);
    beamQuality_->Show(view->quality, FromUtf8(view->ConditionsText()), FromUtf8(view->DataFilesText()));
}

void Form2::ShowEntranceDose()
{
    if (!model_.ChartMenuEnabled() || !model_.LastOk())
        return;
    if (!entranceDose_) {
        entranceDose_ = new EntranceDoseDialog(this, [this](const EntranceDoseEntries& entries) {
            return ComputeEntranceDoseView(model_.LastOk()->from, entries, module1_.Tables);
        });
    }
    entranceDose_->Show();
}

bool Form2::Load(const std::vector<std::filesystem::path>& places)
{
    return Load(FindDataFiles(places));
}

bool Form2::Load(const FoundDataFiles& found)
{
    if (!found.AllFound()) {
        startupError_(FromUtf8(MissingDataFilesMessage(found)));
        return false;
    }
    if (found.error) {
        startupError_(FromUtf8(found.error->Message()));
        return false;
    }
    module1_.AdoptDataFiles(found.files);
    const auto path = [](const DataFileLocation& f) { return f.path ? f.path->string() : f.name; };
    model_.Start({path(found.attenuation), path(found.output), path(found.output),
                  IsShippedOutputTable(found.files.output), found.attenuation.sha256, found.output.sha256});
    // The first stop of the Tab order has the focus when the window first shows.
    Picture3->setFocus(Qt::OtherFocusReason);
    return true;
}

void Form2::CopyResults()
{
    // The selection of the result box that has the focus, the one selected in or right-clicked.
    // In a text box Ctrl+C is the box's own (it takes the key before the window does), and its
    // selection is not what a result's menu copies.
    QString selection;
    for (QLabel* box : {Label20, Label19, Label21, Label17, Label18})
        if (box == QApplication::focusWidget())
            selection = box->selectedText();
    model_.CopyResults(selection.toStdString());
}

void Form2::SetWarningFunction(std::function<void(const QString&)> warning)
{
    warning_ = std::move(warning);
}

void Form2::SetStartupErrorFunction(std::function<void(const QString&)> startupError)
{
    startupError_ = std::move(startupError);
}

void Form2::SetEndFunction(std::function<void()> end) { end_ = std::move(end); }

void Form2::SetFileNameFunction(FileNameFunction fileName) { fileName_ = std::move(fileName); }

void Form2::SetExportFileNameFunction(ExportFileNameFunction fileName) { exportFileName_ = std::move(fileName); }

void Form2::SetOpenFileNameFunction(OpenFileNameFunction fileName) { openFileName_ = std::move(fileName); }

void Form2::SelectOption5() { model_.SelectOutputData(); }

std::string Form2::Text(TextBox box) const { return TextBoxes[Index(box)]->text().toStdString(); }

void Form2::SetText(TextBox box, std::string_view text) { TextBoxes[Index(box)]->setText(FromUtf8(text)); }

void Form2::ShowWarning(std::string_view message) { warning_(FromUtf8(message)); }

void Form2::PlotSpectrum(const Grid& spectrum, double peak)
{
    Picture3->PlotSpectrum(spectrum, peak);
}

void Form2::PlotImportedSpectrum(const Grid& spectrum, double peak) { Picture3->PlotImportedSpectrum(spectrum, peak); }

void Form2::DoEvents()
{
    // Repaints and other pending events run; clicks and keys that arrive meanwhile wait in
    // the queue until the computation has finished.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Form2::SetResult(ResultLabel label, std::string_view text)
{
    ResultBoxes[Index(label)]->setText(FromUtf8(text));
}

void Form2::DrawChartFrame() { Picture3->DrawChartFrame(); }

Form9& Form2::Dialog9()
{
    // Made on its first opening; afterwards only hidden and shown again.
    if (!form9_)
        form9_ = std::make_unique<Form9>(model_, this);
    return *form9_;
}

QWidget* Form2::ControlWidget(Control control)
{
    switch (control) {
    case Control::Option7:
        return Option7;
    case Control::Option8:
        return Option8;
    case Control::Option9:
        return Option9;
    case Control::Option5:
        return Option5;
    case Control::Option4:
        return Option4;
    case Control::Picture3:
        return Picture3;
    case Control::Form9Option1:
        return Dialog9().Option1;
    case Control::Form9Option2:
        return Dialog9().Option2;
    case Control::Form9Option3:
        return Dialog9().Option3;
    case Control::Form9Text1:
        return Dialog9().Text1;
    case Control::Form9Label6:
        return Dialog9().Label6;
    case Control::SaveCsv:
    case Control::SaveImage:
    case Control::BeamQuality:
    case Control::EntranceDose:
        break;
    }
    return nullptr;
}

QAction* Form2::ControlAction(Control control) const
{
    switch (control) {
    case Control::SaveCsv:
        return SaveCsvAction;
    case Control::SaveImage:
        return SaveImageAction;
    case Control::BeamQuality:
        return BeamQualityAction;
    case Control::EntranceDose:
        return EntranceDoseAction;
    default:
        return nullptr;
    }
}

void Form2::SetToolTip(Control control, std::string_view text)
{
    if (QWidget* w = ControlWidget(control))
        w->setToolTip(FromUtf8(text));
}

void Form2::SetEnabled(Control control, bool enabled)
{
    // The export is one more way of saving the spectrum the CSV entry saves.
    if (control == Control::SaveCsv)
        ExportSpectrumAction->setEnabled(enabled);
    if (QAction* a = ControlAction(control))
        a->setEnabled(enabled);
    else if (QWidget* w = ControlWidget(control))
        w->setEnabled(enabled);
}

void Form2::SetChecked(Control control)
{
    if (auto* option = qobject_cast<QRadioButton*>(ControlWidget(control)))
        option->setChecked(true);
}

void Form2::SetControlText(Control control, std::string_view text)
{
    QWidget* w = ControlWidget(control);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(FromUtf8(text));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(FromUtf8(text));
        label->adjustSize();
    }
}

void Form2::ShowDialog(Dialog)
{
    Form9& d = Dialog9();
    d.Command1->setFocus(Qt::OtherFocusReason);
    d.show();
    d.raise();
    d.activateWindow();
}

void Form2::HideDialog(Dialog)
{
    // The dialog hides on its own OK, Cancel or Escape, so it held the keys: they come back to
    // this window, as to the owner of any dialog of the system.
    if (form9_ && form9_->isVisible()) {
        form9_->hide();
        activateWindow();
    }
}

void Form2::CopyText(std::string_view text) { QGuiApplication::clipboard()->setText(FromUtf8(text)); }

void Form2::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program at once, also while the dialog is open.
    event->accept();
    end_();
}

}  // namespace tavolin
