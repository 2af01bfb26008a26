/*
 * Tests the GUI run host over a print surface that SetUp fills with four finished pages on the PDF
 * device. Each test installs a dialog runner in place of the real print dialog: the runner edits
 * the dialog's printer and returns accept or cancel, so no dialog is ever shown. Printed output
 * goes to a PDF in a temporary folder, and printedPages counts the pages in it. User messages are
 * collected rather than shown. TearDown clears the runner and the handler before the host goes,
 * because both are set globally and not on the host.
 */
#include "GuiRunHost.h"
#include "PreviewWindow.h"
#include "ProgressWindow.h"

#include <EngineState.h>
#include <PrintSurface.h>
#include <UserMessages.h>

#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace folionix {
namespace {

// A host over a surface of four finished pages, printing to PDF files in a temporary folder; the
// print dialog answers as each test says.
class GuiRunHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the folder, the printer's output file at the end of SetUp would have nowhere to
        // go.
        ASSERT_TRUE(dir.isValid());
        surface.setDevice(QStringLiteral("PDF"));
        surface.StartDoc();
        // Page 1 is the one StartDoc opens, and NewPage runs only for pages 2 to 4, so the surface
        // ends with four pages, not five.
        for (int page = 1; page <= 4; ++page) {
            if (page > 1)
                surface.NewPage();
            surface.AddParagraph(QStringLiteral("page %1").arg(page));
        }
        surface.EndDoc();
        host = std::make_unique<GuiRunHost>(surface);
        // printedPages reads this same file name back from the host's printer.
        host->printer().setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        setMessageHandler([this](const QString& text, MessageIcon) { messages << text; });
    }
    void TearDown() override
    {
        GuiRunHost::setPrintDialogRunner({});
        setMessageHandler({});
        host.reset();
    }

    // The runner hands the dialog's printer to choice, and choice's bool becomes the dialog's
    // result: true accepts and false cancels.
    void answer(std::function<bool(QPrinter&)> choice)
    {
        GuiRunHost::setPrintDialogRunner(
            [choice](QPrintDialog& dialog) { return choice(*dialog.printer()); });
    }

    // Pages in the printed PDF: its "/Type /Page" objects (Qt writes them uncompressed).
    int printedPages() const
    {
        QFile file(host->printer().outputFileName());
        // Returns -1 when nothing was written, which tells a missing file apart from a file with
        // zero pages.
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray bytes = file.readAll();
        // Each match must be followed by a newline, return, space or slash, so the page tree's
        // "/Type /Pages" is never counted as a page.
        return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page ") +
                   bytes.count("/Type /Page/"));
    }

    QTemporaryDir dir;
    PrintSurface surface;
    std::unique_ptr<GuiRunHost> host;
    QStringList messages;
};

