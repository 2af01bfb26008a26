/*
 * Shows a print, preview or export run's progress in a small dialog with fixed colours over a
 * painted backdrop. The run drives it: setFileName, setProgress, DisplayStatus and
 * UpdateStatusPage update the file name, the two bars, the status line and the page label, with
 * the page count read from the surface given by setSurface. Cancel, Escape and the window system's
 * close only set g_bCancelled; they never hide the window.
 */
#include "ProgressWindow.h"

#include "forms/FormArt.h"

#include <EngineState.h>
#include <PrintSurface.h>

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <memory>

namespace folionix {

namespace {

// Fixed colours: a light grey ground with dark blue captions, whatever the desktop's theme.
const QColor Ground(0xE0, 0xE0, 0xE0);
const QColor Caption(0x00, 0x00, 0x40);

QLabel* caption(const QString& text, QWidget* parent)
{
    // Right-aligned and bold in the fixed caption colour, whatever the theme.
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Caption);
    label->setPalette(palette);
    return label;
}

// A bordered value on the window colour: the file's name, the page.
QLabel* valueLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Base);
    label->setForegroundRole(QPalette::Text);
    label->setTextFormat(Qt::PlainText);
    // A long name does not widen the window: it is shortened in the middle (whole in the tooltip).
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 28);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

ProgressWindow::ProgressWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_backdrop(std::make_unique<forms::Backdrop>())
{
    // No close or minimise buttons: only a title bar is requested, so the window can be stopped
    // only through Cancel or reject.
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Folionix"));
    setModal(false);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Ground);
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    auto* name = forms::makeBanner(this);
    name->setObjectName(QStringLiteral("imgApplicationNAme"));
    layout->addWidget(name, 0, Qt::AlignHCenter);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(12, 8, 12, 4);
    grid->setHorizontalSpacing(8);
    m_site = new QProgressBar(this);
    m_site->setObjectName(QStringLiteral("pbrSite"));
    m_site->setAccessibleName(tr("Files"));
    m_fileName = valueLabel("lblFile", this);
    m_fileName->setAccessibleName(tr("File"));
    m_file = new QProgressBar(this);
    m_file->setObjectName(QStringLiteral("pbrFile"));
    m_file->setAccessibleName(tr("Progress in the file"));
    m_page = valueLabel("lblProgressPage", this);
    m_page->setAccessibleName(tr("Page"));
    for (QProgressBar* bar : {m_site, m_file}) {
        bar->setTextVisible(false);
        bar->setMinimumWidth(m_fileName->minimumWidth());
        // Both bars start hidden; setProgress shows them when the run asks.
        bar->hide();
    }
    // A hidden bar keeps its row, so that the window does not jump while a run goes on.
    for (QProgressBar* bar : {m_site, m_file}) {
        QSizePolicy policy = bar->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        bar->setSizePolicy(policy);
    }
    grid->addWidget(caption(QStringLiteral("Files:"), this), 0, 0);
    grid->addWidget(m_site, 0, 1);
    grid->addWidget(caption(QStringLiteral("File:"), this), 1, 0);
    grid->addWidget(m_fileName, 1, 1);
    grid->addWidget(m_file, 2, 1);
    grid->addWidget(caption(QStringLiteral("Page:"), this), 3, 0);
    grid->addWidget(m_page, 3, 1);
    layout->addLayout(grid);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdAbort"));
    m_cancel->setDefault(true);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    // Only raises the flag; the run is expected to notice it and end.
    connect(m_cancel, &QPushButton::clicked, this, [] { g_bCancelled = true; });

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("stMain"));
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);

    // The dialog takes its layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::DisplayStatus(const QString& text)
{
    m_status->showMessage(text);
}

void ProgressWindow::UpdateStatusPage(int page)
{
    // Without a surface there is nothing to count, so the label keeps its text.
    if (!m_surface)
        return;
    if (page < 0)
        page = m_surface->PreviewPage();
    if (page == 0)
        return;
    m_page->setText(QStringLiteral("%1 of %2").arg(page).arg(m_surface->PageCount()));
}

void ProgressWindow::setFileName(const QString& name)
{
    // The room left inside the frame, minus margins and 4 pixels, but never below 20 pixels.
    const int room = m_fileName->contentsRect().width() - 2 * m_fileName->margin() - 4;
    // Elided in the middle so both the start and the end of the name stay visible; the tooltip
    // holds it whole.
    m_fileName->setText(m_fileName->fontMetrics().elidedText(name, Qt::ElideMiddle, std::max(room, 20)));
    m_fileName->setToolTip(name);
}

void ProgressWindow::setProgress(ProgressBarId id, const ProgressBarState& state)
{
    QProgressBar* bar = id == ProgressBarId::Site ? m_site : m_file;
    // The bars count in ints; a longer range is scaled down, which the eye does not notice.
    const qint64 span = std::max<qint64>(1, state.maximum - state.minimum);
    // With a span of 5,000,000,000, span / INT_MAX is 2, so the divisor is 3 and the bar runs 0 to
    // 1,666,666,666; spans that fit in an int give a divisor of 1.
    const qint64 divisor = std::max<qint64>(1, span / std::numeric_limits<int>::max() + 1);
    bar->setRange(0, int(span / divisor));
    // The value is clamped into the range before scaling, e.g. 3,000,000,000 on that span shows as
    // 1,000,000,000.
    bar->setValue(int(std::clamp<qint64>(state.value - state.minimum, 0, span) / divisor));
    bar->setVisible(state.visible);
}

void ProgressWindow::placeOver(const QWidget* window)
{
    // Laid out first so that width and height are final before centring.
    adjustSize();
    QRect area;
    if (window)
        area = window->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

void ProgressWindow::reject()
{
    // Does not call the base reject, so the dialog stays visible until the run hides it.
    g_bCancelled = true;
}

void ProgressWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The backdrop is painted first so the base class's painting goes over it.
    m_backdrop->paint(this, painter);
    QDialog::paintEvent(event);
}

} // namespace folionix
