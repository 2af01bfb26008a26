/*
 * Routes every user message and yes/no question through one replaceable pair of handlers shared by
 * the whole process and guarded by a mutex. By default messages are printed to standard error and
 * questions are printed and answered No. ShowMessage and AskYesNo copy the current handler under
 * the lock and call it outside the lock. The setters swap in a new handler, and an empty one
 * restores the default.
 */
#include "UserMessages.h"

#include <QCoreApplication>

#include <cstdio>
#include <mutex>

namespace folionix {

namespace {

void printToStandardError(const QString& text, MessageIcon)
{
    QString line = text;
    // Converts CRLF first, so that each one becomes a single newline. Lone CR breaks, as the
    // message texts are written, then become newlines too.
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Named as the running program calls itself ("folionix-export: ..."), so that a script's log says
    // which tool spoke.
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    const QString prefix = program.isEmpty() ? QStringLiteral("folionix") : program;
    const QByteArray bytes = (prefix + QLatin1String(": ") + line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

bool answerNo(const QString& question)
{
    printToStandardError(question, MessageIcon::Information);
    return false;
}

struct Handler
{
    std::mutex lock;
    MessageHandler show = printToStandardError;
    QuestionHandler ask = answerNo;
};

Handler& handler()
{
    // Built on first use, so a message sent before main still finds its default handlers.
    static Handler h;
    return h;
}

} // namespace

void ShowMessage(const QString& text, MessageIcon icon)
{
    MessageHandler show;
    {
        // Copied out so that a handler may install another one while it runs.
        std::lock_guard guard(handler().lock);
        show = handler().show;
    }
    show(text, icon);
}

void setMessageHandler(MessageHandler messageHandler)
{
    std::lock_guard guard(handler().lock);
    // Calling an empty std::function throws bad_function_call, so the default handler takes its
    // place.
    handler().show = messageHandler ? std::move(messageHandler) : MessageHandler(printToStandardError);
}

bool AskYesNo(const QString& question)
{
    QuestionHandler ask;
    {
        std::lock_guard guard(handler().lock);
        ask = handler().ask;
    }
    return ask(question);
}

void setQuestionHandler(QuestionHandler questionHandler)
{
    std::lock_guard guard(handler().lock);
    handler().ask = questionHandler ? std::move(questionHandler) : QuestionHandler(answerNo);
}

} // namespace folionix
