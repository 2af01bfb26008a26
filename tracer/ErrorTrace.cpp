/*
 * Error tracing: AppError carries a number, description and source as an exception, and LoadCaught
 * turns any caught exception into the current thread's ErrObject. ErrorTrace holds where a
 * procedure is (application, component, member, stage) and, when an error is pending, builds a
 * report and hands it to the process-wide report sink. The sink and the clock for the report's
 * time live in one shared object behind a mutex. Setters replace them, and readers copy them out
 * under the lock before calling them.
 */
#include "ErrorTrace.h"
#include "ErrorDisplay.h"

#include <QLocale>
#include <cstring>
#include <mutex>

namespace mendwick {

AppError::AppError(int32_t number, QString description, QString source)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
      m_what(m_description.toUtf8())
{}

const char* AppError::what() const noexcept
{
    // The pointer is into m_what, so it stays valid only as long as this AppError.
    return m_what.constData();
}

namespace {

// Process-wide state shared by every thread; the mutex guards both members.
struct Sinks
{
    std::mutex lock;
    ReportSink report = presentReport;
    Clock clock = [] { return QDateTime::currentDateTime(); };
};

Sinks& sinks()
{
    static Sinks s;
    return s;
}

QString clockText()
{
    // The clock is copied under the lock and called after it is released, so a clock that itself
    // calls setClock cannot deadlock on the non-recursive mutex.
    Clock clock;
    {
        std::lock_guard guard(sinks().lock);
        clock = sinks().clock;
    }
    return QLocale::system().toString(clock(), QLocale::ShortFormat);
}

} // namespace

AppInfo& App()
{
    static AppInfo app;
    return app;
}

// The thread's error object is made once per thread on first use; the pointer in ErrorTrace.h
// remembers it, so that later look-ups need no guard.
namespace detail {

// constinit makes the null start value static, so reading t_err needs no dynamic initialisation
// check.
constinit thread_local ErrObject* t_err __attribute__((tls_model("initial-exec"))) = nullptr;

ErrObject& makeErr()
{
    // Built on the first call in each thread; t_err then points at it, so Err() skips this call
    // from then on.
    thread_local ErrObject err;
    t_err = &err;
    return err;
}

} // namespace detail

struct ErrorTrace::Texts
{
    QString savedSource;
    QString savedDescription;
};

ErrorTrace::Texts& ErrorTrace::texts()
{
    // Allocated on first use and freed by dropTexts; copying ErrorTrace is deleted, so each trace
    // owns its texts alone.
    if (!m_texts)
        m_texts = new Texts;
    return *m_texts;
}

void ErrorTrace::dropTexts()
{
    delete m_texts;
    m_texts = nullptr;
}

void ErrObject::Clear()
{
    Number = 0;
    Description.clear();
    Source.clear();
}

void ErrObject::Set(int32_t number, const QString& description, const QString& source)
{
    Number = number;
    Description = description;
    Source = source;
}

void ErrObject::Raise(int32_t number, const QString& source, const QString& description)
{
    // Raise takes source before description, while AppError takes description before source; the
    // arguments are passed in AppError's order.
    throw AppError(number, description, source);
}

void setReportSink(ReportSink sink)
{
    std::lock_guard guard(sinks().lock);
    // An empty sink restores presentReport, which is how resetReportSink works.
    sinks().report = sink ? std::move(sink) : ReportSink(presentReport);
}

void resetReportSink()
{
    setReportSink({});
}

void setClock(Clock clock)
{
    std::lock_guard guard(sinks().lock);
    // An empty clock likewise restores the current time.
    sinks().clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); });
}

void LoadCaught(ErrObject& err, std::exception_ptr caught)
{
    try {
        // Rethrowing is how the exception's type is found. std::bad_alloc is caught before
        // std::exception because it is one.
        std::rethrow_exception(caught);
    } catch (const AppError& e) {
        err.Set(e.number(), e.description(), e.source());
    } catch (const std::bad_alloc&) {
        err.Set(errnum::OutOfMemory, QStringLiteral("Out of memory"), QString());
    } catch (const std::exception& e) {
        err.Set(errnum::InternalError, QString::fromLocal8Bit(e.what()), QString());
    } catch (...) {
        err.Set(errnum::InternalError, QStringLiteral("Internal error"), QString());
    }
}

void ErrorTrace::Context(const AppInfo* application, ErrObject* error, const char* component,
                         const char* member, const char* stage)
{
    m_app = application;
    m_err = error;
    // Null names become empty strings, so the report never reads a null pointer.
    m_component = component ? component : "";
    m_member = member ? member : "";
    Stage(stage);
}

void ErrorTrace::Stage(const char* prefix, const QString& value, const char* suffix)
{
    m_stageKind = StageKind::WithString;
    m_stagePrefix = prefix ? prefix : "";
    m_stageValue = value;
    // Prefix and suffix are kept as pointers, not copies, so their texts must outlive the report;
    // a null suffix is left out.
    m_stageSuffix = suffix;
}

