/*
 * Implements the base of the settings dialogs, which put tabs of settings beside a printer list
 * and a sample page printed with those settings on the dialog's own surface m_vp. Changes call
 * preview, which arms a zero-interval single-shot timer, so many changes in one pass of the event
 * loop lead to one UpdatePreview. UpdatePreview skips while loading or drawing, and while the
 * engine is busy it marks the sample out of date for engineIdle to draw later. drawSample runs the
 * sample file through CodeProcessor inside a SampleScope, which puts the global surface, the
 * engine host and the sample flags back when it ends. Every dialog is kept in a list of weak
 * pointers for engineIdle, and FocusHistory lets a dialog run its activation again only when the
 * focus comes from another window of this program. The file also provides number boxes that beep
 * at out-of-range steps and invalid entries, and a set of font controls.
 */
#include "PreferenceDialog.h"

#include "PageView.h"

#include <CodeProcessor.h>
#include <ColorPicker.h>
#include <CurrentSurface.h>
#include <DataFiles.h>
#include <EngineState.h>
#include <ErrorTrace.h>
#include <FontSetup.h>
#include <Frame.h>
#include <HeaderCodes.h>
#include <IndentVBScript.h>
#include <Options.h>
#include <OptionsValidation.h>
#include <PrinterSetup.h>
#include <UserMessages.h>
#include <WindowRoutines.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <vector>

namespace folionix {

namespace {

// Ascending sizes kept as text, so that FontControls::show can pick one by QString::number of a
// font's size.
const QStringList FontSizes = {QStringLiteral("6"),  QStringLiteral("7"),  QStringLiteral("8"),
                               QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
                               QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"),
                               QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("24"),
                               QStringLiteral("26"), QStringLiteral("28")};

// Shared by every dialog; while it is empty, drawSample reads the data file instead.
QString& sampleFileOverride()
{
    static QString path;
    return path;
}

// QPointer entries become null when their dialog is destroyed; each destructor removes both its
// own entry and the null ones.
std::vector<QPointer<PreferenceDialog>>& liveDialogs()
{
    static std::vector<QPointer<PreferenceDialog>> dialogs;
    return dialogs;
}

// The window that had the keyboard before the one that has it now: a dialog comes up again when the
// user goes to it from another window of the program, not when the user comes back from another
// program (the focus then passes through no window at all).
class FocusHistory : public QObject
{
public:
    // Created on the first call with qApp as its parent, so it lives as long as the application.
    // Each dialog's constructor calls it, so tracking starts before a dialog is first shown.
    static FocusHistory& instance()
    {
        static FocusHistory* history = new FocusHistory(qApp);
        return *history;
    }
    QWindow* previous() const { return m_previous; }

private:
    explicit FocusHistory(QObject* parent) : QObject(parent)
    {
        m_current = QGuiApplication::focusWindow();
        // Each change moves the current window into previous; QPointer drops windows that have
        // since been destroyed.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            m_previous = m_current;
            m_current = window;
        });
    }
    QPointer<QWindow> m_previous;
    QPointer<QWindow> m_current;
};

// The state a sample changes and a run relies on, put back when the sample is done.
class SampleScope
{
public:
    // The global surface and the engine's host are saved at construction, before the body changes
    // either one.
    SampleScope() : m_surface(g_vsPrinter), m_host(CodeProcessor().host())
    {
        g_bSampleDrawing = true;
        // Without a host the engine never yields: nothing else can start while the sample is drawn.
        CodeProcessor().setHost(nullptr);
    }
    ~SampleScope()
    {
        // Runs on every way out of drawSample, whether by an early return or an exception, so the
        // flags, the host and the global surface are always put back.
        g_bSamplePreview = false;
        g_bSampleDrawing = false;
        CodeProcessor().setHost(m_host);
        g_vsPrinter = m_surface;
    }
    // Not copyable, so the saved state is restored exactly once.
    SampleScope(const SampleScope&) = delete;
    SampleScope& operator=(const SampleScope&) = delete;

private:
    PrintSurface* m_surface;
    EngineHost* m_host;
};

} // namespace

