#include "CancelSearchWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace folionix {

namespace {

// 1965 × 750 twips at 15 twips a pixel; a larger font makes the window as large as the button needs.
constexpr QSize DesignSize(131, 50);

} // namespace

// A dialog with an owner is transient for it: it stays above the main window and gets no task-bar
// entry of its own.
CancelSearchWindow::CancelSearchWindow(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmCancelSearch"));
    setModal(false);
    setWindowTitle(tr("Cancel Search"));
    // The scan goes on behind this window; the pointer says so while it rests on it.
    setCursor(Qt::BusyCursor);

    m_cancel = new QPushButton(tr("Cancel Search"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancelSearch"));
    m_cancel->setAccessibleName(tr("Cancel Search"));
    m_cancel->setAccessibleDescription(tr("Stops looking for files in the folders"));
    m_cancel->setCursor(Qt::BusyCursor);
    m_cancel->setDefault(true);
    m_cancel->setAutoDefault(true);
    m_cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_cancel);
    setFixedSize(DesignSize.expandedTo(layout->sizeHint()));

    connect(m_cancel, &QPushButton::clicked, this, &CancelSearchWindow::requestCancel);
}

void CancelSearchWindow::requestCancel()
{
    m_cancelled = true;
    emit cancelRequested();
}

void CancelSearchWindow::reject()
{
    requestCancel();
}

void CancelSearchWindow::closeEvent(QCloseEvent* event)
{
    // The window manager's close is the user's: it cancels like the button. The owner closing it
    // from code at the end of a scan does not.
    if (event->spontaneous())
        requestCancel();
    event->accept();
}

void CancelSearchWindow::showEvent(QShowEvent* event)
{
    centreOnOwner();
    QDialog::showEvent(event);
    m_cancel->setFocus(Qt::OtherFocusReason);
}

void CancelSearchWindow::centreOnOwner()
{
    QRect area;
    if (QWidget* owner = parentWidget(); owner && owner->window()->isVisible())
        area = owner->window()->frameGeometry();
    else if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

} // namespace folionix
