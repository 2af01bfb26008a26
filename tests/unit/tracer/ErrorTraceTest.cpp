/*
 * These tests check how ErrorTrace reports errors, with each report sent to a sink that captures
 * it and a clock that always returns the same time. They cover the report's title and line layout,
 * how stage text is built, and Guard and the untraced guards catching exceptions. They also cover
 * saved errors and rethrowing them, the fact that each thread has its own pending error, and that
 * a sink which throws does not reach the caller. Each test runs with fixed application info and
 * starts and ends with no error pending.
 */
#include <ErrorTrace.h>

#include <QLocale>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace mendwick;

namespace {

// One captured report, holding the title and text exactly as the sink received them.
struct Report
{
    QString title;
    QString text;
};

// Captures reports instead of writing them to standard error, with a fixed clock.
class TracerTest : public ::testing::Test
{
protected:
    // The application info fixes the report title to "Folionix version 1.2.3". Clearing the error
    // first stops a pending error left on this thread from being reported by this test's traces.
    // The fixed clock makes the date line predictable.
    void SetUp() override
    {
        App() = AppInfo{QStringLiteral("Folionix"), 1, 2, 3};
        Err().Clear();
        // The lambda holds this fixture, so TearDown must remove it before the reports vector is
        // destroyed.
        setReportSink([this](const QString& title, const QString& text) {
            reports.push_back({title, text});
        });
        setClock([] { return QDateTime(QDate(2026, 12, 11), QTime(10, 30, 0)); });
    }
    void TearDown() override
    {
        resetReportSink();
        // Passing an empty function removes the fixed clock.
        setClock({});
        Err().Clear();
    }
    std::vector<Report> reports;
};

// A trace reports only when an error is pending, whether ShowError is called directly or runs
// during destruction.
TEST_F(TracerTest, ClearedErrorShowsNothing)
{
    {
        ErrorTrace trace("clsCodeProcessor", "ProcessFiles");
        trace.Stage("Working");
        trace.ShowError(2);
    } // the clean-up ShowError(1) finds nothing either
    EXPECT_TRUE(reports.empty());
}

TEST_F(TracerTest, ReportTextLineByLine)
{
    ErrorTrace trace;
    // A default-built trace gets its application, error object, component and member from Context
    // rather than from a constructor.
    trace.Context(&App(), &Err(), "clsCodeProcessor", "ProcessFile");
    Err().Set(53, QStringLiteral("File not found"), QStringLiteral("clsCodeProcessor"));
    trace.ShowError(2);
    Err().Clear();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].title, QStringLiteral("Folionix version 1.2.3"));
    // Each line ends with CR LF, so splitting on CR LF gives the lines one by one.
    const QStringList lines = reports[0].text.split(QStringLiteral("\r\n"));
    // The date is formatted with the system locale's short format, so the test passes whatever
    // locale it runs under.
    const QString expectedDate =
        QLocale::system().toString(QDateTime(QDate(2026, 12, 11), QTime(10, 30, 0)), QLocale::ShortFormat);
    // Each label is padded to 14 characters before ": ". The stage reads "Entry Point" because
    // Stage was never called.
    const QStringList expected = {
        QStringLiteral("Error Number  : 53"),
        QStringLiteral("Description   : File not found"),
        QString(),
        QStringLiteral("Application   : Folionix"),
        QStringLiteral("Version       : 1.2.3"),
        QStringLiteral("Component     : clsCodeProcessor"),
        QStringLiteral("Member        : ProcessFile"),
        QStringLiteral("Stage         : Entry Point"),
        QStringLiteral("Date and time : ") + expectedDate,
        QString(),
        QString(), // the text ends with CR LF, so the split leaves an empty tail
    };
    EXPECT_EQ(lines, expected);
}

// Stage joins its pieces with no separator, turning numbers such as qint64 1234 into decimal text.
// Each call replaces the previous text rather than adding to it.
TEST_F(TracerTest, StageTextsAreJoinedWhenReported)
{
    struct Case
    {
        std::function<void(ErrorTrace&)> set;
        QString expected;
    };
    const std::vector<Case> cases = {
        {[](ErrorTrace& t) { t.Stage("Load Fonts"); }, QStringLiteral("Load Fonts")},
        {[](ErrorTrace& t) { t.Stage("Open File '", QStringLiteral("/x/a.asp"), "'"); },
         QStringLiteral("Open File '/x/a.asp'")},
        {[](ErrorTrace& t) { t.Stage("File size in bytes = ", qint64(1234)); },
         QStringLiteral("File size in bytes = 1234")},
        {[](ErrorTrace& t) {
             t.Stage("first ", QStringLiteral("x"));
             t.Stage("Show form");
         },
         QStringLiteral("Show form")},
    };
    // A fresh trace for each case keeps one case's stage from carrying into the next.
    for (const Case& c : cases) {
        ErrorTrace trace("frmMain", "Form_Load");
        c.set(trace);
        EXPECT_EQ(trace.Stage(), c.expected);
    }
}