NumberBox::NumberBox(int minimum, int maximum, QWidget* parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setSingleStep(1);
    // Invalid text reverts to the last valid value when the entry is finished.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    setAccelerated(false);
}

void NumberBox::stepBy(int steps)
{
    // QSpinBox clamps the step itself; this only adds the beep. With a maximum of 10 at 10, one
    // step up beeps and stays at 10. spun is emitted in either case.
    const int wanted = value() + steps * singleStep();
    if (wanted > maximum() || wanted < minimum())
        QApplication::beep();
    QSpinBox::stepBy(steps);
    emit spun();
}

void NumberBox::focusOutEvent(QFocusEvent* event)
{
    QString text = this->text();
    int position = 0;
    // Only beeps; the base focusOutEvent then applies the correction mode.
    if (validate(text, position) != QValidator::Acceptable)
        QApplication::beep();
    QSpinBox::focusOutEvent(event);
}

RealNumberBox::RealNumberBox(double minimum, double maximum, QWidget* parent) : QDoubleSpinBox(parent)
{
    setDecimals(2);
    setRange(minimum, maximum);
    setSingleStep(0.01);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    setAccelerated(false);
}

void RealNumberBox::stepBy(int steps)
{
    const double wanted = value() + steps * singleStep();
    // The tolerance keeps a sum of 0.01 steps that lands a hair beyond a limit it exactly reaches
    // from beeping.
    if (wanted > maximum() + 1e-9 || wanted < minimum() - 1e-9)
        QApplication::beep();
    QDoubleSpinBox::stepBy(steps);
    emit spun();
}

void RealNumberBox::focusOutEvent(QFocusEvent* event)
{
    QString text = this->text();
    int position = 0;
    if (validate(text, position) != QValidator::Acceptable)
        QApplication::beep();
    QDoubleSpinBox::focusOutEvent(event);
}

PreferenceDialog::PreferenceDialog(const char* component, const QString& objectName,
                                   const QString& captionSuffix, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_component(component),
      m_captionSuffix(captionSuffix)
{
    setObjectName(objectName);
    setModal(false);
    FocusHistory::instance();
    liveDialogs().emplace_back(this);
    // m_vp reports its events to m_events; the destructor detaches them again before the members
    // go.
    m_vp.setEvents(&m_events);

    auto* layout = new QVBoxLayout(this);
    // The dialog takes the fixed size of its layout.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* body = new QHBoxLayout;
    layout->addLayout(body);

    m_tabs = new QTabWidget(this);
    // Every tab's caption is shown in full.
    m_tabs->setUsesScrollButtons(false);
    body->addWidget(m_tabs, 0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    m_deviceLabel = new QLabel(QStringLiteral("&Printer"), this);
    m_device = new QComboBox(this);
    m_device->setObjectName(QStringLiteral("cmbDevice"));
    m_device->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_device->setMinimumContentsLength(16);
    m_deviceLabel->setBuddy(m_device);
    right->addWidget(m_deviceLabel);
    right->addWidget(m_device);

    m_view = new PageView(this);
    m_view->setObjectName(QStringLiteral("Vp"));
    m_view->setAccessibleName(QStringLiteral("Sample page"));
    m_view->setToolTip(QStringLiteral("A sample page printed with these settings"));
    // The sample shows its page across the view's width, large enough to read; the wheel scrolls
    // down the page and Ctrl+wheel zooms.
    m_vp.setZoomMode(4);
    m_view->setSurface(&m_vp);
    m_view->setMinimumSize(560, 520);
    right->addWidget(m_view, 1);
    body->addLayout(right, 1);

    m_buttons = new QDialogButtonBox(this);
    m_ok = m_buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_cancel = m_buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_ok->setDefault(true);
    layout->addWidget(m_buttons);

    // SaveOptions and hide run inside the same ErrorTrace guard, staged under the button's handler
    // name.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        mendwick::ErrorTrace trace(m_component, "cmdOk_Click");
        mendwick::Guard(trace, [&] {
            trace.Stage("Calling SaveOptions");
            SaveOptions();
            hide();
        });
    });
    // Cancel only hides; the dialog and its controls remain for the next showDialog.
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::hide);
    // activated fires only on the user's choice, and it is ignored while the controls are being
    // loaded.
    connect(m_device, &QComboBox::activated, this, [this] {
        if (m_loading)
            return;
        mendwick::ErrorTrace trace(m_component, "cmbDevice_Click");
        mendwick::Guard(trace, [&] {
            Options().Device = m_device->currentText();
            DeviceChanged();
            preview();
        });
    });

    // Interval 0 fires on the next pass of the event loop, merging all preview calls made before
    // it into one drawing.
    m_previewTimer.setSingleShot(true);
    m_previewTimer.setInterval(0);
    connect(&m_previewTimer, &QTimer::timeout, this, &PreferenceDialog::UpdatePreview);
    // Acts only when this visible, loaded dialog gains the focus from another window of the
    // program; arriving from outside leaves previous null.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window && window == windowHandle() && isVisible() && m_loaded && !m_loading) {
            QWindow* previous = FocusHistory::instance().previous();
            if (previous && previous != window)
                activated();
        }
    });
}