TEST_F(GuiRunHostTest, ThePrintDialogGivesThePagesTheUserChose)
{
    // Each case gives the range set in the dialog and the first and last page expected back;
    // CurrentPage resolves to the preview page set just below, and AllPages to 1..4.
    const struct
    {
        QPrinter::PrintRange range;
        int from, to;
        int first, last;
    } cases[] = {{QPrinter::AllPages, 0, 0, 1, 4},
                 {QPrinter::PageRange, 2, 3, 2, 3},
                 {QPrinter::CurrentPage, 0, 0, 3, 3}};
    surface.setPreviewPage(3);
    for (const auto& c : cases) {
        // Capturing c by reference is sound here because choosePrinter calls the runner before the
        // same loop pass ends.
        answer([&](QPrinter& printer) {
            printer.setPrintRange(c.range);
            printer.setFromTo(c.from, c.to);
            return true;
        });
        int first = 0;
        int last = 0;
        // first and last are output parameters that choosePrinter fills from the range chosen in
        // the dialog.
        ASSERT_TRUE(host->choosePrinter(nullptr, true, &first, &last));
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
    EXPECT_EQ(surface.Device(), QStringLiteral("PDF")); // printing to a file is the PDF device

    // A runner that returns false acts as a cancel, and choosePrinter then reports false.
    answer([](QPrinter&) { return false; }); // cancelled
    EXPECT_FALSE(host->choosePrinter(nullptr, true));
}

TEST_F(GuiRunHostTest, TheDialogIsSetUpFromTheSurfaceAndLeavesThePaperToTheDocument)
{
    surface.setDuplex(1);
    QPrintDialog::PrintDialogOptions seen;
    // The runner checks the printer while the dialog is still open, before it accepts.
    GuiRunHost::setPrintDialogRunner([&](QPrintDialog& dialog) {
        seen = dialog.options();
        EXPECT_EQ(dialog.printer()->outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(dialog.printer()->docName(), QStringLiteral("Folionix"));
        return true;
    });
    ASSERT_TRUE(host->choosePrinter(nullptr, false));
    EXPECT_FALSE(seen.testFlag(QAbstractPrintDialog::PrintPageRange)); // a print run prints all
    // With no page-size option in the dialog, the paper size comes from the document.
    EXPECT_FALSE(seen.testFlag(QAbstractPrintDialog::PrintShowPageSize));
}

TEST_F(GuiRunHostTest, ThePreviewsPrintButtonPrintsTheChosenPages)
{
    answer([](QPrinter& printer) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    });
    PreviewWindow& preview = host->previewWindow();
    preview.pageButton(0)->click();
    preview.printButton()->click();
    // Any recorded message counts as a failure, and the messages are joined into the assertion
    // output.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // A range of 2 to 3 out of four pages gives two page objects in the file.
    EXPECT_EQ(printedPages(), 2);
    EXPECT_TRUE(preview.printButton()->isEnabled());
}

TEST_F(GuiRunHostTest, TheProgressWindowStaysOverThePreviewAsItIsResized)
{
    host->beginRun(RunMode::Preview);
    PreviewWindow& preview = host->previewWindow();
    ProgressWindow* progress = host->progressWindow();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    preview.setGeometry(50, 40, 1000, 700);
    // Window managers can apply a new geometry later than it is set, so the test waits until the
    // size has taken effect before it compares centres.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.geometry().size() == QSize(1000, 700); }));
    EXPECT_NEAR(progress->frameGeometry().center().x(), preview.frameGeometry().center().x(), 3);
    EXPECT_NEAR(progress->frameGeometry().center().y(), preview.frameGeometry().center().y(), 3);
    host->endRun();

    // A print or export run shows what it does with the pages.
    surface.setProgressText(QStringLiteral("Now Printing Page %d"));
    host->beginRun(RunMode::Print);
    host->processEvents();
    ASSERT_NE(host->progressWindow(), nullptr);
    EXPECT_EQ(host->progressWindow()->statusBar()->currentMessage(), QStringLiteral("Now Printing Page 4"));
    EXPECT_EQ(host->progressWindow()->pageLabel()->text(), QStringLiteral("4 of 4"));
    host->endRun();
    // endRun removes the progress window, so the host hands back null afterwards.
    EXPECT_EQ(host->progressWindow(), nullptr);
    EXPECT_EQ(preview.closeButton()->text(), QStringLiteral("Close"));
}

TEST_F(GuiRunHostTest, APrintRunsJobPrintsEveryPageAsItIsMade)
{
    // The job acts as the page sink of a separate run surface, so it receives each page as the run
    // makes it.
    std::unique_ptr<PageSink> job = host->openPrintJob();
    PrintSurface run;
    run.setDevice(QStringLiteral("PDF"));
    run.setPageSink(job.get());
    run.StartDoc();
    run.AddParagraph(QStringLiteral("one"));
    run.NewPage();
    run.AddParagraph(QStringLiteral("two"));
    run.EndDoc();
    run.setPageSink(nullptr);
    QString error;
    // documentEnded is given the run's document after the sink is detached; on failure, error
    // holds the reason for the assertion output.
    ASSERT_TRUE(job->documentEnded(run.document(), &error)) << error.toStdString();
    EXPECT_EQ(printedPages(), 2);
}

} // namespace
} // namespace folionix
