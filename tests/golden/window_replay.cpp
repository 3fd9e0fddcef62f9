// Replays a table of user actions on the main window (offscreen) and writes down what the
// window shows after each: the warnings in the order they were shown, the boxes, which options
// are checked, the tool tips, what the chart menu enables, the results, the curves on the
// chart, the measured-exposure dialog, and every Module1 variable; for the copy, the CSV save
// and the beam-quality view also what they give. With --check the record is compared with a
// committed one.
//
//   window_replay DATA_DIR ACTIONS [--out FILE] [--check GOLDEN] [--calls-out FILE] [--calls-check GOLDEN]
//
// The calls record holds, for each action, the calls Module1 and the window model made on the
// window, as the page's module gives them to the page (web/tests/actions_test.js compares the
// page's with it): the data files' directories are left out of the texts, and the chart's tool tip, which
// names where its menu is and so differs between the two by design, is not written down.
//
// One action a line, fields separated by tabs; '#' starts a comment line.
//   case ID [own-output]   a fresh window loaded from DATA_DIR; with own-output an own tube
//                          output table (the shipped one with its first figure changed) is
//                          found first
//   type N TEXT            the user types TEXT into box TextN (written down with the next step)
//   entry TEXT             the user types TEXT into the dialog's entry
//   click NAME             a mouse click on Command5, Command3, Option4, Option5, Option7..9 or
//                          on the dialog's Form9.Option1..3, Form9.Command1, Form9.Command2
//   close                  the window system closes the dialog
//   copy | csv | quality   Ctrl+C, the chart menu's CSV save, its beam-quality view

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include "beamqualitydialog.h"
#include "form2.h"
#include "form9.h"
#include "module1.h"
#include "module1dump.h"
#include "pushbutton.h"
#include "recordcompare.h"
#include "recordingwindow.h"
#include "spectrumchart.h"
#include "uitestsupport.h"

namespace {

using namespace tavolin;

std::string Hex64(std::uint64_t h)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// The window of one case, with what it showed since the last step.
struct WindowCase {
    QTemporaryDir ownDir;
    WindowCallRecord recorder;
    std::unique_ptr<Form2> form;
    QStringList warnings;
    QString savePath;
    // Directories named in the window's texts, put in words so that the record is portable.
    std::vector<std::pair<QString, QString>> places;