PreferenceDialog::~PreferenceDialog()
{
    m_vp.setEvents(nullptr);
    // The global surface is cleared only when it still points at this dialog's surface.
    if (g_vsPrinter == &m_vp)
        g_vsPrinter = nullptr;
    auto& dialogs = liveDialogs();
    std::erase_if(dialogs, [this](const QPointer<PreferenceDialog>& d) { return !d || d == this; });
}

// A single flag shared by every dialog.
bool& PreferenceDialog::showingFonts()
{
    static bool showing = false;
    return showing;
}

void PreferenceDialog::engineIdle()
{
    if (EngineBusy())
        return;
    // Iterates over a copy, so a redraw that changes the list does not disturb the loop; only
    // visible dialogs with an out-of-date sample are drawn.
    for (const QPointer<PreferenceDialog>& dialog : std::vector(liveDialogs()))
        if (dialog && dialog->m_sampleOutOfDate && dialog->isVisible())
            dialog->UpdatePreview();
}

void PreferenceDialog::setSampleFile(const QString& path)
{
    sampleFileOverride() = path;
}

void PreferenceDialog::showDialog()
{
    // The form loads only once, on the first showing.
    const bool first = !m_loaded;
    if (first) {
        m_loaded = true;
        FormLoad();
    }
    if (!isVisible()) {
        show();
        // Centred on the screen; window systems that place windows themselves may not let us.
        if (first)
            if (QScreen* screen = this->screen())
                move(screen->availableGeometry().center() - rect().center());
    }
    ForceForegroundWindow(this);
    activated();
}

void PreferenceDialog::activated()
{
    // Comes up again: the steps of the dialog's activation, once the loading is over.
    if (!m_loading)
        FormActivate();
}

void PreferenceDialog::setCaption()
{
    setWindowTitle(mendwick::App().EXEName + m_captionSuffix);
}

void PreferenceDialog::preview()
{
    // Ignored while loading, so filling the controls schedules no drawing.
    if (m_loading)
        return;
    m_previewTimer.start();
}

// Draws at once only if a preview is pending; otherwise it does nothing.
void PreferenceDialog::flushPreview()
{
    if (m_previewTimer.isActive()) {
        m_previewTimer.stop();
        UpdatePreview();
    }
}

void PreferenceDialog::UpdatePreview()
{
    // m_drawing stops a call made while the sample is being drawn from starting a second drawing.
    if (m_loading || m_drawing)
        return;
    // This drawing covers any pending request.
    m_previewTimer.stop();
    if (EngineBusy()) {
        // A run is in progress (or yielding): its surface stays the current one. The sample is drawn
        // when the run has ended.
        m_sampleOutOfDate = true;
        return;
    }
    m_sampleOutOfDate = false;
    mendwick::ErrorTrace trace(m_component, "UpdatePreview");
    m_drawing = true;
    mendwick::Guard(trace, [&] { drawSample(); });
    m_drawing = false;
    // The page view takes the new pages; the focus and the text being typed stay where they were,
    // since nothing here disables the dialog.
    // The part of the page the user scrolled to stays in view.
    const int scrolled = m_view->verticalScrollBar()->value();
    m_view->refresh();
    m_view->verticalScrollBar()->setValue(scrolled);
    m_view->viewport()->update();
    // Counted, and the callback called, after every pass that reached drawSample, including one
    // that returned without drawing.
    ++m_samplesDrawn;
    if (m_sampleDrawn)
        m_sampleDrawn();
}

