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

const QColor kBlue(0, 0, 255);
const QColor kDarkBlue(0, 0, 192);
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kPanelCyan(192, 255, 255);
const QColor kButtonYellow(255, 255, 192);
const QColor kWhite(255, 255, 255);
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
    setWindowTitle(QStringLiteral(" Tavolin"));
    // The window icon is the application's (set with the appearance).
    // The listed outer size 15075 x 11265 twips is given to the client area: taken as the
    // outer size, a window frame would cut off Command2 and Picture1 at y = 11160 twips.
    setFixedSize(TwipsToPixels(15075), TwipsToPixels(11265));

    // A text box lays out its empty text the moment it is built, first in the application's
    // font and then in the form's, before it takes its own. While the window is built both
    // are the text boxes' own, so that those layouts measure in a face the window draws with
    // anyway rather than in ones it never uses (a fontconfig match and a face each).
    const QFont applicationFont = QApplication::font();
    const QFont textBoxFont = DesignFont(TimesFamily(), 14.25);
    QApplication::setFont(textBoxFont);
    setFont(textBoxFont);
    BuildSettings();
    BuildChartAndButtons();
    BuildResults();
    BuildChartMenu();
    SetTabOrder();
    QApplication::setFont(applicationFont);
    // The form's own font, now that every control has a font of its own.
    setFont(DesignFont(TimesFamily(), 9.75));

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

void Form2::BuildSettings()
{
    // The rounded Gothic captions are drawn in one face; the tests check that it has every
    // character of them.
    const QFont h1425 = SingleFaceDesignFont(MaruGothicFamily(), 14.25);
    const QFont h12 = SingleFaceDesignFont(MaruGothicFamily(), 12);
    const QFont m1575 = DesignFont(MeiryoFamily(), 15.75);
    const QFont m1425 = DesignFont(MeiryoFamily(), 14.25);
    const QFont t1425 = DesignFont(TimesFamily(), 14.25);
    constexpr auto kTransparent = LabelBackground::Transparent;

    Label11 = MakeLabel(this, "Label11",
                        CaptionOf("Label11"),
                        TwipsPoint(600, 240), m1575, kBlue, LabelBackground::Opaque);

    // The panel is made first so that it lies behind the settings.
    Label22 = new QLabel(this);
    Label22->setObjectName(QStringLiteral("Label22"));
    Label22->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    SetBackground(Label22, kPanelCyan);
    Label22->setGeometry(TwipsRect(840, 840, 5055, 4695));

    Label1[2] = MakeLabel(this, "Label1(2)", CaptionOf("Label1(2)"), TwipsPoint(1200, 960),
                          h1425, kDarkBlue, kTransparent);
    Label1[2]->setAlignment(Qt::AlignCenter);

    Frame2 = MakeFrame(this, "Frame2", CaptionOf("Frame2"), TwipsRect(1320, 1440, 4215, 855),
                       h12, kBlack);
    SetBackground(Frame2, kPanelCyan);
    Option7 = MakeOption(Frame2, "Option7", FromUtf8(kRectifierNames[1]), TwipsRect(240, 360, 1335, 255),
                         h12, kBlack);
    Option8 = MakeOption(Frame2, "Option8", FromUtf8(kRectifierNames[2]), TwipsRect(1440, 360, 1215, 255),
                         h12, kBlack);
    Option9 = MakeOption(Frame2, "Option9", FromUtf8(kRectifierNames[3]),
                         TwipsRect(2760, 360, 1335, 255), h12, kBlack);
    for (QRadioButton* option : {Option7, Option8, Option9})
        SetBackground(option, kPanelCyan);

    // One row per input (layouttable.h): row label (centred), entry (centred text), unit.
    for (const InputRowLayout& row : kInputRows) {
        const InputField& field = Field(row.box);
        QLabel* label = MakeLabel(this, row.captionName.data(), FromUtf8(field.caption),
                                  TwipsPoint(row.captionLeft, row.top), h12, kBlack, kTransparent);
        label->setAlignment(Qt::AlignCenter);
        QLineEdit* box = MakeTextBox(this, WindowCallRecord::BoxName(row.box).c_str(),
                                     TwipsRect(kInputBoxLeft, row.boxTop, kInputBoxWidth, row.boxHeight), t1425,
                                     row.blueBox ? kBlue : kDarkBlue);
        QLabel* unit = MakeLabel(this, row.unitName.data(), FromUtf8(field.unit), TwipsPoint(row.unitLeft, row.top),
                                 t1425, kBlack, kTransparent);
        SetRowWidgets(row.box, label, box, unit);
    }

    Frame1 = MakeFrame(this, "Frame1", CaptionOf("Frame1"),
                       TwipsRect(840, 5760, 5055, 1575), m1425, kBlue);
    Option4 = MakeOption(Frame1, "Option4", FromUtf8(kExposureSourceNames[1]),
                         TwipsRect(480, 480, 2895, 360), m1425, kBlack);
    Option5 = MakeOption(Frame1, "Option5", FromUtf8(kExposureSourceNames[2]),
                         TwipsRect(480, 1080, 3975, 300), m1425, kBlack);
    // Directly right of Option4's caption: the measured value is the recommended source.
    Label80 = MakeLabel(Frame1, "Label80", CaptionOf("Label80"), TwipsPoint(3360, 480), m1425,
                        kRed, kTransparent);
}

