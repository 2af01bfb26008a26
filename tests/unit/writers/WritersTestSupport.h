/*
 * Helpers that find an external program on the PATH and run it to completion, collecting its exit
 * code and both output streams.
 */
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace writerstest {

inline QString tool(const char* name)
{
    // An empty string means the program is not found.
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

struct ToolResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolResult runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolResult result;
    // After 60 seconds a non-fatal test failure is recorded, and the result keeps exit code -1 and
    // empty output.
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return result;
    }
    // A crash also gives -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace writerstest