// Guard catches the AppError and reports it with the stage as it stood at the throw. It then
// clears the pending error and returns the fallback, here -1.
TEST_F(TracerTest, GuardReportsClearsAndReturnsFallback)
{
    ErrorTrace trace("basCommonRoutines", "InchesToTwips");
    const int result = Guard(
        trace,
        [&]() -> int {
            trace.Stage("Convert");
            throw AppError(13, QStringLiteral("Type mismatch"), QStringLiteral("basCommonRoutines"));
        },
        -1);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Err().Number, 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].text.contains(QStringLiteral("Error Number  : 13\r\n")));
    EXPECT_TRUE(reports[0].text.contains(QStringLiteral("Stage         : Convert\r\n")));
}

// Exceptions other than AppError still get a number: std::runtime_error becomes 51 with its what()
// text as the description, and std::bad_alloc becomes 7. Guard without a fallback is used here for
// bodies that return nothing.
TEST_F(TracerTest, GuardMapsForeignExceptions)
{
    ErrorTrace trace("x", "y");
    Guard(trace, [] { throw std::runtime_error("disk on fire"); });
    Guard(trace, [] { throw std::bad_alloc(); });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(
        reports[0].text.startsWith(QStringLiteral("Error Number  : 51\r\nDescription   : disk on fire")));
    EXPECT_TRUE(reports[1].text.startsWith(QStringLiteral("Error Number  : 7\r\n")));
}

// A trace going out of scope reports any error still pending, and names its own member in the
// report.
TEST_F(TracerTest, PendingErrorIsReportedAtCleanUp)
{
    {
        ErrorTrace trace("clsOptions", "AddHeader");
        Err().Set(457, QStringLiteral("duplicate key"), QString());
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].text.contains(QStringLiteral("Member        : AddHeader")));
    // Reporting leaves the error pending, so the test clears it itself.
    Err().Clear();
}

// SaveError copies the pending error into the trace. Setting and clearing Err afterwards does not
// change the copy.
TEST_F(TracerTest, RethrowSavedErrorRaisesTheSavedValues)
{
    ErrorTrace trace("x", "y");
    Err().Set(5, QStringLiteral("first"), QStringLiteral("here"));
    trace.SaveError();
    Err().Set(9, QStringLiteral("second"), QStringLiteral("there"));
    Err().Clear();
    EXPECT_EQ(trace.SavedErrorNumber(), 5);
    EXPECT_EQ(trace.SavedErrorSource(), QStringLiteral("here"));
    EXPECT_EQ(trace.SavedErrorDescription(), QStringLiteral("first"));
    try {
        trace.RethrowSavedError();
        FAIL() << "no error raised";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_EQ(e.description(), QStringLiteral("first"));
        EXPECT_EQ(e.source(), QStringLiteral("here"));
    }
}

TEST_F(TracerTest, SavedErrorKeepsTheLastSavedValues)
{
    struct Save
    {
        int32_t number;
        const char* description;
        const char* source;
    };
    struct Case
    {
        const char* name;
        std::vector<Save> saves; // each set as the pending error, then saved
        int32_t number;
        QString description;
        QString source;
    };
    // In the last case, a save with number 0 and empty texts replaces the earlier save. The empty
    // C strings become null QStrings, which compare equal to QString().
    const std::vector<Case> cases = {
        {"nothing saved", {}, 0, QString(), QString()},
        {"one save", {{5, "first", "here"}}, 5, QStringLiteral("first"), QStringLiteral("here")},
        {"a later save replaces an earlier one",
         {{5, "first", "here"}, {9, "second", "there"}},
         9,
         QStringLiteral("second"),
         QStringLiteral("there")},
        {"saving no error empties the texts", {{5, "first", "here"}, {0, "", ""}}, 0, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorTrace trace("x", "y");
        for (const Save& save : c.saves) {
            Err().Set(save.number, QString::fromUtf8(save.description), QString::fromUtf8(save.source));
            trace.SaveError();
        }
        Err().Clear();
        EXPECT_EQ(trace.SavedErrorNumber(), c.number);
        EXPECT_EQ(trace.SavedErrorDescription(), c.description);
        EXPECT_EQ(trace.SavedErrorSource(), c.source);
        // RethrowSavedError throws even when nothing was saved, carrying number 0 and empty texts,
        // so every case expects to catch an exception.
        try {
            trace.RethrowSavedError();
            ADD_FAILURE() << "no error raised";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description(), c.description);
            EXPECT_EQ(e.source(), c.source);
        }
    }
    // Neither saving nor rethrowing sends a report.
    EXPECT_TRUE(reports.empty());
}

