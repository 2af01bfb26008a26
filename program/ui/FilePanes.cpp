/*
 * Builds the left pane as a vertical splitter: the home directory box, browse button and directory
 * tree on top, and the filter strip, file list and selection toolbar below. Each selection button
 * reports its key through selectionButtonClicked. The bar's position is read and written in twips
 * at 15 per pixel, and clampSplitterTwips keeps it in bounds.
 */
#include "FilePanes.h"

#include "AppIcons.h"
#include "DirTree.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace folionix {

// The top limit is tested first, so 50 gives 100 whatever the container. With a container of 3000,
// 2900 gives 2840. With a container under 160, the bottom limit gives 0.
int clampSplitterTwips(int position, int containerTwips)
{
    if (position < 100)
        return 100;
    if (position > containerTwips - 160)
        return std::max(0, containerTwips - 160);
    return position;
}

// The layouts take ownership of every widget made here, so none is deleted by hand.
FilePanes::FilePanes(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("spltHorizontal"));
    setChildrenCollapsible(false);
    // The parts are resized once, when the bar is released, not while it is dragged.
    setOpaqueResize(false);

    auto* topLeft = new QWidget;
    topLeft->setObjectName(QStringLiteral("picTopLeft"));
    auto* homeLabel = new QLabel(tr("Home &Directory:"));
    homeLabel->setObjectName(QStringLiteral("lblHomeSite"));
    m_homeDirectory = new QComboBox;
    m_homeDirectory->setObjectName(QStringLiteral("txtHomeDirectory"));
    m_homeDirectory->setEditable(true);
    // A typed folder goes into the list in sorted order.
    m_homeDirectory->setInsertPolicy(QComboBox::InsertAlphabetically);
    m_homeDirectory->setAccessibleName(tr("Home directory"));
    homeLabel->setBuddy(m_homeDirectory);
    // Its width is the text's width plus 16 pixels, but at least 345 twips (23 pixels).
    m_browse = new QPushButton(QStringLiteral("..."));
    m_browse->setObjectName(QStringLiteral("cmdBrowseHomeSiteDirectory"));
    m_browse->setToolTip(tr("Select home directory"));
    m_browse->setAccessibleName(tr("Select home directory"));
    m_browse->setFixedWidth(
        std::max(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16, 345 / TwipsPerPixel));
    m_dirTree = new DirTree;
    auto* topLayout = new QGridLayout(topLeft);
    topLayout->setContentsMargins(3, 2, 0, 0);
    topLayout->setSpacing(3);
    topLayout->addWidget(homeLabel, 0, 0, 1, 2);
    topLayout->addWidget(m_homeDirectory, 1, 0);
    topLayout->addWidget(m_browse, 1, 1);
    topLayout->addWidget(m_dirTree, 2, 0, 1, 2);
    // The tree takes all spare height of the top part.
    topLayout->setRowStretch(2, 1);

    auto* bottomLeft = new QWidget;
    bottomLeft->setObjectName(QStringLiteral("picBottomLeft"));
    auto* filterStrip = new QWidget;
    filterStrip->setObjectName(QStringLiteral("picFileFilter"));
    auto* filterLabel = new QLabel(tr("Fil&ter:"));
    filterLabel->setObjectName(QStringLiteral("lblFilter"));
    m_fileFilter = new QComboBox;
    m_fileFilter->setObjectName(QStringLiteral("txtFileFilter"));
    m_fileFilter->setEditable(true);
    // A typed filter is not added to the box's list.
    m_fileFilter->setInsertPolicy(QComboBox::NoInsert);
    m_fileFilter->setAccessibleName(tr("File filter"));
    filterLabel->setBuddy(m_fileFilter);
    m_apply = new QPushButton(tr("Apply"));
    m_apply->setObjectName(QStringLiteral("cmdApply"));
    m_subdirectories = new QCheckBox(tr("Search Subdirectories"));
    m_subdirectories->setObjectName(QStringLiteral("chkSearchSubDirectories"));
    auto* filterLayout = new QGridLayout(filterStrip);
    filterLayout->setContentsMargins(3, 0, 0, 0);
    filterLayout->setSpacing(3);
    filterLayout->addWidget(filterLabel, 0, 0);
    filterLayout->addWidget(m_fileFilter, 0, 1);
    filterLayout->addWidget(m_apply, 0, 2);
    filterLayout->addWidget(m_subdirectories, 1, 1, 1, 2);
    filterLayout->setColumnStretch(1, 1);

    m_files = new QTreeView;
    m_files->setObjectName(QStringLiteral("lvwFiles"));
    m_files->setRootIsDecorated(false);
    m_files->setUniformRowHeights(true);
    m_files->setAccessibleName(tr("Files"));
    // The model (the files and their ticks) is the main window's.
    m_files->header()->setStretchLastSection(true);

    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("picFileSelectionButtons"));
    m_miniToolbar = new QToolBar;
    m_miniToolbar->setObjectName(QStringLiteral("tbMiniToolbar"));
    m_miniToolbar->setAccessibleName(tr("File selection"));
    m_miniToolbar->setIconSize(QSize(16, 16));
    // The key serves as the object name and as the action's data. The data is what selectionButton
    // matches and what the signal carries.
    auto button = [&](const char* key, const char* theme, const char* fallback, const QString& tip) {
        QAction* action = m_miniToolbar->addAction(themedIcon(theme, fallback), tip);
        action->setObjectName(QLatin1String(key));
        action->setData(QLatin1String(key));
        action->setToolTip(tip);
        connect(action, &QAction::triggered, this,
                [this, action] { emit selectionButtonClicked(action->data().toString()); });
    };
    button("SelectAll", "edit-select-all", "check", tr("Check all files"));
    button("DeselectAll", "edit-select-none", "uncheck", tr("Uncheck all files"));
    m_miniToolbar->addSeparator();
    button("Export", "document-export", "export", tr("Export selected files"));
    button("Print", "document-print", "print", tr("Print selected files"));
    button("Preview", "document-print-preview", "preview", tr("Preview selected files"));
    auto* buttonsLayout = new QVBoxLayout(buttons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->addWidget(m_miniToolbar);

    auto* bottomLayout = new QVBoxLayout(bottomLeft);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(2);
    bottomLayout->addWidget(filterStrip);
    bottomLayout->addWidget(m_files, 1);
    bottomLayout->addWidget(buttons);

    // The bar keeps 100 twips from the top and 160 from the bottom (clampSplitterTwips), and never
    // squeezes a part below what its controls need: the splitter holds to their minimum sizes.
    addWidget(topLeft);
    addWidget(bottomLeft);
    // When the window grows, the bottom part gets the extra height and the top keeps its size.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
}

// This is a linear search over the toolbar's actions; separators have no key. An unknown key gives
// nullptr.
QAction* FilePanes::selectionButton(const QString& key) const
{
    for (QAction* action : m_miniToolbar->actions())
        if (action->data().toString() == key)
            return action;
    return nullptr;
}

int FilePanes::splitterTwips() const
{
    const QList<int> parts = sizes();
    // This is the top part's height in pixels times 15; before any child is added it is 0.
    return parts.isEmpty() ? 0 : parts.front() * TwipsPerPixel;
}

void FilePanes::setSplitterTwips(int twips)
{
    // The usable height leaves out the handle. For example, a height of 400 with a handle of 5
    // gives 395 pixels, or 5925 twips.
    const int total = height() - handleWidth();
    // Integer division rounds down: 100 twips becomes 6 pixels, so the parts would be 6 and 389.
    const int position = clampSplitterTwips(twips, total * TwipsPerPixel) / TwipsPerPixel;
    setSizes({position, std::max(0, total - position)});
}

} // namespace folionix
