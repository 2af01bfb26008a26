// The main window's small dialogs: the default scripting language and the About box.
#include "AboutBox.h"
#include "DefaultScriptingLanguageDialog.h"
#include "MainWindow.h"
#include "WindowRoutines.h"

namespace folionix {

void MainWindow::showDefaultLanguageDialog()
{
    // One dialog, kept while it is open; it writes each choice through at once.
    if (!m_defaultLanguageDialog) {
        auto* dialog = new DefaultScriptingLanguageDialog(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        m_defaultLanguageDialog = dialog;
    }
    m_defaultLanguageDialog->show();
    m_defaultLanguageDialog->raise();
    m_defaultLanguageDialog->activateWindow();
}

void MainWindow::showAboutBox()
{
    auto* about = new AboutBox(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    ShowForm(about, this);
}

} // namespace folionix