void ErrorTrace::Stage(const char* prefix, QStringView value, const char* suffix)
{
    m_stageKind = StageKind::WithString;
    m_stagePrefix = prefix ? prefix : "";
    // When the stage's buffer is unshared and large enough, it is reused. For example, "abc" and
    // then "de" in a loop reuse one allocation. Otherwise toString allocates anew.
    if (m_stageValue.isDetached() && m_stageValue.capacity() >= value.size()) {
        // The view may show the stage's own text: the characters are moved, not copied.
        const QChar* from = value.data();
        m_stageValue.resize(value.size());
        if (!value.isEmpty()) // an empty view may have no characters at all to point at
            std::memmove(static_cast<void*>(m_stageValue.data()), from, size_t(value.size()) * sizeof(QChar));
    } else {
        m_stageValue = value.toString();
    }
    m_stageSuffix = suffix;
}

void ErrorTrace::Stage(const char* prefix, qint64 value, const char* suffix)
{
    m_stageKind = StageKind::WithNumber;
    m_stagePrefix = prefix ? prefix : "";
    m_stageNumber = value;
    m_stageSuffix = suffix;
}

QString ErrorTrace::Stage() const
{
    // A Text stage is the prefix alone. With prefix "Row ", number 12 and suffix " done", the
    // result is "Row 12 done".
    QString text = QString::fromUtf8(m_stagePrefix);
    if (m_stageKind == StageKind::WithString)
        text += m_stageValue;
    else if (m_stageKind == StageKind::WithNumber)
        text += QString::number(m_stageNumber);
    if (m_stageKind != StageKind::Text && m_stageSuffix)
        text += QString::fromUtf8(m_stageSuffix);
    return text;
}

QString ErrorTrace::Title() const
{
    // With the header's defaults this gives "Folionix version 0.0.0".
    const AppInfo& app = m_app ? *m_app : App();
    return QStringLiteral("%1 version %2.%3.%4")
        .arg(app.EXEName)
        .arg(app.Major)
        .arg(app.Minor)
        .arg(app.Revision);
}

QString ErrorTrace::ReportText() const
{
    const AppInfo& app = m_app ? *m_app : App();
    const ErrObject& err = error();
    // Lines end in CRLF, and a blank line follows the description and ends the report.
    const QLatin1String eol("\r\n");
    QString r;
    r += QLatin1String("Error Number  : ") + QString::number(err.Number) + eol;
    r += QLatin1String("Description   : ") + err.Description + eol;
    r += eol;
    r += QLatin1String("Application   : ") + app.EXEName + eol;
    r += QLatin1String("Version       : ") +
         QStringLiteral("%1.%2.%3").arg(app.Major).arg(app.Minor).arg(app.Revision) + eol;
    r += QLatin1String("Component     : ") + QString::fromUtf8(m_component) + eol;
    r += QLatin1String("Member        : ") + QString::fromUtf8(m_member) + eol;
    r += QLatin1String("Stage         : ") + Stage() + eol;
    r += QLatin1String("Date and time : ") + clockText() + eol;
    r += eol;
    return r;
}

void ErrorTrace::ShowError(int32_t severity)
{
    // The severity does not change what is shown.
    Q_UNUSED(severity);
    if (error().Number == 0)
        return;
    try {
        ReportSink sink;
        {
            std::lock_guard guard(sinks().lock);
            sink = sinks().report;
        }
        sink(Title(), ReportText());
    } catch (...) {
        // The tracer never fails its caller.
    }
}

void ErrorTrace::SaveError()
{
    const ErrObject& err = error();
    // The first save allocates the texts; a trace that never saves never allocates them.
    Texts& saved = texts();
    m_savedNumber = err.Number;
    saved.savedSource = err.Source;
    saved.savedDescription = err.Description;
}

QString ErrorTrace::SavedErrorSource() const
{
    return m_texts ? m_texts->savedSource : QString();
}

QString ErrorTrace::SavedErrorDescription() const
{
    return m_texts ? m_texts->savedDescription : QString();
}

void ErrorTrace::RethrowSavedError() const
{
    // If nothing was saved, this throws number 0 with empty texts.
    throw AppError(m_savedNumber, SavedErrorDescription(), SavedErrorSource());
}

void ReportPendingError(const char* component, const char* member)
{
    // The trace is destroyed at once, and its destructor reports a pending error under component
    // and member, with the stage "Entry Point".
    const ErrorTrace trace(component, member);
}

QString ErrorTrace::ReadOption(const QString&, const QString&, const QString&) const
{
    // Returns an empty string for any key.
    return QString();
}

bool ErrorTrace::StringToBoolean(const QString&) const
{
    // Returns false for any input.
    return false;
}

} // namespace mendwick
