// folionix-export: turns ASP pages into a paged, line-numbered document from the command line, through
// the same engine, page furniture and writers as the desktop program.
#include "BatchHost.h"
#include "InputFiles.h"

#include <CodeProcessor.h>
#include <CommonRoutines.h>
#include <ErrorTrace.h>
#include <FontSetup.h>
#include <HeapSetup.h>
#include <Options.h>
#include <OptionsValidation.h>
#include <SettingsFields.h>
#include <SourceReader.h>
#include <TagFiles.h>
#include <ValidationSurface.h>
#include <Writers.h>

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

using namespace folionix;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The signal that interrupted the run, 0 while none has. A signal only abandons the exports (the
// engine notices through the host's processEvents), so that the run can end and clean up; a second
// one ends the process at once.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void onSignal(int signal)
{
    if (g_signal != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_signal = signal;
    abandonExports();
}

// A signal the exporter was started to ignore (nohup, a background job) stays ignored.
void catchSignals()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction before = {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

// Without a desktop session XDG_RUNTIME_DIR is unset, and Qt says so on every run although it then
// uses a folder of its own that serves a batch run well. Only that one line is dropped; setting the
// variable instead would hand a made-up session folder to the programs --open starts.
QtMessageHandler g_nextMessageHandler = nullptr;

void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    g_nextMessageHandler(type, context, message);
}

void printError(const QString& text)
{
    const QByteArray bytes = (QStringLiteral("folionix-export: ") + text + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// exportFormat: the export format number the run uses; -1 for the formats only the batch exporter
// writes (the inspection dump and plain text).
struct Format
{
    const char* name;
    const char* extension;
    int exportFormat;
};

const Format kFormats[] = {{"pdf", ".pdf", 99},        {"rtf", ".rtf", 4},    {"html", ".html", 1},
                           {"html-paged", ".html", 3}, {"json", ".json", -1}, {"text", ".txt", -1}};

const Format* findFormat(const QString& name)
{
    for (const Format& f : kFormats)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// "3-7", "3-" (to the end) or "3" (that page alone); pages count from 1.
bool parsePageRange(const QString& text, int* first, int* last)
{
    const QString range = text.trimmed();
    const qsizetype dash = range.indexOf(u'-');
    bool ok = false;
    *first = (dash < 0 ? range : range.left(dash)).trimmed().toInt(&ok);
    if (!ok || *first < 1)
        return false;
    if (dash < 0) {
        *last = *first;
        return true;
    }
    const QString end = range.mid(dash + 1).trimmed();
    if (end.isEmpty()) {
        *last = std::numeric_limits<int>::max();
        return true;
    }
    *last = end.toInt(&ok);
    return ok && *last >= *first;
}

QString defaultOutput(const QString& firstInput, const Format& format)
{
    QString path = firstInput;
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    const QFileInfo info(path);
    QString base = info.isDir() ? info.fileName() : info.completeBaseName();
    if (base.isEmpty() || base == u"." || base == u"..")
        base = QFileInfo(info.absoluteFilePath()).fileName();
    if (base.isEmpty())
        base = QStringLiteral("folionix");
    return base + QLatin1String(format.extension);
}

// Whether the inputs on the command line hold a few megabytes, for which the heap's huge pages save
// more than the program's second start costs (some 25 ms, a third of a small file's export). Reads
// sizes only, and stops as soon as the answer is yes.
bool namesLargeInputs(int argc, char** argv)
{
    namespace fs = std::filesystem;
    constexpr std::uintmax_t enough = 2u << 20;
    static const char* const optionsWithValue[] = {"-f",    "--format",  "-o",     "--output",
                                                   "--set", "--printer", "--pages"};
    bool recursive = false;
    for (int i = 1; i < argc; ++i)
        recursive = recursive || std::strcmp(argv[i], "-r") == 0;
    std::uintmax_t total = 0;
    const auto add = [&total](const fs::directory_entry& entry) {
        std::error_code error;
        if (entry.is_regular_file(error)) {
            const std::uintmax_t size = entry.file_size(error);
            if (!error)
                total += size;
        }
        return total < enough;
    };
    for (int i = 1; i < argc && total < enough; ++i) {
        if (argv[i][0] == '-') {
            for (const char* option : optionsWithValue)
                if (std::strcmp(argv[i], option) == 0)
                    ++i;
            continue;
        }
        std::error_code error;
        const fs::directory_entry input(argv[i], error);
        if (error)
            continue;
        if (!input.is_directory(error)) {
            add(input);
            continue;
        }
        const auto skip = fs::directory_options::skip_permission_denied;
        if (recursive) {
            for (fs::recursive_directory_iterator it(input.path(), skip, error), end;
                 !error && it != end && add(*it); it.increment(error)) {
            }
        } else {
            for (fs::directory_iterator it(input.path(), skip, error), end; !error && it != end && add(*it);
                 it.increment(error)) {
            }
        }
    }
    return total >= enough;
}

} // namespace

int main(int argc, char** argv)
{
    useHugePagesForTheHeap(argc, argv, namesLargeInputs);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_nextMessageHandler = qInstallMessageHandler(filterMessages);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("folionix-export"));
    mendwick::App().EXEName = QStringLiteral("folionix-export");
    registerFontSubstitutions();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints ASP pages (HTML with server and client script and style sheets) to a paged, "
        "line-numbered document.\nFolders are searched for the files of the FileFilter setting."));
    parser.addHelpOption();
    const QCommandLineOption formatOption(
        {QStringLiteral("f"), QStringLiteral("format")},
        QStringLiteral("Output format: pdf, rtf, html, html-paged (a file per page: NAME1.html, "
                       "NAME2.html, ...), json or text (default pdf)."),
        QStringLiteral("format"), QStringLiteral("pdf"));
    const QCommandLineOption outputOption(
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Output file (default: the first input's base name with the format's extension); "
                       "- writes to standard output."),
        QStringLiteral("file"));
    const QCommandLineOption setOption(QStringLiteral("set"),
                                       QStringLiteral("Override a setting for this run, e.g. Columns=2, "
                                                      "VBScriptOptions.TabSize=4, Fonts.Keywords.Bold=1. "
                                                      "Repeatable; --set list shows every name."),
                                       QStringLiteral("NAME=VALUE"));
    const QCommandLineOption recursiveOption(QStringLiteral("r"),
                                             QStringLiteral("Take the files of folders recursively."));
    const QCommandLineOption openOption(
        QStringLiteral("open"), QStringLiteral("Open the result with the desktop's application for it."));
    const QCommandLineOption printOption(
        QStringLiteral("print"), QStringLiteral("Print on the default printer instead of writing a file."));
    const QCommandLineOption printerOption(
        QStringLiteral("printer"), QStringLiteral("Print on the named printer instead of writing a file."),
        QStringLiteral("name"));
    const QCommandLineOption pagesOption(
        QStringLiteral("pages"), QStringLiteral("Print only these pages: FIRST-LAST, FIRST- or one page."),
        QStringLiteral("FIRST-LAST"));
    const QCommandLineOption nameOption(
        QStringLiteral("name"),
        QStringLiteral("The name standard input is printed under (default \"(stdin)\"); its extension "
                       "says what it holds, as a file's does."),
        QStringLiteral("NAME"));
    parser.addOptions({formatOption, outputOption, setOption, recursiveOption, openOption, printOption,
                       printerOption, pagesOption, nameOption});
    parser.addPositionalArgument(QStringLiteral("inputs"),
                                 QStringLiteral("Files or folders to print; - reads standard input."),
                                 QStringLiteral("FILE|DIR|-..."));
    if (!parser.parse(QCoreApplication::arguments())) {
        printError(parser.errorText());
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return kExitOk;
    }

    // The user's stored settings, with --set on top for this run only (nothing is written back).
    LoadOptions();
    clsOptions& options = Options();
    for (const QString& assignment : parser.values(setOption)) {
        if (assignment.trimmed().compare(u"list", Qt::CaseInsensitive) == 0) {
            for (const QString& name : SettingNames(options))
                std::printf("%s=%s\n", qPrintable(name),
                            qPrintable(SettingValueByName(options, name).value_or(QString())));
            return kExitOk;
        }
        const qsizetype eq = assignment.indexOf(u'=');
        QString error;
        if (eq <= 0) {
            printError(QStringLiteral("--set needs NAME=VALUE, got '%1'").arg(assignment));
            return kExitUsage;
        }
        if (!SetSettingByName(options, assignment.left(eq), assignment.mid(eq + 1), &error)) {
            printError(error);
            return kExitUsage;
        }
    }
    const Format* format = findFormat(parser.value(formatOption));
    if (!format) {
        printError(QStringLiteral("unknown format '%1' (use pdf, rtf, html, html-paged, json or text)")
                       .arg(parser.value(formatOption)));
        return kExitUsage;
    }
    const QStringList inputs = parser.positionalArguments();
    if (inputs.isEmpty()) {
        printError(QStringLiteral("no input files; see --help"));
        return kExitUsage;
    }
    // Standard input, "-", is read once, under the name --name gives it.
    const qsizetype fromStandardInput = inputs.count(QStringLiteral("-"));
    if (fromStandardInput > 1) {
        printError(QStringLiteral("standard input (-) can be read only once"));
        return kExitUsage;
    }
    const QString standardInputName =
        parser.isSet(nameOption) ? parser.value(nameOption).trimmed() : QStringLiteral("(stdin)");
    if (parser.isSet(nameOption) && fromStandardInput == 0) {
        printError(QStringLiteral("--name names standard input; add - to the inputs"));
        return kExitUsage;
    }
    if (standardInputName.isEmpty() || standardInputName.contains(u'/')) {
        printError(QStringLiteral("--name needs a file name without a folder, got '%1'")
                       .arg(parser.value(nameOption)));
        return kExitUsage;
    }
    // The first input names the output and the print job: standard input by its name, and an output
    // of its own as "stdin" unless --name gave one.
    const QString firstInput = inputs.first() == u"-" ? standardInputName : inputs.first();
    const QString outputBase =
        inputs.first() == u"-" && !parser.isSet(nameOption) ? QStringLiteral("stdin") : firstInput;
    const bool printing = parser.isSet(printOption) || parser.isSet(printerOption);
    int firstPage = 1;
    int lastPage = std::numeric_limits<int>::max();
    if (parser.isSet(pagesOption)) {
        if (!printing) {
            printError(QStringLiteral("--pages is for printing; add --print or --printer"));
            return kExitUsage;
        }
        if (!parsePageRange(parser.value(pagesOption), &firstPage, &lastPage)) {
            printError(QStringLiteral("--pages needs FIRST-LAST, FIRST- or a page number, got '%1'")
                           .arg(parser.value(pagesOption)));
            return kExitUsage;
        }
    }
    if (printing && (parser.isSet(outputOption) || parser.isSet(formatOption))) {
        printError(QStringLiteral("printing writes no file: leave out --output and --format"));
        return kExitUsage;
    }
    if (parser.isSet(outputOption) && parser.value(outputOption) == u"-") {
        if (format->exportFormat == 3) {
            printError(QStringLiteral("html-paged writes a file per page; it cannot go to standard output"));
            return kExitUsage;
        }
        if (parser.isSet(openOption)) {
            printError(QStringLiteral("--open needs a file; standard output cannot be opened"));
            return kExitUsage;
        }
    }
    // The printer, before any work: a missing one is an error of its own.
    std::unique_ptr<QPrinter> printer;
    if (printing) {
        const QString name =
            parser.isSet(printerOption) ? parser.value(printerOption) : QPrinterInfo::defaultPrinterName();
        if (name.isEmpty()) {
            printError(QStringLiteral("there is no default printer; name one with --printer"));
            return kExitFailed;
        }
        if (!QPrinterInfo::availablePrinterNames().contains(name)) {
            printError(QStringLiteral("there is no printer named '%1'").arg(name));
            return kExitFailed;
        }
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setPrinterName(name);
        printer->setDocName(QFileInfo(firstInput).fileName());
    }

    QStringList missing;
    std::vector<FileListItem> items;
    for (const QString& input : inputs) {
        if (input == u"-") {
            QFile in;
            QByteArray bytes;
            if (!in.open(stdin, QIODevice::ReadOnly) ||
                (bytes = in.readAll(), in.error() != QFile::NoError)) {
                printError(QStringLiteral("cannot read standard input: %1").arg(in.errorString()));
                return kExitFailed;
            }
            RegisterSourceBytes(standardInputName, bytes);
            items.push_back({true, standardInputName, QString()});
            continue;
        }
        const std::vector<FileListItem> found =
            CollectInputFiles({input}, options.FileFilter, parser.isSet(recursiveOption), &missing);
        items.insert(items.end(), found.begin(), found.end());
    }
    for (const QString& problem : missing)
        printError(problem);
    if (items.empty()) {
        printError(QStringLiteral("nothing to print"));
        return kExitFailed;
    }
    // "-" is standard output; it, and any output that is no regular file, is written as it comes.
    const bool toStandardOutput = parser.isSet(outputOption) && parser.value(outputOption) == u"-";
    const QString output = toStandardOutput
                               ? QStringLiteral("-")
                               : QFileInfo(parser.isSet(outputOption) ? parser.value(outputOption)
                                                                      : defaultOutput(outputBase, *format))
                                     .absoluteFilePath();

    ValidationWindow().ValidatePrinterOptions();
    options.ViewExportedFile = parser.isSet(openOption);
    LoadLanguageFiles();

    // Every report during a file marks that file as failed; the report itself goes to standard error.
    QSet<QString> failed;
    mendwick::setReportSink([&](const QString& title, const QString& report) {
        if (g_signal != 0)
            return; // the interruption's own failures: the run ends as interrupted
        failed.insert(g_sCurrentFile.isEmpty() ? QStringLiteral("(run)") : g_sCurrentFile);
        QString text = report;
        text.remove(u'\r');
        const QByteArray bytes = (title + u'\n' + text).toLocal8Bit();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    });

    BatchHost host;
    host.filesTotal = int(items.size());
    clsCodeProcessor& engine = CodeProcessor();
    engine.setHost(&host);
    if (printing) {
        host.printer = printer.get();
        host.firstPage = firstPage;
        host.lastPage = lastPage;
        g_sExportFile.clear();
        catchSignals();
        engine.ProcessFiles(items, false);
        engine.setHost(nullptr);
        mendwick::resetReportSink();
        if (const int signal = g_signal) {
            printError(QStringLiteral("interrupted"));
            return 128 + signal;
        }
        for (const QString& file : failed)
            printError(QStringLiteral("%1: failed").arg(file));
        if (host.printed)
            std::fprintf(stderr, "folionix-export: printed %d page%s on %s\n", host.pagesPrinted,
                         host.pagesPrinted == 1 ? "" : "s", qPrintable(printer->printerName()));
        return (host.printed && failed.isEmpty() && missing.isEmpty()) ? kExitOk : kExitFailed;
    }
    const bool exported = format->exportFormat >= 0;
    if (exported) {
        options.ExportFormat = format->exportFormat;
        g_sExportFile = output;
    }
    // The dump is written as the pages are finished, each let go once written: a long listing never
    // has to fit in memory. Plain text lays every page on one character grid taken from the whole
    // listing: its pages are kept on disk meanwhile and written at the end.
    std::unique_ptr<PageSink> writer;
    if (!exported) {
        writer = qstrcmp(format->name, "json") == 0 ? openJsonExport(output, true) : openTextExport(output);
        host.previewSurface().setPageSink(writer.get());
    }
    catchSignals();
    engine.ProcessFiles(items, true);
    host.previewSurface().setPageSink(nullptr);

    bool written = exported && host.exportWritten;
    if (!exported && g_signal == 0) {
        QString error;
        const Document& document = host.previewSurface().document();
        written = writer->documentEnded(document, &error);
        if (!written && g_signal == 0)
            printError(QStringLiteral("cannot write %1: %2").arg(output, error));
        else if (options.ViewExportedFile) {
            options.ExportFormat = 5; // a single file, opened as it is
            ViewExportedFile(output);
        }
    }
    engine.setHost(nullptr);
    mendwick::resetReportSink();

    if (const int signal = g_signal) {
        // Interrupted: the output is not wanted, even when it was finished before the signal came.
        if (written && format->exportFormat == 3)
            removePagedHtmlFiles(output, 1);
        else if (written && !writesDirectly(output))
            QFile::remove(output);
        printError(QStringLiteral("interrupted; nothing written"));
        return 128 + signal;
    }

    for (const QString& file : failed)
        printError(QStringLiteral("%1: failed").arg(file));
    if (written && format->exportFormat == 3) {
        // A file per page: name the first and the last.
        const int pages = std::max(1, host.previewSurface().PageCount());
        std::fprintf(stderr, "folionix-export: wrote %d page%s: %s%s%s\n", pages, pages == 1 ? "" : "s",
                     qPrintable(pagedHtmlFileName(output, 1)), pages > 1 ? " ... " : "",
                     pages > 1 ? qPrintable(QFileInfo(pagedHtmlFileName(output, pages)).fileName()) : "");
    } else if (written) {
        std::fprintf(stderr, "folionix-export: wrote %s\n",
                     toStandardOutput ? "standard output" : qPrintable(output));
    }
    return (written && failed.isEmpty() && missing.isEmpty()) ? kExitOk : kExitFailed;
}
