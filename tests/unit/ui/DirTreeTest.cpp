/*
 * Tests the DirTree folder tree widget and the volume helpers it relies on. The fixture routes
 * user messages into messages and error reports into reports, and TearDown fails the test if any
 * report arrived, then clears the handlers and the volume source. Each test builds folders in a
 * QTemporaryDir, calls GoDirectory, and inspects the items: their text, nodeKey, picture role and
 * icon, and the single empty placeholder child that marks a folder whose subfolders are not yet
 * read. DirTreeShownTest adds a visible tree so that mouse and keyboard input can be checked
 * against the Click signal, which keyboard moves delay by ListDelayMs.
 */
#include <DirTree.h>
#include <Volumes.h>

#include <ErrorTrace.h>
#include <UserMessages.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace folionix::test {
namespace {

// Makes gtest print QString values in failure output as quoted text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using Picture = DirTree::Picture;

// One message shown to the user by the code under test, with its icon.
struct Message
{
    QString text;
    MessageIcon icon;
};

class DirTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        setMessageHandler([this](const QString& text, MessageIcon icon) {
            messages.push_back({text, icon});
        });
        // Only the report text is kept; TearDown turns any collected report into a failure.
        mendwick::setReportSink([this](const QString&, const QString& report) { reports << report; });
    }
    void TearDown() override
    {
        // The failure lists every report, one per line.
        EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        setMessageHandler({});
        setVolumeSource({});
        mendwick::resetReportSink();
    }

    // Makes each folder (and its parents) under the temporary folder.
    void makeFolders(const QStringList& relativePaths) const
    {
        // mkpath also creates missing parents. A failing ASSERT here ends only this helper, not
        // the calling test.
        for (const QString& path : relativePaths)
            ASSERT_TRUE(QDir(temp.path()).mkpath(path)) << path.toStdString();
    }
    void makeFile(const QString& relativePath) const
    {
        // Opening for writing creates an empty file, which is closed when file goes out of scope.
        QFile file(temp.filePath(relativePath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relativePath.toStdString();
    }
    QString base() const { return temp.path(); }

    static QStringList childTexts(const QTreeWidgetItem* node)
    {
        QStringList texts;
        for (int i = 0; i < node->childCount(); ++i)
            texts << node->child(i)->text(0);
        return texts;
    }
    static QTreeWidgetItem* child(const QTreeWidgetItem* node, const QString& text)
    {
        for (int i = 0; i < node->childCount(); ++i) {
            if (node->child(i)->text(0) == text)
                return node->child(i);
        }
        return nullptr;
    }
    static bool hasPlaceholderOnly(const QTreeWidgetItem* node)
    {
        // The placeholder is the only child, with empty text and an empty key; a real folder child
        // always has a name.
        return node->childCount() == 1 && node->child(0)->text(0).isEmpty() &&
               DirTree::nodeKey(node->child(0)).isEmpty();
    }
    static Picture pictureOf(const QTreeWidgetItem* node)
    {
        // The picture kind is kept as an int under PictureRole.
        return Picture(node->data(0, DirTree::PictureRole).toInt());
    }
    // The role and the icon drawn must agree.
    static void expectPicture(const QTreeWidgetItem* node, Picture expected)
    {
        EXPECT_EQ(int(pictureOf(node)), int(expected)) << node->text(0).toStdString();
        // Equal cache keys mean the node carries the same icon that DirTree::picture hands out for
        // that kind.
        EXPECT_EQ(node->icon(0).cacheKey(), DirTree::picture(expected).cacheKey())
            << node->text(0).toStdString();
    }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const Message& m : messages)
            texts << m.text;
        return texts;
    }

    QTemporaryDir temp;
    std::vector<Message> messages;
    QStringList reports;
};

// ---- Volumes ---------------------------------------------------------------------------------------------