void PreferenceDialog::drawSample()
{
    SampleScope scope;
    g_lLineNumber = 1;
    InitialisePrinter(m_vp);
    DefineTokenStyles();
    // Only DocumentState 0 or 2 goes on; otherwise nothing is drawn, and the scope still restores
    // the state.
    if (m_vp.DocumentState() != 0 && m_vp.DocumentState() != 2)
        return;
    IndentVBScript().Reset();
    // The document starts before the header and footer are printed, and g_bSamplePreview is raised
    // only around the processing of the sample file.
    m_vp.StartDoc();
    PrintPageHeader();
    PrintPageFooter();
    g_bSamplePreview = true;
    const QString sample = !sampleFileOverride().isEmpty()
                               ? sampleFileOverride()
                               : dataFileForReading(QStringLiteral("Folionix.asp"));
    CodeProcessor().ProcessFile(sample);
    g_bSamplePreview = false;
    m_vp.EndDoc();
}

void PreferenceDialog::SampleEvents::Error()
{
    QString text;
    // Only codes 1 to 5 produce a message; any other code is passed over silently.
    switch (m_dialog.m_vp.ErrorCode()) {
    case 1:
        text = QStringLiteral("Cannot open file");
        break;
    case 2:
        text = QStringLiteral("Line too long");
        break;
    case 3:
        text = QStringLiteral("Cannot access Printer");
        break;
    case 4:
        text = QStringLiteral("Printer fails to respond");
        break;
    case 5:
        text = QStringLiteral("User aborted printing");
        break;
    default:
        return;
    }
    ShowMessage(text, MessageIcon::Information);
}

void PreferenceDialog::fillDevices()
{
    // Filled once; the names are sorted without regard to case, whatever order the surface lists
    // them in.
    if (m_device->count() > 0)
        return;
    QStringList names;
    for (int i = 0; i < m_vp.DeviceCount(); ++i)
        names << m_vp.DeviceName(i);
    names.sort(Qt::CaseInsensitive);
    m_device->addItems(names);
}

void PreferenceDialog::SetDevice(const QString& name)
{
    // An empty name selects the surface's current Device.
    PositionItemInControl(m_device, name.isEmpty() ? m_vp.Device() : name);
}

bordine::Frame* PreferenceDialog::group(const QString& caption, QWidget* parent)
{
    auto* frame = new bordine::Frame(parent);
    frame->setCaption(caption);
    return frame;
}

QButtonGroup* PreferenceDialog::optionGroup(QWidget* parent, QBoxLayout* layout, const QStringList& captions,
                                            int firstId, const QString& namePrefix)
{
    // Ids and names run on from firstId: with firstId 3 and three captions, the ids are 3, 4 and
    // 5, and the names end in "3", "4" and "5".
    auto* buttons = new QButtonGroup(this);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions[i], parent);
        button->setObjectName(namePrefix + QString::number(firstId + i));
        buttons->addButton(button, firstId + i);
        layout->addWidget(button);
    }
    return buttons;
}

