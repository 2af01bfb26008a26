#include "DefaultScriptingLanguageDialog.h"

#include <ErrorTrace.h>
#include <Frame.h>
#include <Options.h>
#include <WindowRoutines.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace folionix {

namespace {

const QString kJScript = QStringLiteral("JScript");
const QString kVBScript = QStringLiteral("VBScript");

} // namespace

DefaultScriptingLanguageDialog::DefaultScriptingLanguageDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDefaultScriptingLanguage"));
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_frame = new bordine::Frame(this);
    m_frame->setObjectName(QStringLiteral("fraDefaultScriptingLanguage"));
    m_frame->setCaption(QStringLiteral("Default scripting language"));
    auto* fields = new QFormLayout(m_frame);
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fields->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_server = addLanguageList("cboServerSideScriptingLanguage", QStringLiteral("Server-side scripts"));
    m_client = addLanguageList("cboClientSideScriptingLanguage", QStringLiteral("Client-side scripts"));
    auto* serverLabel = new QLabel(QStringLiteral("&Server-side scripts:"), m_frame);
    serverLabel->setObjectName(QStringLiteral("Lables0"));
    serverLabel->setBuddy(m_server);
    auto* clientLabel = new QLabel(QStringLiteral("&Client-side scripts:"), m_frame);
    clientLabel->setObjectName(QStringLiteral("Lables1"));
    clientLabel->setBuddy(m_client);
    fields->addRow(serverLabel, m_server);
    fields->addRow(clientLabel, m_client);
    layout->addWidget(m_frame);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("linSeparator"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);

    // The lists follow every change, including those made from code once loading is over. Qt says
    // nothing when the user picks the entry already shown, which still is a choice: a stored value
    // the lists cannot show becomes the one picked, so the user's pick is taken as well.
    auto& options = Options();
    for (auto [list, setting] : {std::pair{m_server, &options.ServerSideScriptingLanguage},
                                 std::pair{m_client, &options.ClientSideScriptingLanguage}}) {
        connect(list, &QComboBox::currentIndexChanged, this, [this, list, setting] {
            if (!m_loading)
                choose(list, *setting);
        });
        connect(list, &QComboBox::activated, this, [this, list, setting] { choose(list, *setting); });
    }

    load();
}

DefaultScriptingLanguageDialog::~DefaultScriptingLanguageDialog() = default;

int32_t DefaultScriptingLanguageDialog::languageCode(const QString& entry)
{
    if (entry == kVBScript)
        return 2;
    if (entry == kJScript)
        return 1;
    return 0;
}

QComboBox* DefaultScriptingLanguageDialog::addLanguageList(const char* name, const QString& accessibleName)
{
    auto* list = new QComboBox(m_frame);
    list->setObjectName(QLatin1String(name));
    list->setEditable(false);
    list->setAccessibleName(accessibleName);
    list->addItems({kVBScript, kJScript});
    // A sorted list, whatever order the entries came in.
    list->model()->sort(0);
    list->setCurrentIndex(-1);
    return list;
}

void DefaultScriptingLanguageDialog::load()
{
    mendwick::ErrorTrace trace("frmDefaultScriptingLanguage", "Form_Load");
    mendwick::Guard(trace, [&] {
        m_loading = true;
        // A stored value that is neither language shows as JScript but stays stored as it is until
        // the user picks one: processing treats such script differently from either language.
        const clsOptions& options = Options();
        trace.Stage("Show the server-side language");
        PositionItemInControl(m_server, options.ServerSideScriptingLanguage == 2 ? kVBScript : kJScript);
        trace.Stage("Show the client-side language");
        PositionItemInControl(m_client, options.ClientSideScriptingLanguage == 2 ? kVBScript : kJScript);
        m_loading = false;
        trace.Stage("Set the caption");
        ShowCaption(this);
    });
    // A load that failed part-way must not leave the lists deaf to the user's choices.
    m_loading = false;
}

void DefaultScriptingLanguageDialog::choose(QComboBox* list, int32_t& setting)
{
    const int32_t code = languageCode(list->currentText());
    if (code != 0)
        setting = code;
}

} // namespace folionix
