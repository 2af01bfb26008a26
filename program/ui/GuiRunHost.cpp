#include "GuiRunHost.h"

#include "PreviewWindow.h"
#include "ProgressWindow.h"

#include <CommonRoutines.h>
#include <PrintSurface.h>
#include <UserMessages.h>

#include <QCoreApplication>

namespace folionix {

GuiRunHost::GuiRunHost(PrintSurface& surface) : m_surface(surface), m_furniture(*this)
{
    m_surface.setEvents(&m_furniture);
}

GuiRunHost::~GuiRunHost()
{
    m_surface.setEvents(nullptr);
    m_progress.reset();
    delete m_preview.data();
}

PreviewWindow& GuiRunHost::previewWindow()
{
    if (!m_preview) {
        // Closing the window unloads it; the next run loads it again.
        m_preview = new PreviewWindow(m_surface);
        m_preview->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *m_preview;
}

void GuiRunHost::beginRun(RunMode mode)
{
    m_mode = mode;
    QWidget* owner = nullptr;
    if (mode != RunMode::Print) {
        PreviewWindow& preview = previewWindow();
        preview.setRunning(true);
        preview.show();
        preview.raise();
        preview.activateWindow();
        owner = &preview;
    }
    m_progress = std::make_unique<ProgressWindow>(owner);
    m_progress->setSurface(&m_surface);
    if (!m_surface.ProgressCaption().isEmpty())
        m_progress->setWindowTitle(m_surface.ProgressCaption());
    m_progress->show();
    m_progress->placeOver(owner);
    m_progress->raise();
    m_shownPages = -1;
    m_sinceRefresh.start();
    QCoreApplication::processEvents();
}

void GuiRunHost::endRun()
{
    if (m_progress)
        m_progress->hide();
    m_progress.reset();
    if (m_preview) {
        m_preview->setRunning(false);
        showNewPages(true);
    }
}

void GuiRunHost::processEvents()
{
    QCoreApplication::processEvents();
    showNewPages(false);
}

void GuiRunHost::showNewPages(bool force)
{
    if (!m_preview || (!force && m_sinceRefresh.isValid() && m_sinceRefresh.elapsed() < 100))
        return;
    m_sinceRefresh.start();
    const int pages = m_surface.PageCount();
    if (force || pages != m_shownPages) {
        m_shownPages = pages;
        m_preview->refreshPages();
    }
    if (m_progress)
        m_progress->UpdateStatusPage(pages);
}

void GuiRunHost::setFileLabel(const QString& name)
{
    if (m_progress)
        m_progress->setFileName(name);
}

void GuiRunHost::displayStatus(const QString& text)
{
    if (m_progress)
        m_progress->DisplayStatus(text);
}

void GuiRunHost::progressChanged(ProgressBarId bar, const ProgressBarState& state)
{
    if (m_progress)
        m_progress->setProgress(bar, state);
}

void GuiRunHost::messageBox(const QString& text)
{
    ShowMessage(text, MessageIcon::Error);
}

void GuiRunHost::viewExportedFile(const QString& fileName)
{
    ViewExportedFile(fileName);
}

void GuiRunHost::Events::Error()
{
    if (m_host.m_preview)
        m_host.m_preview->handleSurfaceError(m_host.m_surface.ErrorCode());
}

} // namespace folionix