void Form2::SetRowWidgets(TextBox box, QLabel* caption, QLineEdit* entry, QLabel* unit)
{
    switch (box) {
    case TextBox::Text1:
        Label1[1] = caption, Text1 = entry, Label6 = unit;
        break;
    case TextBox::Text2:
        Label2[1] = caption, Text2 = entry, Label7 = unit;
        break;
    case TextBox::Text3:
        Label3 = caption, Text3 = entry, Label8 = unit;
        break;
    case TextBox::Text4:
        Label4 = caption, Text4 = entry, Label9 = unit;
        break;
    case TextBox::Text5:
        Label1[0] = caption, Text5 = entry, Label5 = unit;
        break;
    case TextBox::Text6:
        Label1[3] = caption, Text6 = entry, Label16 = unit;
        break;
    }
}

void Form2::BuildChartAndButtons()
{
    const QFont m1575 = DesignFont(MeiryoFamily(), 15.75);
    const QFont m1425 = DesignFont(MeiryoFamily(), 14.25);

    Picture3 = new SpectrumChart(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setFont(DesignFont(TimesFamily(), 15.75));
    Picture3->setGeometry(TwipsRect(6600, 840, 7575, 5895));

    Command5 = MakeButton(this, "Command5", QStringLiteral("OK"), TwipsRect(6600, 6840, 5415, 615),
                          m1575, kButtonYellow);
    Command3 = MakeButton(this, "Command3", CaptionOf("Command3"),
                          TwipsRect(12600, 6840, 1575, 615), m1425, kButtonYellow);

    // From (840, 7800) to (14160, 7800) twips, both ends included, in the window text colour.
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameStyle(QFrame::HLine | QFrame::Plain);
    Line1->setLineWidth(1);
    Line1->setGeometry(TwipsToPixels(840), TwipsToPixels(7800),
                       TwipsToPixels(14160) - TwipsToPixels(840) + 1, 1);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(TwipsRect(9240, 10680, 480, 480));
    Picture1->setFocusPolicy(Qt::StrongFocus);
    Picture1->setPixmap(Picture1Image(Picture1->size(), devicePixelRatioF()));

    Command2 = MakeButton(this, "Command2", QStringLiteral("END"), TwipsRect(13560, 10680, 1095, 465),
                          m1425, kButtonYellow);
    Command2->setToolTip(FromUtf8(StaticToolTipOf("Command2")));
}

void Form2::BuildResults()
{
    const QFont m18 = DesignFont(MeiryoFamily(), 18);
    const QFont m1575 = DesignFont(MeiryoFamily(), 15.75);
    const QFont m1125 = DesignFont(MeiryoFamily(), 11.25);
    constexpr auto kOpaque = LabelBackground::Opaque;

    // The quantity in ASCII double quotation marks (U+0022).
    Label23 = MakeLabel(this, "Label23",
                        QStringLiteral("線源（Ｘ線焦点）から 1 m 離れた空間におけるＸ線 \"量\""),
                        TwipsPoint(2040, 8040), m18, kBlue, kOpaque);

    Label12 = MakeLabel(this, "Label12", CaptionOf("Label12"), TwipsPoint(1320, 8760), m1575,
                        kBlack, kOpaque);
    Label13 = MakeLabel(this, "Label13", CaptionOf("Label13"), TwipsPoint(3840, 8760), m1575,
                        kBlack, kOpaque);
    Label10 = MakeLabel(this, "Label10", CaptionOf("Label10"), TwipsPoint(6480, 8760), m1575,
                        kBlack, kOpaque);
    Label15 = MakeLabel(this, "Label15", CaptionOf("Label15"), TwipsPoint(9120, 8760), m1575,
                        kBlack, kOpaque);
    Label24 = MakeLabel(this, "Label24", CaptionOf("Label24"), TwipsPoint(11640, 8520), m1575,
                        kBlack, kOpaque);
    Label14 = MakeLabel(this, "Label14", CaptionOf("Label14"), TwipsPoint(11640, 8880), m1575,
                        kBlack, kOpaque);

    Label25 = MakeLabel(this, "Label25", QStringLiteral("C/kg"), TwipsPoint(1800, 9360), m1575,
                        kBlack, kOpaque);
    Label26 = MakeLabel(this, "Label26", QStringLiteral("Gy"), TwipsPoint(4560, 9360), m1575, kBlack,
                        kOpaque);
    Label27 = MakeLabel(this, "Label27", QStringLiteral("Gy"), TwipsPoint(7200, 9360), m1575, kBlack,
                        kOpaque);
    Label28 = MakeLabel(this, "Label28", QStringLiteral("cm"), TwipsPoint(9720, 9360), m1575, kBlack,
                        kOpaque);
    Label29 = MakeLabel(this, "Label29", QStringLiteral("J/cm"), TwipsPoint(12240, 9360), m1575,
                        kBlack, kOpaque);
    // Exponents: smaller text level with the top of the unit.
    Label30 = MakeLabel(this, "Label30", QStringLiteral("-2"), TwipsPoint(10245, 9360), m1125, kBlack,
                        kOpaque);
    Label31 = MakeLabel(this, "Label31", QStringLiteral("2"), TwipsPoint(13035, 9360), m1125, kBlack,
                        kOpaque);

    struct Value {
        QLabel** label;
        const char* name;
        int left;
    };
    for (const Value& v : {Value{&Label20, "Label20", 1080}, Value{&Label19, "Label19", 3720},
                           Value{&Label21, "Label21", 6360}, Value{&Label17, "Label17", 9000},
                           Value{&Label18, "Label18", 11640}}) {
        QLabel* box = new QLabel(this);
        box->setObjectName(QString::fromLatin1(v.name));
        box->setTextFormat(Qt::PlainText);
        box->setFont(m1575);
        box->setAlignment(Qt::AlignCenter);
        box->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        SetBackground(box, kWhite);
        box->setGeometry(TwipsRect(v.left, 9960, 2175, 495));
        // The values can be selected with the mouse; the menu copies all five.
        box->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->setContextMenuPolicy(Qt::ActionsContextMenu);
        *v.label = box;
    }
    CopyResultsAction = new QAction(CaptionOf("CopyResults"), this);
    CopyResultsAction->setShortcut(QKeySequence::Copy);
    CopyResultsAction->setShortcutContext(Qt::WindowShortcut);
    addAction(CopyResultsAction);
    for (QLabel* box : {Label20, Label19, Label21, Label17, Label18})
        box->addAction(CopyResultsAction);
    connect(CopyResultsAction, &QAction::triggered, this, [this] { CopyResults(); });

    Label32 = MakeLabel(this, "Label32", QStringLiteral("="), TwipsPoint(3360, 9960), m1575, kBlack,
                        kOpaque);
    Label33 = MakeLabel(this, "Label33", QStringLiteral("="), TwipsPoint(6000, 9960), m1575, kBlack,
                        kOpaque);
    Label34 = MakeLabel(this, "Label34", QStringLiteral("="), TwipsPoint(8640, 9960), m1575, kBlack,
                        kOpaque);
    Label35 = MakeLabel(this, "Label35", QStringLiteral("="), TwipsPoint(11280, 9960), m1575, kBlack,
                        kOpaque);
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
        warning_(QStringLiteral("%1 を読めません。\n\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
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

void Form2::SetTabOrder()
{
    // Each option group is one stop: only its selected button takes the focus by Tab.
    KeepOneTabStop({Option7, Option8, Option9});
    KeepOneTabStop({Option5, Option4});
    const QWidget* const order[] = {Picture3, Text4,   Text3,   Text2,    Text1, Command3,
                                    Text5,    Option7, Option8, Option9,  Command5, Command2,
                                    Text6,    Option5, Option4, Picture1};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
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
    // A text box's own selection is what Ctrl+C copies there.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && edit->hasSelectedText()) {
        edit->copy();
        return;
    }
    model_.CopyResults();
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

QLineEdit* Form2::TextBoxWidget(TextBox box) const
{
    switch (box) {
    case TextBox::Text1:
        return Text1;
    case TextBox::Text2:
        return Text2;
    case TextBox::Text3:
        return Text3;
    case TextBox::Text4:
        return Text4;
    case TextBox::Text5:
        return Text5;
    case TextBox::Text6:
        return Text6;
    }
    return Text1;
}

QLabel* Form2::ResultWidget(ResultLabel label) const
{
    switch (label) {
    case ResultLabel::Label17:
        return Label17;
    case ResultLabel::Label18:
        return Label18;
    case ResultLabel::Label19:
        return Label19;
    case ResultLabel::Label20:
        return Label20;
    case ResultLabel::Label21:
        return Label21;
    }
    return Label17;
}

std::string Form2::Text(TextBox box) const { return TextBoxWidget(box)->text().toStdString(); }

void Form2::SetText(TextBox box, std::string_view text) { TextBoxWidget(box)->setText(FromUtf8(text)); }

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
    ResultWidget(label)->setText(FromUtf8(text));
}

void Form2::DrawChartFrame() { Picture3->DrawChartFrame(); }

Form9& Form2::Dialog9()
{
    // Made on its first opening; afterwards only hidden and shown again.
    if (!form9_)
        form9_ = std::make_unique<Form9>(model_);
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
    if (form9_)
        form9_->hide();
}

void Form2::CopyText(std::string_view text) { QGuiApplication::clipboard()->setText(FromUtf8(text)); }

void Form2::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program at once, also while the dialog is open.
    event->accept();
    end_();
}

}  // namespace tavolin
