/*
 * Shows a run's pages in a window of its own and lets the user zoom, move between pages, print and
 * close or cancel. The constructor builds the toolbar and wires every control to a handler, then
 * load() fills the zoom lists from the stored options and attaches the view to the surface. Each
 * handler runs under an ErrorTrace and Guard, applies its change to the PageView or surface,
 * writes the new zoom or mode back to Options() and refreshes the "n of m" indicator. The Close
 * button's caption doubles as state: set to "Cancel" by setRunning, it makes closeClick set
 * g_bCancelled instead of closing.
 */
#include "PreviewWindow.h"

#include "AppIcons.h"
#include "MainWindow.h"
#include "PageView.h"
#include "StartUp.h"
#include "WindowRoutines.h"

#include <EngineState.h>
#include <ErrorTrace.h>
#include <Options.h>
#include <OptionsValidation.h>
#include <PrintSurface.h>
#include <UserMessages.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace folionix {

namespace {

constexpr char Component[] = "frmPreview";

// The zoom modes in list order: the index is the ZoomMode value.
const char* const ZoomModes[] = {"Percentage", "Thumbnails", "Two Pages",
                                 "Whole Page", "Page Width", "Stretch"};

QString zoomEntry(double percent)
{
    // For example 150 gives "150%"; zoomListClick strips the sign again before parsing.
    return QString::number(percent) + u'%';
}

} // namespace

PreviewWindow::PreviewWindow(PrintSurface& surface, QWidget* parent)
    : QWidget(parent, Qt::Window), m_surface(surface)
{
    setObjectName(QStringLiteral("frmPreview"));
    // Closing hides the window instead of deleting it, so the object and its surface reference
    // outlive a close.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_view = new PageView(this);
    m_view->setObjectName(QStringLiteral("vsPrinter"));

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("picToolbar"));
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(6, 4, 6, 4);

    m_zoomMode = new QComboBox(toolbar);
    m_zoomMode->setObjectName(QStringLiteral("cmbZoomMode"));
    m_zoomMode->setAccessibleName(tr("Zoom mode"));
    m_zoomMode->setToolTip(tr("How the pages fit the window"));
    m_zoom = new QComboBox(toolbar);
    m_zoom->setObjectName(QStringLiteral("cmbZoom"));
    m_zoom->setAccessibleName(tr("Zoom"));
    m_zoom->setToolTip(tr("Zoom percentage"));
    row->addWidget(m_zoomMode);
    row->addWidget(m_zoom);
    row->addSpacing(12);

    const struct
    {
        const char* theme;
        const char* fallback;
        const char* name;
        const char* tip;
    } pages[] = {{"go-first", "go-first", "First page", "First page (Home)"},
                 {"go-previous", "go-previous", "Previous page", "Previous page (Page Up)"},
                 {"go-next", "go-next", "Next page", "Next page (Page Down)"},
                 {"go-last", "go-last", "Last page", "Last page (End)"}};
    m_page = new QLabel(toolbar);
    m_page->setObjectName(QStringLiteral("lblPage"));
    m_page->setAlignment(Qt::AlignCenter);
    // Sized for the widest five-digit text so the label does not resize the toolbar as pages are
    // counted.
    m_page->setMinimumWidth(m_page->fontMetrics().horizontalAdvance(QStringLiteral("00000 of 00000")));
    m_page->setAccessibleName(tr("Page"));
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(toolbar);
        button->setObjectName(QStringLiteral("cmdPage_%1").arg(i));
        button->setIcon(themedIcon(pages[i].theme, pages[i].fallback));
        button->setAccessibleName(tr(pages[i].name));
        button->setToolTip(tr(pages[i].tip));
        button->setAutoRaise(true);
        // The index captured here selects pageClick's target: 0 first, 1 previous, 2 next, 3 last.
        connect(button, &QToolButton::clicked, this, [this, i] { pageClick(i); });
        m_pages[i] = button;
        // The label goes in before the third button, giving First, Previous, label, Next, Last.
        if (i == 2)
            row->addWidget(m_page);
        row->addWidget(button);
    }
    row->addSpacing(12);
    m_print = new QToolButton(toolbar);
    m_print->setObjectName(QStringLiteral("cmdPrint"));
    m_print->setIcon(themedIcon("document-print", "print"));
    m_print->setAccessibleName(tr("Print"));
    m_print->setToolTip(tr("Print (Ctrl+P)"));
    m_print->setAutoRaise(true);
    row->addWidget(m_print);
    row->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Close"), toolbar);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    row->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(toolbar);

    connect(m_zoomMode, &QComboBox::activated, this, [this] { zoomModeListClick(); });
    connect(m_zoom, &QComboBox::activated, this, [this] { zoomListClick(); });
    connect(m_close, &QPushButton::clicked, this, [this] { closeClick(); });
    connect(m_print, &QToolButton::clicked, this, [this] { printClick(); });
    connect(m_view, &PageView::beforeUserPage, this, [this](int page) { UpdateStatusPage(page); });
    connect(m_view, &PageView::afterUserZoom, this, [this] { userZoomed(); });
    auto* print = new QShortcut(QKeySequence::Print, this);
    connect(print, &QShortcut::activated, this, [this] {
        // A shortcut fires even while the button is disabled, so it checks the button to keep
        // printing off during a run.
        if (m_print->isEnabled())
            printClick();
    });
    // Escape closes the window, or cancels the run that is going on.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { closeClick(); });

    load();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::load()
{
    mendwick::ErrorTrace trace(Component, "Form_Load");
    mendwick::Guard(trace, [&] {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Covers 90% of the available area, offset by one pixel from its top-left corner.
            setGeometry(area.left() + 1, area.top() + 1, int(area.width() * 0.9), int(area.height() * 0.9));
        }
        ShowCaption(this);
        m_zoom->clear();
        // Percentages from 400 down to 25 in steps of 5: 76 entries, largest first.
        for (int percent = 400; percent >= 25; percent -= 5)
            m_zoom->addItem(zoomEntry(percent));
        m_zoomMode->clear();
        for (const char* mode : ZoomModes)
            m_zoomMode->addItem(QString::fromLatin1(mode));
        m_surface.setZoom(Options().Zoom);
        m_surface.setZoomMode(Options().ZoomMode);
        // Only in mode 0 ("Percentage") does the percentage list apply, so it is disabled
        // otherwise.
        m_zoom->setEnabled(m_surface.ZoomMode() == 0);
        {
            // Showing the stored values is not choosing them.
            const QSignalBlocker zoomBlocker(m_zoom);
            const QSignalBlocker modeBlocker(m_zoomMode);
            m_zoom->setCurrentIndex(-1); // a zoom that is none of the entries selects none
            PositionItemInControl(m_zoom, zoomEntry(Options().Zoom));
            // A stored mode outside the list's range is shown as the nearest entry, 0 to 5.
            m_zoomMode->setCurrentIndex(std::clamp(m_surface.ZoomMode(), 0, m_zoomMode->count() - 1));
        }
        // Attached last, once the surface's zoom and mode hold the stored values.
        m_view->setSurface(&m_surface);
    });
}

