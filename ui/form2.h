#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "datalocation.h"
#include "formwidgets.h"
#include "mainwindowmodel.h"
#include "module1.h"
#include "spectrumcsv.h"
#include "window.h"
#include "windowcallrecord.h"

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tavolin {

class BeamQualityDialog;
class EntranceDoseDialog;
class Form9;
class PushButton;
class RoomDialogs;
class SpectrumChart;

// The main window: tube settings on the left, the spectrum chart on the right, the
// exposure source below the settings, OK and reset under the chart and the five results
// at the bottom. It owns the program's one Module1 and the model of the two windows, and is
// the Window both read and write: it builds the controls, hands each event to the model and
// draws what the model and Module1 say. It holds no calculation and no rule of its own.
class Form2 : public QWidget, public Window {
public:
    // With a `recorder`, Module1 and the model talk to it, and it hands each call on to this
    // window after writing it down (the tests that compare the window's calls with the page's).
    explicit Form2(WindowCallRecord* recorder = nullptr);
    ~Form2() override;

    // The Load event: loads each data file from the first of `places` that holds it,
    // draws the empty chart and applies the defaults. When a file is found nowhere, or one
    // cannot be read, it reports that through the start-up error function and returns
    // false; the window must then not be shown.
    bool Load(const std::vector<std::filesystem::path>& places);
    // The same with the data files already looked for and read (by FindDataFiles).
    bool Load(const FoundDataFiles& found);

    // Replaceable so that tests never block on a modal box nor leave the process. The
    // defaults show the program's message boxes and leave the event loop with status 0.
    void SetWarningFunction(std::function<void(const QString&)> warning);
    void SetStartupErrorFunction(std::function<void(const QString&)> startupError);
    void SetEndFunction(std::function<void()> end);
    // Asks for the name of a file to save: caption, suggested name ("spectrum.csv"), name
    // filter. Returns the chosen path, or the empty text when the user cancels. The default
    // is a QFileDialog save dialog.
    using FileNameFunction =
        std::function<QString(const QString& caption, const QString& suggested, const QString& filter)>;
    void SetFileNameFunction(FileNameFunction fileName);
    // Asks for the name of an exported spectrum: caption and one name filter per format of
    // kSpectrumFormats. Returns the chosen path and the index of the filter chosen with it (the
    // format), or the empty text when the user cancels. The default is a QFileDialog.
    using ExportFileNameFunction = std::function<std::pair<QString, int>(const QString& caption, const QStringList& filters)>;
    void SetExportFileNameFunction(ExportFileNameFunction fileName);
    // Asks for a file to open: caption and name filter. The empty text when the user cancels.
    using OpenFileNameFunction = std::function<QString(const QString& caption, const QString& filter)>;
    void SetOpenFileNameFunction(OpenFileNameFunction fileName);

    Module1& Model() { return module1_; }
    MainWindowModel& WindowModel() { return model_; }
    // The measured exposure dialog, or null before its first opening.
    Form9* MeasuredExposureDialog() const { return form9_.get(); }
    // The beam quality dialog, or null before its first opening.
    BeamQualityDialog* QualityDialog() const { return beamQuality_; }
    EntranceDoseDialog* DoseDialog() const { return entranceDose_; }
    // The chart menu's exam-table and QA entries and their dialogs.
    RoomDialogs& Room() const { return *roomDialogs_; }


    // Selects the output table (Option5) from code, with the same effect as its click.
    void SelectOption5();

    std::string Text(TextBox box) const override;
    void SetText(TextBox box, std::string_view text) override;
    void ShowWarning(std::string_view message) override;
    void PlotSpectrum(const Grid& spectrum, double peak) override;
    void PlotImportedSpectrum(const Grid& spectrum, double peak) override;
    void DoEvents() override;
    void SetResult(ResultLabel label, std::string_view text) override;
    void DrawChartFrame() override;
    void SetToolTip(Control control, std::string_view text) override;
    void SetEnabled(Control control, bool enabled) override;
    void SetChecked(Control control) override;
    void SetControlText(Control control, std::string_view text) override;
    void ShowDialog(Dialog dialog) override;
    void HideDialog(Dialog dialog) override;
    void CopyText(std::string_view text) override;

    // The widgets as the layout table (layouttable.h) makes them, by designer name.
    const FormWidgets& Widgets() const { return *widgets_; }

    // The input boxes, one per row of kInputRows, by TextBox; the result boxes by ResultLabel.
    std::array<QLineEdit*, kTextBoxCount> TextBoxes{};
    std::array<QLabel*, kResultLabelCount> ResultBoxes{};
    // The controls the window itself works with, by their designer names.
    QLineEdit*& Text1 = TextBoxes[Index(TextBox::Text1)];
    QLineEdit*& Text2 = TextBoxes[Index(TextBox::Text2)];
    QLineEdit*& Text3 = TextBoxes[Index(TextBox::Text3)];
    QLineEdit*& Text4 = TextBoxes[Index(TextBox::Text4)];
    QLineEdit*& Text5 = TextBoxes[Index(TextBox::Text5)];
    QLineEdit*& Text6 = TextBoxes[Index(TextBox::Text6)];
    QLabel*& Label17 = ResultBoxes[Index(ResultLabel::Label17)];
    QLabel*& Label18 = ResultBoxes[Index(ResultLabel::Label18)];
    QLabel*& Label19 = ResultBoxes[Index(ResultLabel::Label19)];
    QLabel*& Label20 = ResultBoxes[Index(ResultLabel::Label20)];
    QLabel*& Label21 = ResultBoxes[Index(ResultLabel::Label21)];
    QGroupBox* Frame2;
    QRadioButton* Option7;
    QRadioButton* Option8;
    QRadioButton* Option9;
    QGroupBox* Frame1;
    QRadioButton* Option4;
    QRadioButton* Option5;
    SpectrumChart* Picture3;
    PushButton* Command5;
    PushButton* Command3;
    QLabel* Picture1;
    PushButton* Command2;
    QLabel* Label23;

    // The chart's context menu. Each works on Module1's Spectrum, the last accepted one, and
    // is enabled only while the chart shows it: from an accepted OK to the next reset.
    QAction* SaveCsvAction;
    QAction* ExportSpectrumAction;  // enabled with SaveCsvAction
    QAction* SaveImageAction;
    QAction* BeamQualityAction;
    QAction* EntranceDoseAction;
    // Draws a spectrum file over the chart and shows its beam quality; always enabled.
    QAction* ImportSpectrumAction;
    // Ctrl+C anywhere in the window but in a text box (which copies its own selection there),
    // and each result's menu: the text selected in a result box, else the five results as
    // shown, with captions and units, for a spreadsheet; a warning while they are blank.
    QAction* CopyResultsAction;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BuildChartMenu();
    void SaveSpectrumAsCsv();
    void ExportSpectrum();
    void ImportSpectrum();
    void SaveChartAsImage();
    void ShowBeamQuality();
    void ShowEntranceDose();
    void CopyResults();
    Form9& Dialog9();
    QWidget* ControlWidget(Control control);
    QAction* ControlAction(Control control) const;


    std::unique_ptr<FormWidgets> widgets_;
    Module1 module1_;
    MainWindowModel model_;
    // A window of this one's (its owner), deleted here before the base class deletes the others.
    std::unique_ptr<Form9> form9_;
    std::function<void(const QString&)> warning_;
    std::function<void(const QString&)> startupError_;
    std::function<void()> end_;
    FileNameFunction fileName_;
    ExportFileNameFunction exportFileName_;
    OpenFileNameFunction openFileName_;
    // A child window of this one, deleted with it.
    BeamQualityDialog* beamQuality_ = nullptr;
    EntranceDoseDialog* entranceDose_ = nullptr;
    std::unique_ptr<RoomDialogs> roomDialogs_;
};

}  // namespace tavolin
