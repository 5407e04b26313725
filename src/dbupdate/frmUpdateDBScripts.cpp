// The database-update window's store maintenance: add, edit, delete, export, duplicate
// removal, and the grid gestures that open or log a row's script.
#include "dbupdate/frmUpdateDB.h"

#include "ui_frmUpdateDB.h"

#include "app/WindowRegistry.h"
#include "dbupdate/frmDoUpdate.h"

#include <QApplication>
#include <QEvent>
#include <QTableView>

#include <utility>

QTableView *frmUpdateDB::grid(int index) const
{
    return index == 0 ? m_ui->lstUpdateView_0 : m_ui->lstUpdateView_1;
}

void frmUpdateDB::wireScriptStore()
{
    connect(m_ui->cmdAddUpdate, &QPushButton::clicked, this, [this] {
        auto *w = new frmDoUpdate;
        w->setAttribute(Qt::WA_DeleteOnClose);
        followSaves(w);
        w->SetViewMode(0);
        w->show();
    });
    connect(m_ui->cmdEditID, &QPushButton::clicked, this, [this] {
        const QModelIndex current = grid(1)->currentIndex();
        followSaves(frmDoUpdate::openFixWindow(QString(), current.isValid() ? m_job.grid[1].cell(current.row(), 0) : QString()));
    });
    for (int index = 0; index < 2; ++index) {
        QTableView *view = grid(index);
        connect(findChild<QPushButton *>(QStringLiteral("cmdDelete_%1").arg(index)), &QPushButton::clicked, this, [this, index] {
            const QModelIndex current = grid(index)->currentIndex();
            whileWorking([&] { m_job.deleteRow(index, current.isValid() ? current.row() : 0); });
        });
        connect(findChild<QPushButton *>(QStringLiteral("cmdExport_%1").arg(index)), &QPushButton::clicked, this,
                [this, index] { whileWorking([&] { m_job.exportGrid(index); }); });
        connect(view, &QAbstractItemView::activated, this, [this, index](const QModelIndex &row) { openRow(index, row.row()); });
        view->viewport()->installEventFilter(this);
    }
    connect(m_ui->cmdDeleteDuplicates, &QPushButton::clicked, this, [this] {
        whileWorking([this] {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_job.deleteDuplicates([this](const QString &script) { m_ui->txtScript->setPlainText(script); });
            QApplication::restoreOverrideCursor();
        });
    });
}

// A script saved into the local store from a script window shows in the local list at once.
void frmUpdateDB::followSaves(frmDoUpdate *w)
{
    connect(w, &frmDoUpdate::saved, this, &frmUpdateDB::scriptSaved, Qt::UniqueConnection);
}

void frmUpdateDB::scriptSaved(int index)
{
    if (index != 1)
        return;
    m_job.StopRequested = false;
    whileWorking([this] { m_job.ListUpdates(0); });
}

// Activating a row opens it read-only in the program's shared script window.
void frmUpdateDB::openRow(int index, int row)
{
    auto *w = qobject_cast<frmDoUpdate *>(windows::get(QStringLiteral("frmDoUpdate")));
    if (!w || row < 0 || row >= m_job.grid[index].rowCount())
        return;
    followSaves(w);
    w->worker().SourceIDX = index;
    w->worker().fields.id = m_job.grid[index].cell(row, 0);
    w->worker().LoadUpdate(QStringLiteral("ID"), index);
    w->showFields();
    w->SetViewMode(1);
    w->show();
    w->raise();
}

void frmUpdateDB::logScriptOfCurrentRow(int index)
{
    const QModelIndex current = grid(index)->currentIndex();
    if (m_job.grid[index].rowCount() == 0 || !current.isValid())
        return;
    m_job.env().write(m_job.grid[index].cell(current.row(), 6));
}

// A mouse button released on a grid writes the row it made current to the log. The second
// release of a double click opens the row instead: logging it again would bring the log
// window over the script window that has just opened.
bool frmUpdateDB::eventFilter(QObject *watched, QEvent *event)
{
    for (int index = 0; index < 2; ++index) {
        if (watched != grid(index)->viewport())
            continue;
        if (event->type() == QEvent::MouseButtonDblClick)
            m_doubleClickRelease = true;
        else if (event->type() == QEvent::MouseButtonRelease && !std::exchange(m_doubleClickRelease, false))
            logScriptOfCurrentRow(index);
    }
    return QWidget::eventFilter(watched, event);
}