FontControls FontControls::make(QWidget* parent, QGridLayout* grid, int row, int column,
                                const QString& subject)
{
    FontControls controls;
    controls.name = new QComboBox(parent);
    controls.name->setObjectName(QStringLiteral("cboFontName"));
    controls.name->setAccessibleName(subject + QStringLiteral(" name"));
    controls.name->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    controls.name->setMinimumContentsLength(14);
    controls.size = new QComboBox(parent);
    controls.size->setObjectName(QStringLiteral("cboFontSize"));
    controls.size->setAccessibleName(subject + QStringLiteral(" size"));
    auto* nameLabel = new QLabel(QStringLiteral("Name:"), parent);
    nameLabel->setBuddy(controls.name);
    auto* sizeLabel = new QLabel(QStringLiteral("Size:"), parent);
    sizeLabel->setBuddy(controls.size);
    grid->addWidget(nameLabel, row, column);
    grid->addWidget(controls.name, row, column + 1, 1, 3);
    grid->addWidget(sizeLabel, row + 1, column);
    grid->addWidget(controls.size, row + 1, column + 1);

    auto* bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("tbrFormat"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(16, 16));
    bar->setAccessibleName(subject + QStringLiteral(" style"));
    bool themed = true;
    const auto add = [&](const QString& key, const char* icon, const QString& tip) {
        const QIcon themedIcon = QIcon::fromTheme(QString::fromLatin1(icon));
        // Stays true only if the theme supplies all three icons.
        themed = themed && !themedIcon.isNull();
        auto* action = bar->addAction(themedIcon, key);
        action->setObjectName(key);
        action->setData(key);
        action->setCheckable(true);
        action->setToolTip(tip);
        action->setIconText(key.left(1));
        return action;
    };
    controls.bold =
        add(QStringLiteral("Bold"), "format-text-bold", QStringLiteral("Make selected text bold"));
    controls.italic =
        add(QStringLiteral("Italic"), "format-text-italic", QStringLiteral("Make selected text italic"));
    controls.underline = add(QStringLiteral("Underline"), "format-text-underline",
                             QStringLiteral("Make selected text underline"));
    // Without the theme's pictures the buttons show their first letters.
    if (!themed)
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    controls.format = bar;
    grid->addWidget(bar, row + 1, column + 2, 1, 2, Qt::AlignLeft);

    auto* colorLabel = new QLabel(QStringLiteral("Color:"), parent);
    controls.color = new tintwell::ColorPicker(parent);
    controls.color->setObjectName(QStringLiteral("clrpForground"));
    controls.color->setAccessibleName(subject + QStringLiteral(" colour"));
    colorLabel->setBuddy(controls.color);
    grid->addWidget(colorLabel, row + 2, column);
    grid->addWidget(controls.color, row + 2, column + 1);
    controls.monochrome = new QCheckBox(QStringLiteral("Monochrome Printing"), parent);
    controls.monochrome->setObjectName(QStringLiteral("chkMonochromePrinting"));
    grid->addWidget(controls.monochrome, row + 3, column, 1, 4);
    // The last column takes the spare width, so the controls stay on the left.
    grid->setColumnStretch(column + 3, 1);
    return controls;
}

void FontControls::fill() const
{
    // Printers here have no fonts of their own: both the printer's and the screen's fonts are the
    // installed families, with the names the settings use for installed faces ("Courier New").
    QStringList names = QFontDatabase::families();
    // Sorted before removeDuplicates; only exact duplicates are removed, since the sort ignores
    // case.
    names += substitutedFontNames();
    names.sort(Qt::CaseInsensitive);
    names.removeDuplicates();
    name->clear();
    name->addItems(names);
    size->clear();
    size->addItems(FontSizes);
    // The first size stays selected until show picks the font's size.
    size->setCurrentIndex(0);
}

void FontControls::show(const clsFont& font) const
{
    PositionItemInControl(name, font.Name);
    PositionItemInControl(size, QString::number(font.Size));
    color->setColor(tintwell::OleColor(font.Color));
    bold->setChecked(font.Bold);
    italic->setChecked(font.Italic);
    underline->setChecked(font.Underline);
}

void PreferenceDialog::closeEvent(QCloseEvent* event)
{
    // The window manager's close is Cancel: the dialog hides and keeps what was changed.
    event->ignore();
    hide();
}

void PreferenceDialog::reject()
{
    // Escape reaches reject, which only hides, as Cancel does.
    hide();
}

void PreferenceDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter in a number box or a list that takes typing finishes the entry, not the dialog.
        QWidget* focus = QApplication::focusWidget();
        // The parents are walked because the focus may be on the line edit inside a spin box or an
        // editable combo box; accepting the event keeps QDialog from pressing the default OK
        // button.
        for (QWidget* w = focus; w && w != this; w = w->parentWidget()) {
            const auto* combo = qobject_cast<const QComboBox*>(w);
            if (qobject_cast<const QAbstractSpinBox*>(w) || (combo && combo->isEditable())) {
                event->accept();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

} // namespace folionix
