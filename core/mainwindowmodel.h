#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "beamquality.h"
#include "calculation.h"
#include "inputtable.h"
#include "layouttable.h"
#include "measureddialogmodel.h"
#include "spectrumcsv.h"

namespace tavolin {

class Module1;
class Window;

// The data files whose tables Module1 holds, as the user is told of them: the attenuation file
// and the tube output file by their paths or names, and whether the output table is the typical
// one shipped with the program.
struct DataFilesInUse {
    std::string attenuation;  // as the beam-quality view names it
    std::string output;       // the same
    std::string outputName;   // as the output option's tool tip names it
    bool outputShipped = true;
    // Their SHA-256 digests, for the header of an exported spectrum; empty when not known.
    std::string attenuationSha256;
    std::string outputSha256;
};

// What the beam-quality view shows: the figures of the spectrum on the chart, the inputs of the
// OK that produced it as a person reads them, and the data files it was computed with, a line
// each.
struct BeamQualityView {
    BeamQuality quality;
    std::string conditions;
    std::string dataFiles;

    // The two as the view shows them, each under its heading; empty when there is none.
    std::string ConditionsText() const
    {
        return conditions.empty() ? std::string() : Headed("Conditions.Heading", conditions);
    }
    std::string DataFilesText() const
    {
        return dataFiles.empty() ? std::string() : Headed("DataFiles.Heading", dataFiles);
    }
    // A heading of kControlCaptions over its lines.
    static std::string Headed(std::string_view heading, const std::string& lines)
    {
        return std::string(ControlCaptionOf(heading)) + "\n" + lines;
    }
};

// The beam-quality figures as the view shows them, in the order HVL1, HVL2, homogeneity, mean
// and effective energy, each in its format of the figure table, "—" for one that does not exist.
std::array<std::string, 5> BeamQualityTexts(const BeamQuality& quality);

// Everything the main window (Form2) and its measured-exposure dialog decide but do not draw,
// without a toolkit: which options are checked and what Module1 is told of them, what the chart
// menu enables, the record of the OK in force and the measured entry in force, the tool tips,
// the copied results, the spectrum CSV and the beam-quality view. The desktop window and the
// page hand each user action to it and draw what it tells their Window, in that order.
class MainWindowModel {
public:
    MainWindowModel(Module1& module1, Window& window);

    MainWindowModel(const MainWindowModel&) = delete;
    MainWindowModel& operator=(const MainWindowModel&) = delete;

    // Where the chart's menu is: on the chart (the desktop's context menu), or as buttons below
    // it (the page). Its tool tip says so.
    enum class ChartMenu { ContextMenu, ButtonsBelow };

    // The tool tips and menus of a window just built, before any data file is loaded.
    void Build(ChartMenu menu = ChartMenu::ContextMenu);

    // Module1 holds the tables of `files` (loaded at start-up): the empty chart and the defaults.
    void Start(const DataFilesInUse& files);

    // Module1 holds tables of other files now: the tool tips name them, and the beam-quality view
    // of the next OK (that of the OK in force keeps the files it was computed with).
    void DataFilesChanged(const DataFilesInUse& files);

    // A data file loaded while the program runs, in place of the table in use: as DataFilesChanged,
    // and the results and curves of the old table go as at start-up (the chart empty, its menu
    // waiting for the next OK, the labels blank); the boxes and options stay.
    void DataFileLoaded(const DataFilesInUse& files);

    // The main window's buttons and options.
    void ClickOk();                     // Command5
    void ClickReset();                  // Command3
    void ClickRectifier(int type);      // Option7, Option8, Option9: type 1, 2, 3
    void ClickOutputData();             // Option5
    void ClickMeasured();               // Option4: the source switches and the dialog opens
    // Option5 selected from code, with the same effect as its click.
    void SelectOutputData();

