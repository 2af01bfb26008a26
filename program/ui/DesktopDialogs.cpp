/*
 * Points the shared message, question and application-chooser hooks at desktop dialogs owned by
 * the given window. The window is held through a QPointer, so a handler that runs after the window
 * is gone opens its dialog without a parent. Message and question texts have their CR breaks
 * turned into newlines, and both boxes show ProgramTitle as their caption.
 */
#include "DesktopDialogs.h"

#include "WindowRoutines.h"

#include <CommonRoutines.h>
#include <ErrorTrace.h>
#include <UserMessages.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>

namespace folionix {

namespace {

QString title()
{
    return ProgramTitle();
}

// Message texts separate their lines with CR.
QString displayText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QMessageBox::Icon iconOf(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Information:
        // Information, and any value outside the enum, ends up with the information icon.
        break;
    }
    return QMessageBox::Information;
}

} // namespace

void installDesktopDialogs(QWidget* parent)
{
    const QPointer<QWidget> owner(parent);
    setMessageHandler([owner](const QString& text, MessageIcon icon) {
        QMessageBox box(iconOf(icon), title(), displayText(text), QMessageBox::Ok, owner.data());
        box.exec();
    });
    setQuestionHandler([owner](const QString& question) {
        return QMessageBox::question(owner.data(), title(), displayText(question),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    });
    setApplicationChooser([owner](const QString& fileName) {
        const QString program =
            QFileDialog::getOpenFileName(owner.data(), QStringLiteral("Open With"),
                                         QStringLiteral("/usr/bin"), QStringLiteral("Programs (*)"));
        if (program.isEmpty())
            return;
        // A chosen file that is not executable, or a program that fails to start, is reported with
        // the text ShellResultText gives for 11.
        if (!QFileInfo(program).isExecutable() || !QProcess::startDetached(program, {fileName}))
            ShowMessage(QStringLiteral("Failure to open the exported file. ") + ShellResultText(11),
                        MessageIcon::Error);
    });
}

} // namespace folionix