    std::string Portable(QString text) const
    {
        for (const auto& [dir, word] : places)
            text.replace(dir, word);
        return RecordingWindow::Escaped(text.toStdString());
    }
};

bool WriteOwnOutputTable(const QString& shippedDir, const QString& ownDir)
{
    QFile in(shippedDir + QStringLiteral("/default-output.op"));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = in.readAll();
    // The first output figure of constant potential, 40 kV: an own tube's table.
    const qsizetype at = text.indexOf("3.2298e-07");
    if (at < 0)
        return false;
    text.replace(at, 10, "3.3000e-07");
    QFile out(ownDir + QStringLiteral("/default-output.op"));
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
}

QAbstractButton* Button(const WindowCase& c, const std::string& name)
{
    Form2& f = *c.form;
    Form9* d = f.MeasuredExposureDialog();
    if (name == "Command5") return f.Command5;
    if (name == "Command3") return f.Command3;
    if (name == "Option4") return f.Option4;
    if (name == "Option5") return f.Option5;
    if (name == "Option7") return f.Option7;
    if (name == "Option8") return f.Option8;
    if (name == "Option9") return f.Option9;
    if (!d)
        return nullptr;
    if (name == "Form9.Option1") return d->Option1;
    if (name == "Form9.Option2") return d->Option2;
    if (name == "Form9.Option3") return d->Option3;
    if (name == "Form9.Command1") return d->Command1;
    if (name == "Form9.Command2") return d->Command2;
    return nullptr;
}

void WriteWindow(WindowCase& c, std::ostream& out)
{
    Form2& f = *c.form;
    for (const QString& w : c.warnings)
        out << "  warning " << c.Portable(w) << '\n';
    c.warnings.clear();
    out << "  boxes";
    for (int b = 0; b < 6; ++b)
        out << " [" << RecordingWindow::Escaped(f.Text(static_cast<TextBox>(b))) << ']';
    out << "\n  checked";
    for (QRadioButton* o : {f.Option7, f.Option8, f.Option9, f.Option5, f.Option4})
        if (o->isChecked())
            out << ' ' << o->objectName().toStdString();
    out << "\n  tip Option4 " << c.Portable(f.Option4->toolTip()) << "\n  tip Option5 "
        << c.Portable(f.Option5->toolTip()) << "\n  enabled";
    for (QAction* a : {f.SaveCsvAction, f.SaveImageAction, f.BeamQualityAction, f.CopyResultsAction})
        out << ' ' << a->isEnabled();
    out << "\n  results";
    for (QLabel* l : {f.Label17, f.Label18, f.Label19, f.Label20, f.Label21})
        out << " [" << RecordingWindow::Escaped(l->text().toStdString()) << ']';
    out << "\n  chart curves " << f.Picture3->CurveCount() << '\n';
    const Form9* d = f.MeasuredExposureDialog();
    if (d && d->isVisible()) {
        out << "  dialog shown checked";
        for (QRadioButton* o : {d->Option1, d->Option2, d->Option3})
            if (o->isChecked())
                out << ' ' << o->objectName().toStdString();
        out << " unit " << d->Label6->text().toStdString() << " entry ["
            << RecordingWindow::Escaped(d->Text1->text().toStdString()) << "]\n";
    } else {
        out << "  dialog hidden\n";
    }
    std::ostringstream m;
    DumpModule1Variables(f.Model(), m);
    std::istringstream lines(m.str());
    for (std::string line; std::getline(lines, line);)
        out << "  " << line << '\n';
}

std::string ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

void WriteCalls(WindowCase& c, std::ostream& calls)
{
    for (std::string line : c.recorder.TakeLog()) {
        if (line.rfind("tooltip Picture3 ", 0) == 0)
            continue;
        for (const auto& place : c.places) {
            const std::string dir = place.first.toStdString() + "/";
            for (auto at = line.find(dir); at != std::string::npos; at = line.find(dir, at))
                line.erase(at, dir.size());
        }
        calls << "  " << line << '\n';
    }
}

bool Replay(const QString& dataDir, const std::string& actionsPath, std::ostream& out, std::ostream& calls)
{
    std::ifstream in(actionsPath, std::ios::binary);
    if (!in) {
        std::cerr << "window_replay: cannot read " << actionsPath << '\n';
        return false;
    }
    std::unique_ptr<WindowCase> c;
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = TabFields(line);
        const auto bad = [&](const std::string& why) {
            std::cerr << actionsPath << ':' << lineNo << ": " << why << '\n';
            return false;
        };
        if (f[0] == "case") {
            if (f.size() < 2 || f.size() > 3 || (f.size() == 3 && f[2] != "own-output"))
                return bad("case takes an id and optionally own-output");
            c = std::make_unique<WindowCase>();
            c->form = std::make_unique<Form2>(&c->recorder);
            WindowCase* wc = c.get();
            c->form->SetWarningFunction([wc](const QString& text) { wc->warnings << text; });
            c->form->SetStartupErrorFunction([wc](const QString& text) { wc->warnings << text; });
            c->form->SetEndFunction([] {});
            c->savePath = c->ownDir.filePath(QStringLiteral("saved.csv"));
            c->form->SetFileNameFunction([wc](const QString&, const QString&, const QString&) { return wc->savePath; });
            std::vector<std::filesystem::path> places;
            if (f.size() == 3) {
                if (!WriteOwnOutputTable(dataDir, c->ownDir.path()))
                    return bad("cannot write the own output table");
                places.push_back(QDir(c->ownDir.path()).canonicalPath().toStdString());
            }
            places.push_back(QDir(dataDir).canonicalPath().toStdString());
            c->places = {{QDir(c->ownDir.path()).canonicalPath(), QStringLiteral("<own>")},
                         {QDir(dataDir).canonicalPath(), QStringLiteral("<data>")}};
            const bool loaded = c->form->Load(places);
            c->form->show();
            out << "case " << f[1] << "\nstep load " << (loaded ? "true" : "false") << '\n';
            calls << "case " << f[1] << "\nstep load\n";
            WriteCalls(*c, calls);
            WriteWindow(*c, out);
            continue;
        }
        if (!c)
            return bad("action before the first case");
        if (f[0] == "type" && f.size() == 3 && f[1].size() == 1 && f[1][0] >= '1' && f[1][0] <= '6') {
            c->form->SetText(static_cast<TextBox>(f[1][0] - '1'), f[2]);
            continue;
        }
        if (f[0] == "entry" && f.size() == 2) {
            Form9* d = c->form->MeasuredExposureDialog();
            if (!d)
                return bad("entry before the dialog was opened");
            d->Text1->setText(QString::fromStdString(f[1]));
            continue;
        }
        out << "step " << line << '\n';
        calls << "step " << line << '\n';
        if (f[0] == "click" && f.size() == 2) {
            QAbstractButton* b = Button(*c, f[1]);
            if (!b)
                return bad("no button " + f[1]);
            test::Click(b);
        } else if (f[0] == "close" && f.size() == 1) {
            Form9* d = c->form->MeasuredExposureDialog();
            if (!d)
                return bad("close before the dialog was opened");
            d->close();
        } else if (f[0] == "copy" && f.size() == 1) {
            QGuiApplication::clipboard()->setText(QStringLiteral("(nothing copied)"));
            c->form->CopyResultsAction->trigger();
            out << "  clipboard " << RecordingWindow::Escaped(QGuiApplication::clipboard()->text().toStdString())
                << '\n';
        } else if (f[0] == "csv" && f.size() == 1) {
            QFile::remove(c->savePath);
            c->form->SaveCsvAction->trigger();
            if (!QFile::exists(c->savePath))
                out << "  csv none\n";
            const std::string csv = ReadAll(c->savePath);
            // The comment lines in full, the table as its hash.
            std::istringstream s(csv);
            std::string table;
            for (std::string l; std::getline(s, l);) {
                const std::string program = "# Tavolin ";
                if (l.rfind(program, 0) == 0 && l.find(':') != std::string::npos)
                    out << "  csv " << program << "<version>" << RecordingWindow::Escaped(l.substr(l.find(':'))) << '\n';
                else if (l.rfind("# ", 0) == 0)
                    out << "  csv " << RecordingWindow::Escaped(l) << '\n';
                else if (l.rfind("# ", 0) != 0)
                    table += l + '\n';
            }
            if (!csv.empty())
                out << "  csv table fnv1a:" << Hex64(RecordingWindow::HashBytes(table.data(), table.size()))
                << " bytes:" << table.size() << '\n';
        } else if (f[0] == "quality" && f.size() == 1) {
            c->form->BeamQualityAction->trigger();
            BeamQualityDialog* q = c->form->QualityDialog();
            if (q && q->isVisible()) {
                for (QLabel* l : {q->Hvl1Value, q->Hvl2Value, q->HomogeneityValue, q->MeanEnergyValue,
                                  q->EffectiveEnergyValue, q->ConditionsText, q->DataFilesText})
                    if (!l->isHidden())
                    out << "  quality " << l->objectName().toStdString() << ' ' << c->Portable(l->text())
                        << '\n';
                q->reject();
            } else {
                out << "  quality none\n";
            }
        } else {
            return bad("unknown action");
        }
        WriteCalls(*c, calls);
        WriteWindow(*c, out);
    }
    return true;
}

}  // namespace