    // A click on a button or option by its designer name, for a front end that names its
    // controls so (the page): "Command5", "Command3", "Option7", "Option8", "Option9", "Option5",
    // "Option4", "Form9.Option1".."Form9.Option3", "Form9.Command1" (with the dialog's entry as it
    // stands), "Form9.Command2". False for any other name, which changes nothing.
    bool ClickNamed(std::string_view name, std::string_view dialogEntry = {});

    // The measured-exposure dialog's events.
    void DialogUnit(MeasuredUnit unit);         // Form9's Option1..3
    void DialogOk(std::string_view entry);      // Form9's Command1 with the entry as it stands
    void DialogCancel();                        // Form9's Command2
    void DialogClosed();                        // closed by the window system

    // Ctrl+C and the results' menu, with the text the user selected in a result box (empty for
    // none): that text onto the clipboard, else the five results as shown, for a spreadsheet;
    // while they are blank, a warning (NothingToCopy) and the clipboard as it was.
    void CopyResults(std::string_view selection = {});

    // The chart menu. Each works on the spectrum on the chart, the one of the OK in force, and
    // gives nothing while the menu is disabled (before the first accepted OK and after a reset).
    bool ChartMenuEnabled() const { return chartMenuEnabled_; }
    // The spectrum CSV headed by the comment lines of that OK.
    std::optional<std::string> SpectrumCsvFile() const;
    // The beam-quality view, or nothing after the warning that the spectrum gives none.
    std::optional<BeamQualityView> BeamQualityOfChart();
    // The chart menu's export entry (ExportSpectrum): that OK's spectrum in a format of
    // kSpectrumFormats (by key), as tavolin-calc --export writes it; nothing for an unknown key.
    std::optional<std::string> SpectrumExportFile(std::string_view format) const;

    // The chart menu's import entry (ImportSpectrum): a spectrum file's text (two columns, energy
    // in keV and fluence per bin, or the SpekPy export) drawn over the chart in another colour,
    // and the view of its beam quality. Any time after start-up, the chart menu enabled or not; on a
    // file that is no spectrum, or a spectrum without beam quality, one warning and nothing.
    std::optional<BeamQualityView> ImportSpectrum(std::string_view text, std::string_view name);

    // The inputs, exposure and results of the OK that produced the spectrum on the chart.
    const std::optional<OkRecord>& LastOk() const { return lastOk_; }
    // The measured value as the dialog last accepted it ("2 R"), while it is the one in force.
    std::string MeasuredEntry() const { return measured_.MeasuredText(); }
    const MeasuredDialogModel& MeasuredDialog() const { return dialog_; }
    // The data files whose tables Module1 holds now.
    const DataFilesInUse& DataFiles() const { return dataFiles_; }

private:
    void ApplyDefaults();
    void SetChartMenuEnabled(bool enabled);
    void BlankLabels();
    // The tool tip of "実測値を直接入力": ExposureAt1m and where it came from.
    void ShowExposureAt1m(std::string_view origin);

    Module1& module1_;
    Window& window_;
    MeasuredDialogModel dialog_;
    bool chartMenuEnabled_ = false;
    std::optional<OkRecord> lastOk_;
    OkInputs measured_;  // the entry the dialog last accepted and its unit, while it is in force
    // ExposureAt1m is the output table's, from the last OK on it, and no entry was accepted since.
    bool tableValueInForce_ = false;
    // What Module1 computed the OK in force from, for computing it again: as lastOk_'s inputs,
    // but with the source Module1 used where the record names the table its value came from.
    OkInputs lastOkComputedFrom_;
    std::string dataFilesText_;
    DataFilesInUse dataFiles_;
    // What the beam quality of the OK in force is computed with: the data files as they were
    // named then, and the tables of air and aluminium then in force.
    std::string lastOkDataFiles_;
    Grid lastOkMuEnAir_{};
    Grid lastOkMuAl_{};
    // The result labels as last written: blank, or the formatted results of the OK in force.
    std::array<std::string, kResultLabelCount> labels_{};
};

}  // namespace tavolin