TEST_F(TracerTest, StageFromAViewKeepsItsOwnCopy)
{
    // The text a view shows may change or go away after the stage is set; a string the stage shares
    // with its caller is never written to.
    QString shown = QStringLiteral("<%@ Language=VBScript %>");
    const QString shared = QStringLiteral("shared text");
    ErrorTrace trace("clsCodeProcessor", "ProcessFile");

    // The view's first 10 characters are "<%@ Langua". Filling the source with '#' afterwards must
    // leave the stage unchanged.
    trace.Stage("Processing buffer '", QStringView(shown).left(10), " ...'");
    shown.fill(u'#');
    EXPECT_EQ(trace.Stage(), QStringLiteral("Processing buffer '<%@ Langua ...'"));

    // The texts are longer, shorter, empty, then longest, so each new stage must fully replace the
    // old one whatever its length.
    const std::vector<QString> texts = {QStringLiteral("a much longer text than before"),
                                        QStringLiteral("ab"), QString(),
                                        QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789")};
    for (const QString& text : texts) {
        trace.Stage("Processing buffer '", QStringView(text), " ...'");
        EXPECT_EQ(trace.Stage(), QStringLiteral("Processing buffer '") + text + QStringLiteral(" ...'"));
    }

    // This stage is built from a QString, then replaced by one built from a view. The check on
    // shared confirms the second call did not write into the string's data.
    trace.Stage("Open File '", shared, "'");
    trace.Stage("Processing buffer '", QStringView(u"xy"), " ...'");
    EXPECT_EQ(trace.Stage(), QStringLiteral("Processing buffer 'xy ...'"));
    EXPECT_EQ(shared, QStringLiteral("shared text"));
}

TEST_F(TracerTest, UntracedGuardsReportAsATraceWould)
{
    struct Case
    {
        const char* name;
        // QuietlyUntraced drops a thrown failure without reporting it. Both guards still report an
        // error left pending when they finish.
        bool quietly; // QuietlyUntraced, else GuardUntraced
        std::function<void()> body;
        bool done;                   // what the guard returns
        std::vector<QString> errors; // the error numbers reported, in order
        int32_t pendingAfter;        // reporting leaves a pending error pending, as a trace does
    };
    const auto fail = [] { throw AppError(13, QStringLiteral("Type mismatch"), QStringLiteral("here")); };
    const auto leavePending = [] { Err().Set(457, QStringLiteral("duplicate key"), QString()); };
    const std::vector<Case> cases = {
        {"guard, nothing wrong", false, [] {}, true, {}, 0},
        {"guard, failure reported and cleared", false, fail, false, {QStringLiteral("13")}, 0},
        {"guard, pending error reported at the end", false, leavePending, true, {QStringLiteral("457")}, 457},
        {"quietly, nothing wrong", true, [] {}, true, {}, 0},
        {"quietly, failure dropped", true, fail, false, {}, 0},
        {"quietly, pending error reported at the end",
         true,
         leavePending,
         true,
         {QStringLiteral("457")},
         457},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing per case makes the size check count only this case's reports.
        reports.clear();
        const bool done = c.quietly ? QuietlyUntraced("clsCodeProcessor", "SetFonts", c.body)
                                    : GuardUntraced("clsCodeProcessor", "SetFonts", c.body);
        EXPECT_EQ(done, c.done);
        ASSERT_EQ(reports.size(), c.errors.size());
        for (size_t i = 0; i < reports.size(); ++i) {
            EXPECT_TRUE(reports[i].text.startsWith(QStringLiteral("Error Number  : ") + c.errors[i] +
                                                   QStringLiteral("\r\n")));
            EXPECT_TRUE(reports[i].text.contains(QStringLiteral("Component     : clsCodeProcessor\r\n"
                                                                "Member        : SetFonts\r\n"
                                                                "Stage         : Entry Point\r\n")));
        }
        EXPECT_EQ(Err().Number, c.pendingAfter);
        // Each case may leave 457 pending, so it is cleared before the next case runs.
        Err().Clear();
    }
}

TEST_F(TracerTest, EachThreadHasItsOwnPendingError)
{
    // A thread that has not asked for its error object yet has none pending; an error pending on one
    // thread is not reported by the traces of another.
    Err().Set(5, QStringLiteral("main thread only"), QString());
    // These start at values the thread must overwrite, so a thread body that never ran fails both
    // checks.
    size_t reportsOnThread = 1;
    int32_t numberOnThread = -1;
    std::thread other([&] {
        {
            ErrorTrace trace("x", "fresh thread");
        }
        // Neither the trace's destruction nor the guard on the new thread sees the main thread's
        // error 5.
        GuardUntraced("x", "fresh thread", [] {});
        numberOnThread = Err().Number;
        // This reads the vector from the other thread. The join below makes the read finish before
        // the main thread checks or adds reports.
        reportsOnThread = reports.size();
    });
    other.join();
    EXPECT_EQ(reportsOnThread, 0u);
    EXPECT_EQ(numberOnThread, 0);
    {
        // Back on the main thread, the error 5 set earlier is still pending and is reported when
        // this trace is destroyed.
        ErrorTrace trace("x", "main thread");
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].text.contains(QStringLiteral("Member        : main thread")));
    Err().Clear();
}

TEST_F(TracerTest, FailingSinkNeverReachesTheCaller)
{
    // This sink throws on every report, to check that ShowError contains the failure instead of
    // passing it to the caller.
    setReportSink([](const QString&, const QString&) { throw std::runtime_error("window gone"); });
    ErrorTrace trace("x", "y");
    Err().Set(5, QStringLiteral("boom"), QString());
    EXPECT_NO_THROW(trace.ShowError(2));
    Err().Clear();
}

} // namespace
