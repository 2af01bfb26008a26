#include "DeviceSetup.h"

#include "PaperSizes.h"

#include <QPageSize>
#include <QPrinterInfo>

#include <algorithm>

namespace folionix {

const QString DeviceSetup::PdfDevice = QStringLiteral("PDF");

namespace {

constexpr int BinUser = 256;
// These bin codes are accepted by every device; BinUser is added only for "PDF".
constexpr int StandardBins[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};

std::vector<std::pair<QString, DeviceCapabilities>>& standIns()
{
    // This is a function-local static, built on first call and shared by all instances.
    static std::vector<std::pair<QString, DeviceCapabilities>> printers;
    return printers;
}

} // namespace

void DeviceSetup::setStandInPrinters(std::vector<std::pair<QString, DeviceCapabilities>> printers)
{
    // An instance that has already listed its names keeps that list, because m_namesKnown is not
    // reset here.
    standIns() = std::move(printers);
}

QStringList DeviceSetup::names() const
{
    if (!m_namesKnown) {
        m_names.clear();
        for (const auto& printer : standIns())
            m_names.append(printer.first);
        if (standIns().empty())
            m_names = QPrinterInfo::availablePrinterNames();
        // Removing before appending leaves exactly one "PDF", always last, even if a printer
        // already has that name.
        m_names.removeAll(PdfDevice);
        m_names.append(PdfDevice);
        m_namesKnown = true;
    }
    return m_names;
}

QString DeviceSetup::defaultName() const
{
    if (!standIns().empty())
        return standIns().front().first;
    const QString printer = QPrinterInfo::defaultPrinterName();
    // When the system has no default printer, the default is "PDF".
    return printer.isEmpty() ? PdfDevice : printer;
}

bool DeviceSetup::select(const QString& name)
{
    return resolve(name);
}

bool DeviceSetup::resolve(const QString& name) const
{
    QString wanted = name.isEmpty() ? defaultName() : name;
    const QStringList all = names();
    if (!all.contains(wanted)) {
        // Printer names are matched exactly first; a differently cased name is still accepted.
        const auto it = std::find_if(all.begin(), all.end(), [&](const QString& candidate) {
            return candidate.compare(wanted, Qt::CaseInsensitive) == 0;
        });
        if (it == all.end())
            return false;
        // The stored name is the list's own spelling: "pdf" becomes "PDF" and gets the PDF
        // capabilities.
        wanted = *it;
    }
    // On failure nothing is assigned, so the previous selection and its capabilities stay.
    m_current = wanted;
    m_caps = wanted == PdfDevice ? pdfCapabilities() : printerCapabilities(wanted);
    return true;
}

const QString& DeviceSetup::current() const
{
    ensureSelected();
    return m_current;
}

const DeviceCapabilities& DeviceSetup::capabilities() const
{
    ensureSelected();
    return m_caps;
}

void DeviceSetup::ensureSelected() const
{
    // An empty name means nothing has been selected yet. If the default cannot be resolved, it
    // stays empty and is tried again on the next call.
    if (m_current.isEmpty())
        resolve(QString());
}

DeviceCapabilities DeviceSetup::pdfCapabilities()
{
    DeviceCapabilities caps;
    // "PDF" accepts every paper code in the range that paperSizeInfo knows a size for.
    for (int code = FirstPaperCode; code <= LastPaperCode; ++code)
        caps.papers[size_t(code)] = paperSizeInfo(code) != nullptr;
    for (int bin : StandardBins)
        caps.bins[size_t(bin)] = true;
    caps.bins[BinUser] = true;
    // "PDF" offers only simplex.
    caps.duplex[1] = true;
    return caps;
}

DeviceCapabilities DeviceSetup::printerCapabilities(const QString& name)
{
    for (const auto& printer : standIns())
        if (printer.first == name)
            return printer.second;
    DeviceCapabilities caps;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    for (const QPageSize& size : info.supportedPageSizes()) {
        // Page sizes that paperCodeFor maps to 0 are not recorded.
        if (const int code = paperCodeFor(size))
            caps.papers[size_t(code)] = true;
    }
    caps.customPaper = info.supportsCustomPageSizes();

    // Qt does not list a CUPS printer's trays; the tray is chosen by the job's options, so every
    // standard bin is accepted.
    for (int bin : StandardBins)
        caps.bins[size_t(bin)] = true;

    // Simplex is always accepted; the short-side (2) and long-side (3) modes are taken from what
    // Qt lists.
    caps.duplex[1] = true;
    for (QPrinter::DuplexMode mode : info.supportedDuplexModes()) {
        if (mode == QPrinter::DuplexShortSide)
            caps.duplex[2] = true;
        else if (mode == QPrinter::DuplexLongSide)
            caps.duplex[3] = true;
    }
    return caps;
}

} // namespace folionix
