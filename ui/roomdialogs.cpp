/*
 * Puts two actions on the chart and opens a dialog for each. A dialog is created once and reused,
 * and its raw pointer is not deleted here.
 */
#include "roomdialogs.h"

#include <QAction>
#include <QWidget>

#include "controlcaption.h"
#include "examtabledialog.h"
#include "mainwindowmodel.h"
#include "module1.h"
#include "qacomparisondialog.h"

namespace tavolin {

RoomDialogs::RoomDialogs(QWidget* chart, QWidget* owner, const Module1& module1, const MainWindowModel& model)
    : ExamTableAction(new QAction(CaptionOf("ShowExamTable"), chart)),
      QaAction(new QAction(CaptionOf("ShowQa"), chart)),
      owner_(owner),
      module1_(module1),
      model_(model)
{
    ExamTableAction->setObjectName(QStringLiteral("ExamTableAction"));
    QaAction->setObjectName(QStringLiteral("QaAction"));
    chart->addActions({ExamTableAction, QaAction});
    // The lambdas hold this, while the connection lasts as long as the action, so this object must
    // live while the actions can be triggered.
    QObject::connect(ExamTableAction, &QAction::triggered, ExamTableAction, [this] { ShowExamTable(); });
    QObject::connect(QaAction, &QAction::triggered, QaAction, [this] { ShowQa(); });
}

void RoomDialogs::ShowExamTable()
{
    // The lambda asks the model for its data files at each call instead of fixing them now.
    if (!exams_)
        exams_ = new ExamTableDialog(owner_, module1_.Tables, [this] { return model_.DataFiles(); });
    exams_->Show();
}

void RoomDialogs::ShowQa()
{
    // Reuse keeps the typed entries, but the rectifier is passed again at each opening.
    if (!qa_)
        qa_ = new QaComparisonDialog(owner_, module1_.Tables);
    // The rectifier chosen in the main window; 0 before any choice is the default, constant potential.
    qa_->Show(module1_.RectifierType == 0 ? 1 : module1_.RectifierType);
}

}  // namespace tavolin