void PreviewWindow::setRunning(bool running)
{
    // The caption is what closeClick tests to choose between cancelling and closing.
    m_close->setText(running ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    m_print->setEnabled(!running);
}

void PreviewWindow::refreshPages()
{
    m_view->refresh();
    UpdateStatusPage();
}

void PreviewWindow::zoomListClick()
{
    mendwick::ErrorTrace trace(Component, "cmbZoom_Click");
    mendwick::Guard(trace, [&] {
        QString text = m_zoom->currentText();
        // No entry selected (a stored zoom that is none of them): nothing to apply.
        if (m_zoom->currentIndex() < 0 || text.isEmpty())
            return;
        // Everything from the first '%' is dropped: "150%" becomes "150", parsed as 150.
        if (const qsizetype percent = text.indexOf(u'%'); percent >= 0)
            text.truncate(percent);
        bool numeric = false;
        const double value = text.trimmed().toDouble(&numeric);
        // Text that does not parse raises an AppError, which Guard reports; nothing is applied.
        if (!numeric)
            throw mendwick::AppError(13, QStringLiteral("Type mismatch"), QString::fromLatin1(Component));
        m_view->setZoom(value);
        Options().Zoom = value;
        UpdateStatusPage();
    });
}

void PreviewWindow::zoomModeListClick()
{
    mendwick::ErrorTrace trace(Component, "cmbZoomMode_Click");
    mendwick::Guard(trace, [&] {
        const int index = m_zoomMode->currentIndex();
        m_zoom->setEnabled(index == 0);
        m_view->setZoomMode(index);
        // Back in percentage mode, the selected percentage is applied again so the view leaves the
        // fitted zoom.
        if (index == 0)
            zoomListClick();
        UpdateStatusPage();
        Options().ZoomMode = index;
    });
}

void PreviewWindow::closeClick()
{
    mendwick::ErrorTrace trace(Component, "cmdClose_Click");
    mendwick::Guard(trace, [&] {
        // "Cancel" means a run is in progress (see setRunning): the flag is raised and the window
        // stays open.
        if (m_close->text().compare(u"Cancel", Qt::CaseInsensitive) == 0)
            g_bCancelled = true;
        else
            close();
    });
}

void PreviewWindow::pageClick(int index)
{
    mendwick::ErrorTrace trace(Component, "cmdPage_Click");
    mendwick::Guard(trace, [&] {
        // At least 1, so an empty surface still yields page 1 for every button.
        const int count = std::max(1, m_surface.PageCount());
        const int current = m_surface.PreviewPage();
        // With page 3 of 5 the targets are 1, 2, 4, 5; on page 5 "next" stays 5, and on page 1
        // "previous" stays 1.
        const int targets[] = {1, std::max(1, current - 1), std::min(count, current + 1), count};
        m_view->showPage(targets[index]);
        UpdateStatusPage();
    });
}

void PreviewWindow::printClick()
{
    mendwick::ErrorTrace trace(Component, "cmdPrint_Click");
    // Disabled for the whole print so a second click or Ctrl+P cannot start another.
    m_print->setEnabled(false);
    const bool printed = mendwick::Guard(trace, [&] {
        int first = 1;
        int last = m_surface.PageCount();
        // Without a printParameters callback, or when it returns false, nothing is printed.
        if (!m_printing.printParameters || !m_printing.printParameters(first, last))
            return;
        // When the surface's DocumentState is 1, EndDoc is called before the pages are printed.
        if (m_surface.DocumentState() == 1)
            m_surface.EndDoc();
        m_surface.setProgressText(QStringLiteral("Now Printing Page %d"));
        // The view is hidden while printPages runs and shown again afterwards.
        m_view->hide();
        if (m_printing.printPages)
            m_printing.printPages(first, last);
        m_view->show();
    });
    // After a failed print the button comes back too: the report has told what went wrong.
    m_view->show();
    m_print->setEnabled(true);
    (void)printed;
}

void PreviewWindow::UpdateStatusPage(int page)
{
    mendwick::ErrorTrace trace(Component, "UpdateStatusPage");
    mendwick::Guard(trace, [&] {
        // The default -1 stands for the surface's current preview page.
        if (page < 0)
            page = m_surface.PreviewPage();
        if (page == 0)
            return;
        // The hook runs while the label holds only the page number; the full "n of m" text follows
        // it.
        m_page->setText(QString::number(page));
        if (m_statusPageHook)
            m_statusPageHook();
        m_page->setText(QStringLiteral("%1 of %2").arg(page).arg(m_surface.PageCount()));
    });
}

void PreviewWindow::showZoomEntry(double percent)
{
    const QSignalBlocker blocker(m_zoom);
    PositionItemInControl(m_zoom, zoomEntry(percent));
}

void PreviewWindow::userZoomed()
{
    mendwick::ErrorTrace trace(Component, "vsPrinter_AfterUserZoom");
    mendwick::Guard(trace, [&] {
        // The view is now at the user's percentage: the lists show it, and it is kept.
        showZoomEntry(std::round(m_surface.Zoom()));
        Options().Zoom = m_surface.Zoom();
        Synchronise();
        UpdateStatusPage();
    });
}

void PreviewWindow::Synchronise()
{
    // Guards against a nested call while the mode list is being updated.
    if (m_synchronising)
        return;
    m_synchronising = true;
    mendwick::ErrorTrace trace(Component, "Synchronise");
    mendwick::Guard(trace, [&] {
        // The list shows the mode the surface is in; showing it applies nothing.
        const int mode = std::clamp(m_surface.ZoomMode(), 0, m_zoomMode->count() - 1);
        // Blocked so that showing the mode does not fire activated and reapply it through
        // zoomModeListClick.
        const QSignalBlocker blocker(m_zoomMode);
        m_zoomMode->setCurrentIndex(mode);
        m_zoom->setEnabled(mode == 0);
        Options().ZoomMode = mode;
    });
    m_synchronising = false;
}

void PreviewWindow::handleSurfaceError(int code)
{
    mendwick::ErrorTrace trace(Component, "vsPrinter_Error");
    switch (code) {
    // These codes are ignored: no message, only the cleared error below.
    case 3:
    case 7:
    case 8:
    case 9:
        break;
    case 4:
        ShowMessage(QStringLiteral("Printer is not responding"), MessageIcon::Error);
        break;
    case 5:
        // Treated as a cancellation of the run, as if the user had pressed Cancel.
        g_bCancelled = true;
        break;
    case 6:
        trace.Stage("Print/preview already open");
        trace.ShowError(2);
        break;
    default:
        trace.Stage("Unexpected Printer error");
        trace.ShowError(2);
        break;
    }
    // Cleared after every code so the surface error does not carry over to the next traced call.
    mendwick::Err().Clear();
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The indicator is refreshed whenever the window is shown, and again each time it is activated
    // below.
    UpdateStatusPage();
}

void PreviewWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        UpdateStatusPage();
}

void PreviewWindow::closeEvent(QCloseEvent* event)
{
    // No close while a run is processing; the user is told to cancel first.
    if (g_bProcessing) {
        event->ignore();
        ShowMessage(QStringLiteral("Please cancel preview before closing this window"),
                    MessageIcon::Information);
        return;
    }
    // Any exception while restoring the main window or saving the options is swallowed, so the
    // close still goes ahead.
    try {
        if (QWidget* main = mainWindow()) {
            // The main window is enabled and shown again when the preview closes.
            main->setEnabled(true);
            main->show();
        }
        SaveOptions();
    } catch (...) {
    }
    mendwick::Err().Clear();
    event->accept();
}

} // namespace folionix
