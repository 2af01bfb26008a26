#pragma once

#include "AppError.h"
#include "mendwick_export.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <new>
#include <type_traits>

namespace mendwick {

// The calling application: executable name and version, shown in every report.
struct AppInfo
{
    QString EXEName = QStringLiteral("Folionix");
    int Major = 0;
    int Minor = 0;
    int Revision = 0;
};

// The process-wide application object; the program fills it once at start.
MENDWICK_EXPORT AppInfo& App();

// The pending error of the current thread. Number 0 means there is none.
class MENDWICK_EXPORT ErrObject
{
public:
    int32_t Number = 0;
    QString Description;
    QString Source;

    void Clear();
    void Set(int32_t number, const QString& description, const QString& source);
    // Raise is the way procedures fail: the error travels as an AppError to the next boundary.
    [[noreturn]] void Raise(int32_t number, const QString& source, const QString& description);
};

namespace detail {
// The current thread's error object once it has been made, null before. Every traced procedure asks
// for it as it ends, so it is reached directly: the library is loaded with the program, never opened
// later, so its thread-local storage sits at a fixed offset and needs neither a call nor a guard.
extern MENDWICK_EXPORT constinit thread_local ErrObject* t_err __attribute__((tls_model("initial-exec")));
// Makes the current thread's error object on first use.
MENDWICK_EXPORT ErrObject& makeErr();
} // namespace detail

// The pending error of the current thread.
inline ErrObject& Err()
{
    if (ErrObject* err = detail::t_err)
        return *err;
    return detail::makeErr();
}

// Where finished reports go. By default: the report window in a program with widgets, standard error
// elsewhere (batch exporter, tests).
using ReportSink = std::function<void(const QString& title, const QString& report)>;
MENDWICK_EXPORT void setReportSink(ReportSink sink);
MENDWICK_EXPORT void resetReportSink();

// The clock of the "Date and time" line; tests fix it.
using Clock = std::function<QDateTime()>;
MENDWICK_EXPORT void setClock(Clock clock);

// Remembers where a procedure is (component, member, stage) and reports the pending error from there.
// Stage texts are kept as their parts and only joined when a report is due, so tracing costs a few
// pointer stores when nothing fails.
class MENDWICK_EXPORT ErrorTrace
{
public:
    ErrorTrace() = default;
    // Shorthand for Context(&App(), &Err(), component, member, "Entry Point"). Inline and free of calls:
    // every traced procedure pays for it, failing or not.
    ErrorTrace(const char* component, const char* member) : m_component(component), m_member(member) {}
    // Reports an error still pending when the procedure ends. A thread whose error object has not
    // been made yet has no error either.
    ~ErrorTrace()
    {
        const ErrObject* err = m_err ? m_err : detail::t_err;
        if (err && err->Number != 0)
            ShowError(1);
        if (m_texts)
            dropTexts();
    }
    ErrorTrace(const ErrorTrace&) = delete;
    ErrorTrace& operator=(const ErrorTrace&) = delete;

    void Context(const AppInfo* application, ErrObject* error, const char* component, const char* member,
                 const char* stage = "Entry Point");

    // Sets the stage: a static text, or a prefix with one value and an optional suffix.
    void Stage(const char* text)
    {
        m_stageKind = StageKind::Text;
        m_stagePrefix = text ? text : "";
        m_stageSuffix = nullptr;
    }
    void Stage(const char* prefix, const QString& value, const char* suffix = nullptr);
    // The same with the characters of a view, copied into the stage's own storage: a stage set for
    // every item of a loop allocates once.
    void Stage(const char* prefix, QStringView value, const char* suffix = nullptr);
    void Stage(const char* prefix, qint64 value, const char* suffix = nullptr);
    QString Stage() const;

    // Shows the report for the pending error; nothing when there is none. Never throws.
    void ShowError(int32_t severity = 2);

