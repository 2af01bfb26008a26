#pragma once

#include <ErrorTrace.h>
#include <Linkette.h>

#include <QApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>

namespace folionix::test {

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Waits until the event loop has brought condition about. The answer goes to a gtest check: Qt Test's
// QTRY_ macros report to Qt Test only, so inside a gtest they would fail without failing the test.
template <typename Condition> bool eventually(Condition condition, int timeoutMs = 2000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Shared by the small windows' tests: tracer reports are collected instead of shown, links open
// nothing but are recorded, and the application's version is known and put back after.
class FormsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldApp = mendwick::App();
        mendwick::setReportSink([this](const QString&, const QString& report) { reports << report; });
        linkette::Linkette::setUrlOpener([this](const QString& url) {
            opened << url;
            return true;
        });
    }

    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        linkette::Linkette::setUrlOpener({});
        mendwick::resetReportSink();
        mendwick::App() = m_oldApp;
        EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    }

    // Shows a window and waits until it is the active one, so that focus and keys reach it.
    static bool showActive(QWidget* window)
    {
        window->show();
        QApplication::setActiveWindow(window);
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

    QStringList reports;
    QStringList opened;

private:
    mendwick::AppInfo m_oldApp;
};

} // namespace folionix::test