TEST_F(DirTreeTest, VolumesKeepUserFileSystemsOnly)
{
    // Real-disk, removable, optical and network types are kept, while kernel and virtual types are
    // dropped. An empty type and an upper-case TMPFS are dropped too.
    const struct
    {
        const char* type;
        bool kept;
    } cases[] = {
        {"ext4", true},        {"ext2", true},         {"xfs", true},
        {"btrfs", true},       {"vfat", true},         {"exfat", true},
        {"ntfs3", true},       {"ntfs", true},         {"iso9660", true},
        {"udf", true},         {"nfs4", true},         {"cifs", true},
        {"smb3", true},        {"fuse.sshfs", true},   {"zfs", true},
        {"proc", false},       {"sysfs", false},       {"tmpfs", false},
        {"devtmpfs", false},   {"devpts", false},      {"cgroup", false},
        {"cgroup2", false},    {"squashfs", false},    {"overlay", false},
        {"securityfs", false}, {"pstore", false},      {"bpf", false},
        {"tracefs", false},    {"debugfs", false},     {"configfs", false},
        {"fusectl", false},    {"mqueue", false},      {"hugetlbfs", false},
        {"autofs", false},     {"binfmt_misc", false}, {"nsfs", false},
        {"ramfs", false},      {"efivarfs", false},    {"", false},
        {"TMPFS", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isUserFileSystem(c.type), c.kept) << c.type;
}

TEST_F(DirTreeTest, VolumeTypeComesFromDeviceFileSystemAndPlace)
{
    // Any /dev/sr device counts as optical whatever its type, and udf counts as optical even on a
    // loop device. Otherwise the removable flag counts only under /media, /run/media or /mnt.
    // /home and /mediafiles stay Fixed although removable, so the place has to match whole path
    // components, not a string prefix.
    const struct
    {
        const char* device;
        const char* type;
        const char* mountPoint;
        bool removable;
        VolumeType expected;
    } cases[] = {
        {"/dev/sr0", "iso9660", "/media/me/DISC", true, VolumeType::Optical},
        {"/dev/sr1", "auto", "/mnt/cd", false, VolumeType::Optical},
        {"/dev/loop3", "udf", "/home/me/image", false, VolumeType::Optical},
        {"/dev/sdb1", "vfat", "/media/me/STICK", true, VolumeType::Removable},
        {"/dev/sdb1", "exfat", "/run/media/me/STICK", true, VolumeType::Removable},
        {"/dev/sdc", "ext4", "/mnt", true, VolumeType::Removable},
        {"/dev/sdb1", "vfat", "/media/me/STICK", false, VolumeType::Fixed},
        {"/dev/sdb1", "ext4", "/home", true, VolumeType::Fixed},
        {"/dev/sdb1", "ext4", "/mediafiles", true, VolumeType::Fixed},
        {"/dev/nvme0n1p2", "ext4", "/", false, VolumeType::Fixed},
        {"server:/export", "nfs4", "/mnt/share", false, VolumeType::Fixed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(volumeTypeOf(QString::fromLatin1(c.device), c.type, QString::fromLatin1(c.mountPoint),
                               c.removable),
                  c.expected)
            << c.device << ' ' << c.type << ' ' << c.mountPoint;
}

TEST_F(DirTreeTest, RealVolumeListStartsWithTheRootAndHoldsNoPlumbing)
{
    // Reads the mounts of the machine running the test, so only general properties are checked.
    const QList<Volume> volumes = mountedVolumes();
    ASSERT_FALSE(volumes.isEmpty());
    EXPECT_EQ(volumes.first().mountPoint, QStringLiteral("/"));
    for (const Volume& v : volumes) {
        EXPECT_FALSE(v.mountPoint.startsWith(QLatin1String("/proc"))) << v.mountPoint.toStdString();
        EXPECT_FALSE(v.mountPoint.startsWith(QLatin1String("/sys"))) << v.mountPoint.toStdString();
        EXPECT_FALSE(v.mountPoint.startsWith(QLatin1String("/dev"))) << v.mountPoint.toStdString();
    }
    // A network source and a missing device are both treated as not removable.
    EXPECT_FALSE(isRemovableDevice(QStringLiteral("server:/export")));
    EXPECT_FALSE(isRemovableDevice(QStringLiteral("/dev/no-such-device")));
}

// ---- All drives ------------------------------------------------------------------------------------------

TEST_F(DirTreeTest, AllDrivesMakesOneRootPerVolumeWithTheRootFirst)
{
    // Deliberately out of order, with the root second and a mount point ending in two slashes.
    setVolumeSource([] {
        return QList<Volume>{
            {QStringLiteral("/media/me/STICK"), QStringLiteral("STICK"), VolumeType::Removable},
            {QStringLiteral("/"), QStringLiteral("/dev/vda1"), VolumeType::Fixed},
            {QStringLiteral("/media/me/Disc"), QStringLiteral("/dev/sr0"), VolumeType::Optical},
            {QStringLiteral("/mnt/data//"), QString(), VolumeType::Fixed}};
    });
    // Expected order puts the root first and then keeps the source order. A label is "mount point
    // [device]", or the bare mount point when the device is empty. Keys end in one slash, except
    // "/" itself, so "/mnt/data//" becomes "/mnt/data/".
    const struct
    {
        const char* text;
        QString label;
        QString key;
        Picture picture;
    } expected[] = {
        {"/", QStringLiteral("/ [/dev/vda1]"), QStringLiteral("/"), Picture::FixedDrive},
        {"stick", QStringLiteral("/media/me/STICK [STICK]"), QStringLiteral("/media/me/STICK/"),
         Picture::RemovableDrive},
        {"disc", QStringLiteral("/media/me/Disc [/dev/sr0]"), QStringLiteral("/media/me/Disc/"),
         Picture::OpticalDrive},
        {"data", QStringLiteral("/mnt/data"), QStringLiteral("/mnt/data/"), Picture::FixedDrive},
    };
    // The keyword matches in any case and with surrounding whitespace trimmed.
    for (const char* spelling : {"[All Drives]", "[all drives]", "  [All Drives]  ", "\t[ALL DRIVES]\n"}) {
        SCOPED_TRACE(spelling);
        DirTree tree;
        QSignalSpy clicks(&tree, &DirTree::Click);
        tree.GoDirectory(QString::fromLatin1(spelling));
        ASSERT_EQ(tree.topLevelItemCount(), 4);
        for (int i = 0; i < 4; ++i) {
            const QTreeWidgetItem* root = tree.topLevelItem(i);
            EXPECT_EQ(root->text(0), expected[i].label) << expected[i].text;
            EXPECT_EQ(DirTree::nodeKey(root), expected[i].key) << expected[i].text;
            expectPicture(root, expected[i].picture);
            // Every volume root starts collapsed, holding only a placeholder, so no volume is read
            // until it is opened.
            EXPECT_TRUE(hasPlaceholderOnly(root)) << expected[i].text;
            EXPECT_FALSE(root->isExpanded()) << expected[i].text;
        }
        // Listing the drives selects nothing and emits no Click.
        EXPECT_EQ(tree.SelectedNode(), nullptr);
        EXPECT_TRUE(tree.selectedItems().isEmpty());
        EXPECT_EQ(clicks.size(), 0);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(DirTreeTest, TextThatOnlyLooksLikeAllDrivesIsAFolder)
{
    setVolumeSource([] { return QList<Volume>{{QStringLiteral("/"), QString(), VolumeType::Fixed}}; });
    // Trailing text, missing brackets or a doubled inner space make each of these an ordinary
    // path. It does not exist, so the tree shows it with no children and one error message.
    for (const char* text : {"[All Drives]x", "All Drives", "[All  Drives]"}) {
        messages.clear();
        DirTree tree;
        tree.GoDirectory(QString::fromLatin1(text));
        ASSERT_EQ(tree.topLevelItemCount(), 1) << text;
        EXPECT_EQ(tree.topLevelItem(0)->text(0), QString::fromLatin1(text));
        EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0) << text;
        ASSERT_EQ(messages.size(), 1u) << text;
        EXPECT_EQ(messages[0].text, QStringLiteral("Failure to process files in '") +
                                        QString::fromLatin1(text) +
                                        QStringLiteral("' due to error 'No such file or directory'"));
        EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    }
}

// ---- One folder ------------------------------------------------------------------------------------------

TEST_F(DirTreeTest, OneFolderRootKeepsItsTextAndChildKeysEndInOneSlash)
{
    makeFolders({"site/images/icons", "site/scripts", "site/css"});
    makeFile("site/index.asp");
    const QString site = base() + QStringLiteral("/site");
    // The root text is kept as typed, trailing slashes and all. Child keys are always the folder,
    // one slash, the name and one slash.
    for (const QString& rootText : {site, site + u'/', site + QStringLiteral("//")}) {
        SCOPED_TRACE(rootText.toStdString());
        DirTree tree;
        QSignalSpy clicks(&tree, &DirTree::Click);
        tree.GoDirectory(rootText);
        ASSERT_EQ(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree.topLevelItem(0);
        EXPECT_EQ(root->text(0), rootText);
        EXPECT_EQ(DirTree::nodeKey(root), rootText);
        // A folder root is expanded, selected and current, and is drawn as a fixed drive when it
        // is not a volume.
        EXPECT_TRUE(root->isExpanded());
        EXPECT_EQ(tree.SelectedNode(), root);
        EXPECT_EQ(tree.currentItem(), root);
        expectPicture(root, Picture::FixedDrive);
        // Only folders are listed; index.asp does not appear.
        EXPECT_EQ(childTexts(root), (QStringList{"css", "images", "scripts"}));
        for (int i = 0; i < root->childCount(); ++i)
            EXPECT_EQ(DirTree::nodeKey(root->child(i)), site + u'/' + root->child(i)->text(0) + u'/');
        // One level further down the rule holds as well.
        QTreeWidgetItem* images = child(root, QStringLiteral("images"));
        ASSERT_NE(images, nullptr);
        // Expanding reads the children at that moment, replacing the placeholder.
        images->setExpanded(true);
        ASSERT_EQ(images->childCount(), 1);
        EXPECT_EQ(DirTree::nodeKey(images->child(0)), site + QStringLiteral("/images/icons/"));
        EXPECT_EQ(clicks.size(), 0);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(DirTreeTest, FileSystemRootGivesSingleSlashKeys)
{
    DirTree tree;
    tree.GoDirectory(QStringLiteral("/"));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    const QTreeWidgetItem* root = tree.topLevelItem(0);
    ASSERT_GT(root->childCount(), 0);
    for (int i = 0; i < root->childCount(); ++i) {
        const QString key = DirTree::nodeKey(root->child(i));
        // At the file system root the key is "/" plus the name plus "/", with no doubled slash.
        EXPECT_EQ(key, u'/' + root->child(i)->text(0) + u'/');
        EXPECT_FALSE(key.contains(QLatin1String("//"))) << key.toStdString();
    }
}

TEST_F(DirTreeTest, RootThatIsAVolumeShowsItsKind)
{
    makeFolders({"stick/docs"});
    const QString stick = base() + QStringLiteral("/stick");
    // The stick folder is registered as a removable volume. Its trailing slash in GoDirectory
    // still matches, while its subfolder docs is not a volume and shows a fixed drive.
    setVolumeSource([stick] {
        return QList<Volume>{{QStringLiteral("/"), QString(), VolumeType::Fixed},
                             {stick, QStringLiteral("STICK"), VolumeType::Removable}};
    });
    DirTree tree;
    tree.GoDirectory(stick + u'/');
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    expectPicture(tree.topLevelItem(0), Picture::RemovableDrive);
    tree.GoDirectory(stick + QStringLiteral("/docs"));
    expectPicture(tree.topLevelItem(0), Picture::FixedDrive);
}

TEST_F(DirTreeTest, FoldersComeInNaturalNameOrder)
{
    // Natural order is case-insensitive, and runs of digits compare as numbers: "a9" before "a10",
    // "page007" before "page10". "A" comes before "a", "b" before "B2", and "_x" comes first.
    makeFolders({"r/b", "r/B2", "r/a10", "r/a9", "r/A", "r/a", "r/page007", "r/page10", "r/_x"});
    DirTree tree;
    tree.GoDirectory(base() + QStringLiteral("/r"));
    EXPECT_EQ(childTexts(tree.topLevelItem(0)),
              (QStringList{"_x", "A", "a", "a9", "a10", "b", "B2", "page007", "page10"}));
}

// ---- Expanding -------------------------------------------------------------------------------------------

TEST_F(DirTreeTest, OnlyFoldersWithSubfoldersCanBeOpened)
{
    // empty and filesOnly have no subfolders, so they get no children and no expand indicator;
    // expanding them changes nothing.
    makeFolders({"r/empty", "r/filesOnly", "r/parent/kid/grandkid", "r/parent/other"});
    makeFile("r/filesOnly/page.asp");
    DirTree tree;
    tree.GoDirectory(base() + QStringLiteral("/r"));
    QTreeWidgetItem* root = tree.topLevelItem(0);
    ASSERT_EQ(childTexts(root), (QStringList{"empty", "filesOnly", "parent"}));

    for (const char* leafName : {"empty", "filesOnly"}) {
        QTreeWidgetItem* leaf = child(root, QString::fromLatin1(leafName));
        EXPECT_EQ(leaf->childCount(), 0) << leafName;
        EXPECT_EQ(leaf->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless) << leafName;
        expectPicture(leaf, Picture::Folder);
        leaf->setExpanded(true);
        expectPicture(leaf, Picture::Folder);
        EXPECT_EQ(leaf->childCount(), 0) << leafName;
    }

    QTreeWidgetItem* parent = child(root, QStringLiteral("parent"));
    EXPECT_TRUE(hasPlaceholderOnly(parent));
    expectPicture(parent, Picture::Folder);
    parent->setExpanded(true);
    // The open-folder picture follows the expanded state, and the closed one returns on collapse.
    expectPicture(parent, Picture::OpenFolder);
    EXPECT_EQ(childTexts(parent), (QStringList{"kid", "other"}));
    EXPECT_TRUE(hasPlaceholderOnly(child(parent, QStringLiteral("kid"))));
    EXPECT_EQ(child(parent, QStringLiteral("other"))->childCount(), 0);

    // Closing and opening again, or opening twice, reads nothing twice.
    parent->setExpanded(false);
    expectPicture(parent, Picture::Folder);
    parent->setExpanded(true);
    parent->setExpanded(true);
    expectPicture(parent, Picture::OpenFolder);
    EXPECT_EQ(childTexts(parent), (QStringList{"kid", "other"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DirTreeTest, LinkedFoldersAreFoldersAndLoopsStayLazy)
{
    makeFolders({"r/real/sub", "elsewhere/deep"});
    makeFile("r/file.asp");
    const QString r = base() + QStringLiteral("/r");
    // A link to a folder is listed as a folder; links to a file or to nothing are left out.
    ASSERT_EQ(::symlink("../elsewhere", QFile::encodeName(r + QStringLiteral("/linked")).constData()), 0);
    ASSERT_EQ(::symlink("file.asp", QFile::encodeName(r + QStringLiteral("/fileLink")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(r + QStringLiteral("/broken")).constData()), 0);
    // self points to its own folder, making an endless chain of real/self/self.
    ASSERT_EQ(::symlink(".", QFile::encodeName(r + QStringLiteral("/real/self")).constData()), 0);
    DirTree tree;
    tree.GoDirectory(r);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    ASSERT_EQ(childTexts(root), (QStringList{"linked", "real"}));
    QTreeWidgetItem* linked = child(root, QStringLiteral("linked"));
    EXPECT_EQ(DirTree::nodeKey(linked), r + QStringLiteral("/linked/"));
    EXPECT_TRUE(hasPlaceholderOnly(linked));
    linked->setExpanded(true);
    EXPECT_EQ(childTexts(linked), QStringList{"deep"});

    // "self" leads back to "real": each opening reads one more level and no more.
    QTreeWidgetItem* node = child(root, QStringLiteral("real"));
    for (int level = 0; level < 3; ++level) {
        node->setExpanded(true);
        ASSERT_EQ(childTexts(node), (QStringList{"self", "sub"})) << level;
        node = child(node, QStringLiteral("self"));
        EXPECT_TRUE(hasPlaceholderOnly(node)) << level;
    }
    // Keys follow the link names level by level, without resolving them, so each opened level adds
    // "self/".
    EXPECT_EQ(DirTree::nodeKey(node), r + QStringLiteral("/real/self/self/self/"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DirTreeTest, HiddenFoldersAppearOnlyWithTheSwitch)
{
    makeFolders({"home/.cache/x", "home/site", "home/onlyHidden/.git"});
    const QString home = base() + QStringLiteral("/home");
    DirTree tree;
    EXPECT_FALSE(tree.showHiddenFolders());
    tree.GoDirectory(home);
    EXPECT_EQ(childTexts(tree.topLevelItem(0)), (QStringList{"onlyHidden", "site"}));
    EXPECT_EQ(child(tree.topLevelItem(0), QStringLiteral("onlyHidden"))->childCount(), 0)
        << "a hidden subfolder alone gives no expand button";

    tree.setShowHiddenFolders(true);
    tree.GoDirectory(home);
    EXPECT_EQ(childTexts(tree.topLevelItem(0)), (QStringList{".cache", "onlyHidden", "site"}));
    QTreeWidgetItem* onlyHidden = child(tree.topLevelItem(0), QStringLiteral("onlyHidden"));
    EXPECT_TRUE(hasPlaceholderOnly(onlyHidden));
    onlyHidden->setExpanded(true);
    EXPECT_EQ(childTexts(onlyHidden), QStringList{".git"});
}

TEST_F(DirTreeTest, FolderGoneBeforeItIsOpenedReportsAndStaysEmpty)
{
    makeFolders({"r/gone/inner"});
    DirTree tree;
    tree.GoDirectory(base() + QStringLiteral("/r"));
    QTreeWidgetItem* gone = child(tree.topLevelItem(0), QStringLiteral("gone"));
    ASSERT_TRUE(hasPlaceholderOnly(gone));
    // The folder is removed after it was listed with a placeholder.
    ASSERT_TRUE(QDir(base() + QStringLiteral("/r/gone")).removeRecursively());
    gone->setExpanded(true);
    const QString key = base() + QStringLiteral("/r/gone/");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Failure to process files in '") + key +
                                    QStringLiteral("' due to error 'No such file or directory'"));
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    // After the failure the placeholder is gone, so opening again reads and reports nothing more.
    EXPECT_EQ(gone->childCount(), 0);
    expectPicture(gone, Picture::Folder);
    gone->setExpanded(true);
    EXPECT_EQ(messages.size(), 1u) << "the failure is reported once";
}

TEST_F(DirTreeTest, UnreadableFoldersReportWhenLoadedAndWhenOpened)
{
    // Permission tests are skipped for the superuser.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder whatever its permissions";
    makeFolders({"r/locked/inner", "r/later/inner", "r/open"});
    const QString r = base() + QStringLiteral("/r");
    // Empty permissions make locked unreadable before its parent is listed. Checking it for
    // subfolders fails at load time, with the shorter "is not available" wording and no expand
    // button.
    ASSERT_TRUE(QFile::setPermissions(r + QStringLiteral("/locked"), {}));
    DirTree tree;
    tree.GoDirectory(r);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    ASSERT_EQ(childTexts(root), (QStringList{"later", "locked", "open"}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, r + QStringLiteral("/locked/ is not available"));
    EXPECT_EQ(child(root, QStringLiteral("locked"))->childCount(), 0);

    messages.clear();
    QTreeWidgetItem* later = child(root, QStringLiteral("later"));
    ASSERT_TRUE(hasPlaceholderOnly(later));
    // Locking later after it was listed moves the failure to expansion, which uses the "Failure to
    // process files" wording instead.
    ASSERT_TRUE(QFile::setPermissions(r + QStringLiteral("/later"), {}));
    later->setExpanded(true);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Failure to process files in '") + r +
                                    QStringLiteral("/later/' due to error 'Permission denied'"));
    EXPECT_EQ(later->childCount(), 0);
    // Permissions are restored so the temporary folder can be removed.
    QFile::setPermissions(r + QStringLiteral("/locked"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(r + QStringLiteral("/later"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(DirTreeTest, TwoThousandSubfoldersLoad)
{
    makeFolders({"big"});
    const QString big = base() + QStringLiteral("/big");
    // Natural order puts f0 first and f1999 last; only f1999 gets a subfolder, so only it gets a
    // placeholder.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(::mkdir(QFile::encodeName(big + QStringLiteral("/f%1").arg(i)).constData(), 0755), 0);
    makeFolders({"big/f1999/sub"});
    DirTree tree;
    tree.GoDirectory(big);
    const QTreeWidgetItem* root = tree.topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2000);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("f0"));
    EXPECT_EQ(root->child(1999)->text(0), QStringLiteral("f1999"));
    EXPECT_TRUE(hasPlaceholderOnly(root->child(1999)));
    EXPECT_EQ(root->child(1998)->childCount(), 0);
    EXPECT_TRUE(messages.empty());
}

// ---- Choosing a folder -----------------------------------------------------------------------------------

class DirTreeShownTest : public DirTreeTest
{
protected:
    // Builds r with alpha (which holds inner), beta and gamma in a shown tree, so real mouse and
    // keyboard input reaches it.
    void SetUp() override
    {
        DirTreeTest::SetUp();
        makeFolders({"r/alpha/inner", "r/beta", "r/gamma"});
        tree.resize(300, 300);
        tree.GoDirectory(base() + QStringLiteral("/r"));
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        root = tree.topLevelItem(0);
    }
    void click(QTreeWidgetItem* node)
    {
        const QRect rect = tree.visualItemRect(node);
        // An invalid rectangle means the node is not on screen, so a click there would miss it.
        ASSERT_TRUE(rect.isValid()) << node->text(0).toStdString();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
    }
    DirTree tree;
    QTreeWidgetItem* root = nullptr;
};

TEST_F(DirTreeShownTest, ClickOnAReadableFolderRaisesOneClick)
{
    QSignalSpy clicks(&tree, &DirTree::Click);
    QTreeWidgetItem* beta = child(root, QStringLiteral("beta"));
    click(beta);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][0].value<QTreeWidgetItem*>(), beta);
    EXPECT_EQ(tree.SelectedNode(), beta);
    click(root);
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[1][0].value<QTreeWidgetItem*>(), root);
    // The wait runs past the keyboard delay to prove a mouse click never emits a second, delayed
    // Click.
    QTest::qWait(DirTree::ListDelayMs + 100);
    EXPECT_EQ(clicks.size(), 2) << "a click lists once, not again after the pause";
    EXPECT_TRUE(messages.empty());
}

TEST_F(DirTreeShownTest, ClickOnAFolderThatCannotBeOpenedOnlyReports)
{
    QSignalSpy clicks(&tree, &DirTree::Click);
    // gamma disappears after listing. A click then shows "is not available. Error = …" and emits
    // no Click.
    ASSERT_TRUE(QDir(base() + QStringLiteral("/r/gamma")).removeRecursively());
    click(child(root, QStringLiteral("gamma")));
    EXPECT_EQ(clicks.size(), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              base() + QStringLiteral("/r/gamma/ is not available. Error = No such file or directory"));
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
}

TEST_F(DirTreeShownTest, ClickOnAnUnreadableFolderOnlyReports)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder whatever its permissions";
    QSignalSpy clicks(&tree, &DirTree::Click);
    const QString beta = base() + QStringLiteral("/r/beta");
    ASSERT_TRUE(QFile::setPermissions(beta, {}));
    click(child(root, QStringLiteral("beta")));
    // Restored straight after the click, before any ASSERT can end the test with beta still
    // locked.
    QFile::setPermissions(beta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(clicks.size(), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, beta + QStringLiteral("/ is not available. Error = Permission denied"));
}

TEST_F(DirTreeShownTest, KeyboardListsAfterAPauseOrAtOnceOnReturn)
{
    QSignalSpy clicks(&tree, &DirTree::Click);
    tree.setFocus();
    // Walking down two folders quickly lists only where the walk stops.
    QTest::keyClick(&tree, Qt::Key_Down);
    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_EQ(clicks.size(), 0) << "nothing before the pause";
    QTreeWidgetItem* beta = child(root, QStringLiteral("beta"));
    EXPECT_EQ(tree.currentItem(), beta);
    // The wait allows up to five delays for the deferred Click, then one more delay shows that
    // only one came.
    ASSERT_TRUE(clicks.wait(5 * DirTree::ListDelayMs));
    QTest::qWait(DirTree::ListDelayMs + 100);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][0].value<QTreeWidgetItem*>(), beta);

    // Return lists at once, and the pending pause of the move before it is dropped.
    QTest::keyClick(&tree, Qt::Key_Down);
    QTest::keyClick(&tree, Qt::Key_Return);
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[1][0].value<QTreeWidgetItem*>(), child(root, QStringLiteral("gamma")));
    QTest::qWait(DirTree::ListDelayMs + 100);
    EXPECT_EQ(clicks.size(), 2);

    // Rebuilding the tree drops a pending listing as well.
    QTest::keyClick(&tree, Qt::Key_Up);
    tree.GoDirectory(base() + QStringLiteral("/r"));
    QTest::qWait(DirTree::ListDelayMs + 100);
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DirTreeShownTest, TreeIsNamedForAssistiveTools)
{
    EXPECT_EQ(tree.objectName(), QStringLiteral("DirTree"));
    EXPECT_EQ(tree.accessibleName(), QStringLiteral("Folders"));
    EXPECT_TRUE(tree.isHeaderHidden());
    // The first model row displays the root's text.
    EXPECT_EQ(tree.model()->data(tree.model()->index(0, 0), Qt::DisplayRole).toString(),
              base() + QStringLiteral("/r"));
}

// Run with --gtest_also_run_disabled_tests (bench/run-tree): the time to open a folder of 10,000
// subfolders, without and with a subfolder in each.
TEST_F(DirTreeTest, DISABLED_TenThousandSubfoldersTiming)
{
    // Runs once with empty subfolders and once with one subfolder each, so the cost of checking
    // each folder for subfolders shows in the difference.
    for (const bool nested : {false, true}) {
        const QString big = base() + (nested ? QStringLiteral("/nested") : QStringLiteral("/flat"));
        ASSERT_TRUE(QDir().mkpath(big));
        for (int i = 0; i < 10000; ++i) {
            const QString folder = big + QStringLiteral("/folder%1").arg(i);
            ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0755), 0);
            if (nested) {
                ASSERT_EQ(::mkdir(QFile::encodeName(folder + QStringLiteral("/sub")).constData(), 0755), 0);
            }
        }
        DirTree tree;
        tree.resize(300, 600);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        QElapsedTimer clock;
        clock.start();
        tree.GoDirectory(big);
        // The timing includes the first paint of the opened level.
        QCoreApplication::processEvents(); // the first paint of the opened level
        const qint64 ms = clock.elapsed();
        ASSERT_EQ(tree.topLevelItem(0)->childCount(), 10000);
        std::printf("10000 subfolders%s: %lld ms\n", nested ? " with a subfolder each" : "",
                    static_cast<long long>(ms));
    }
}

} // namespace
} // namespace folionix::test