// 0 when `now` matches the record at `goldenPath` (byte for byte, or closely where this build's
// numbers may differ in their last bits: recordcompare.h), else 1 after the first differing line.
int Check(const std::string& goldenPath, const std::string& now)
{
    std::ifstream golden(goldenPath, std::ios::binary);
    std::ostringstream g;
    g << golden.rdbuf();
    if (g.str() == now) {
        std::cout << "window_replay: identical to " << goldenPath << '\n';
        return 0;
    }
    // The record was made with the kernel's x86-64-v3 code (recordcompare.h).
    const std::string recordedKernel = "x86-64-v3";
    const RecordComparison comparison = ComparisonFor(recordedKernel);
    std::cout << "window_replay: " << DescribeComparison(comparison, recordedKernel) << '\n';
    // The first differing line with its case.
    bool differs = false;
    std::istringstream a(g.str()), b(now);
    std::string la, lb, caseLine;
    for (int n = 1;; ++n) {
        const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
        if (!ha && !hb)
            break;
        if (hb && lb.rfind("case ", 0) == 0)
            caseLine = lb;
        if (!ha || !hb || !LinesMatch(la, lb, comparison)) {
            std::cout << "window_replay: differs from " << goldenPath << " at line " << n << " (" << caseLine
                      << ")\n  recorded:   " << (ha ? la : "(end)") << "\n  this build: " << (hb ? lb : "(end)")
                      << '\n';
            differs = true;
            break;
        }
    }
    if (!differs)
        std::cout << "window_replay: close to " << goldenPath << '\n';
    return differs ? 1 : 0;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    test::PrepareApplication();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string outPath, checkPath, callsOutPath, callsCheckPath;
    std::vector<std::string> positional;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--out" && k + 1 < args.size())
            outPath = args[++k];
        else if (args[k] == "--check" && k + 1 < args.size())
            checkPath = args[++k];
        else if (args[k] == "--calls-out" && k + 1 < args.size())
            callsOutPath = args[++k];
        else if (args[k] == "--calls-check" && k + 1 < args.size())
            callsCheckPath = args[++k];
        else
            positional.push_back(args[k]);
    }
    if (positional.size() != 2) {
        std::cerr << "usage: window_replay DATA_DIR ACTIONS [--out FILE] [--check GOLDEN] [--calls-out FILE] "
                     "[--calls-check GOLDEN]\n";
        return 2;
    }
    std::ostringstream record, calls;
    if (!Replay(QString::fromStdString(positional[0]), positional[1], record, calls))
        return 2;
    for (const auto& [path, text] : {std::pair{outPath, record.str()}, std::pair{callsOutPath, calls.str()}}) {
        if (path.empty())
            continue;
        std::ofstream out(path, std::ios::binary);
        out << text;
        if (!out.flush()) {
            std::cerr << "window_replay: cannot write " << path << '\n';
            return 2;
        }
    }
    if (checkPath.empty() && outPath.empty() && callsOutPath.empty() && callsCheckPath.empty())
        std::cout << record.str();
    int status = 0;
    if (!checkPath.empty())
        status = std::max(status, Check(checkPath, record.str()));
    if (!callsCheckPath.empty())
        status = std::max(status, Check(callsCheckPath, calls.str()));
    return status;
}