    void SaveError();
    int32_t SavedErrorNumber() const { return m_savedNumber; }
    QString SavedErrorSource() const;
    QString SavedErrorDescription() const;
    [[noreturn]] void RethrowSavedError() const;

    void setTRACE(int16_t value) { m_trace = value; }

    // Present to complete the interface; they carry no behaviour.
    QString ReadOption(const QString& key, const QString& keyword, const QString& defaultValue) const;
    bool StringToBoolean(const QString& value) const;

    // The report and title exactly as shown, for the pending error (also used by tests).
    QString ReportText() const;
    QString Title() const;

private:
    // The error object given to Context, or the thread's own.
    ErrObject& error() const { return m_err ? *m_err : Err(); }
    const AppInfo* m_app = nullptr; // none: the process's App()
    ErrObject* m_err = nullptr;     // none: the thread's Err()
    const char* m_component = "";
    const char* m_member = "";
    const char* m_stagePrefix = "Entry Point";
    const char* m_stageSuffix = nullptr;
    QString m_stageValue;
    // The saved error's texts, made when an error is first saved: the many traces that never save
    // one neither build nor destroy them.
    struct Texts;
    Texts* m_texts = nullptr;
    Texts& texts();
    void dropTexts();
    qint64 m_stageNumber = 0;
    enum class StageKind : uint8_t
    {
        Text,
        WithString,
        WithNumber
    } m_stageKind = StageKind::Text;
    int16_t m_trace = 0;
    int32_t m_savedNumber = 0;
};

// Loads a caught exception into the error object: AppError keeps its number, memory exhaustion is 7,
// anything else is an internal error 51 with its message.
MENDWICK_EXPORT void LoadCaught(ErrObject& err, std::exception_ptr caught);

// The boundary of a traced procedure: runs body; when it fails, the error is reported through trace,
// cleared, and fallback is returned.
template <typename F, typename R = std::invoke_result_t<F>>
R Guard(ErrorTrace& trace, F&& body, R fallback = R{})
{
    try {
        return body();
    } catch (...) {
        LoadCaught(Err(), std::current_exception());
        trace.ShowError(2);
        Err().Clear();
        return fallback;
    }
}

// The same for procedures without a result.
template <typename F>
requires std::is_void_v<std::invoke_result_t<F>>
bool Guard(ErrorTrace& trace, F&& body)
{
    try {
        body();
        return true;
    } catch (...) {
        LoadCaught(Err(), std::current_exception());
        trace.ShowError(2);
        Err().Clear();
        return false;
    }
}

// Drops an error silently (procedures that clear without reporting).
template <typename F> bool Quietly(F&& body)
{
    try {
        body();
        return true;
    } catch (...) {
        Err().Clear();
        return false;
    }
}

// Reports the current thread's pending error from component and member, as a trace made there
// reports it as it ends; nothing when there is none.
MENDWICK_EXPORT void ReportPendingError(const char* component, const char* member);

inline void reportPending(const char* component, const char* member)
{
    const ErrObject* err = detail::t_err;
    if (err && err->Number != 0) [[unlikely]]
        ReportPendingError(component, member);
}

// Guard and Quietly for procedures called so often that even an idle trace counts: the trace is only
// made when there is something to report. A failure is handled as Guard or Quietly handles it, under
// component and member; an error left pending when the body ends is reported as ~ErrorTrace reports it.
template <typename F>
requires std::is_void_v<std::invoke_result_t<F>>
bool GuardUntraced(const char* component, const char* member, F&& body)
{
    try {
        body();
    } catch (...) {
        ErrorTrace trace(component, member);
        LoadCaught(Err(), std::current_exception());
        trace.ShowError(2);
        Err().Clear();
        return false;
    }
    reportPending(component, member);
    return true;
}

template <typename F> bool QuietlyUntraced(const char* component, const char* member, F&& body)
{
    const bool done = Quietly(std::forward<F>(body));
    reportPending(component, member);
    return done;
}

} // namespace mendwick
