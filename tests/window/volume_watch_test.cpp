// Mounts and unmounts as the tree sees them. The test runs in a private mount namespace of its
// own, with a scratch /mnt, so what it mounts never reaches the machine; where the system
// allows no such namespace the mounting tests are skipped.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include "window/browsing/folder_tree.h"
#include "window/browsing/user_volumes.h"

using druvenke::FolderTree;

namespace {

// The mounting test makes this mount point inside the scratch tmpfs on /mnt, and its last path
// part is the name the test looks for under the Computer node.
const char* const kScratch = "/mnt/druvenke-usb";

// Opens an existing file without O_CREAT, so a missing file fails; returns true only when one
// write call takes the whole text, e.g. "deny" must come back as 4 bytes.
bool writeText(const char* path, const char* text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto length = static_cast<ssize_t>(std::strlen(text));
    const bool written = ::write(fd, text, static_cast<size_t>(length)) == length;
    ::close(fd);
    return written;
}

// Must run before any thread starts (before QApplication).
bool enterPrivateMountNamespace()
{
    // Without root, a new user namespace is what gives the right to make a mount namespace; the
    // maps make the caller root inside it, e.g. euid 1000 gives "0 1000 1".
    if (::geteuid() != 0) {
        const std::string uidMap = "0 " + std::to_string(::geteuid()) + " 1";
        const std::string gidMap = "0 " + std::to_string(::getegid()) + " 1";
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // The kernel takes gid_map from an unprivileged process only after setgroups is denied;
        // the result is ignored, so a kernel without that file still goes on to the maps.
        writeText("/proc/self/setgroups", "deny");
        if (!writeText("/proc/self/uid_map", uidMap.c_str()) ||
            !writeText("/proc/self/gid_map", gidMap.c_str()))
            return false;
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    // Making / recursively private keeps mounts made here from reaching the parent namespace; a 1
    // MiB tmpfs then covers the real /mnt and the scratch folder is made in it; any failing step
    // makes the whole result false.
    return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("druvenke-scratch", "/mnt", "tmpfs", 0, "size=1m") == 0 &&
           QDir().mkpath(QString::fromLatin1(kScratch));
}

// Set once in main before the application exists; the mounting test skips while it is false.
bool isolated = false;

// Looks only among the children of the first top-level item and returns null when none reads
// "Computer", which the caller's QVERIFY turns into a failure.
QTreeWidgetItem* computerNode(FolderTree& tree)
{
    QTreeWidgetItem* root = tree.topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->text(0) == QLatin1String("Computer"))
            return root->child(i);
    }
    return nullptr;
}

QStringList childTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts.push_back(item->child(i)->text(0));
    return texts;
}

}  // namespace

class VolumeWatchTest : public QObject {
    Q_OBJECT
private slots:
    // The path alone does not decide: /mnt/photos over cifs is shown but /mnt/scratch over tmpfs
    // is not, and /boot/efi is hidden though it is vfat like the memory stick.
    void showsTheVolumesAUserBrowses_data()
    {
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("shown");
        QTest::newRow("memory stick") << "/media/ana/USB"
                                      << "vfat"
                                      << "/dev/sdb1" << true;
        QTest::newRow("udisks mount") << "/run/media/ana/DISK"
                                      << "exfat"
                                      << "/dev/sdc1" << true;
        QTest::newRow("home partition") << "/home"
                                        << "ext4"
                                        << "/dev/sda2" << true;
        QTest::newRow("network share") << "/mnt/photos"
                                       << "cifs"
                                       << "//nas/photos" << true;
        QTest::newRow("root, shown on its own") << "/"
                                                << "ext4"
                                                << "/dev/sda1" << false;
        QTest::newRow("boot partition") << "/boot/efi"
                                        << "vfat"
                                        << "/dev/sda1" << false;
        QTest::newRow("kernel") << "/proc"
                                << "proc"
                                << "proc" << false;
        QTest::newRow("shared memory") << "/dev/shm"
                                       << "tmpfs"
                                       << "tmpfs" << false;
        QTest::newRow("runtime") << "/run/user/1000"
                                 << "tmpfs"
                                 << "tmpfs" << false;
        QTest::newRow("snap") << "/snap/core/1"
                              << "squashfs"
                              << "/dev/loop0" << false;
        QTest::newRow("memory file system") << "/mnt/scratch"
                                            << "tmpfs"
                                            << "scratch" << false;
    }
    void showsTheVolumesAUserBrowses()
    {
        QFETCH(QString, mountPoint);
        QFETCH(QString, type);
        QFETCH(QString, device);
        QFETCH(bool, shown);
        QCOMPARE(druvenke::isUserVolume(mountPoint, type, device), shown);
    }

    // A mount and an unmount each refresh the tree at once, not after the folder delay.
    void mountsRefreshTheTreeAtOnce()
    {
        if (!isolated)
            QSKIP("no private mount namespace here");
        FolderTree tree(nullptr, QDir::tempPath());
        // Both delays are a minute, so a change seen within the 5 s waits below can only come from
        // the mount watch, not from the timed refresh.
        tree.setRefreshDelays(60 * 1000, 60 * 1000);
        QTreeWidgetItem* computer = computerNode(tree);
        QVERIFY(computer);
        computer->setExpanded(true);
        QVERIFY(!childTexts(computer).contains("druvenke-usb"));
        // The root stays selected through the mount, which checks that a refresh keeps the current
        // item.
        QVERIFY(tree.selectPath("/"));
        QSignalSpy changed(&tree, &FolderTree::changed);

        // For tmpfs the source is free text; the mount point's last part is what should appear
        // under Computer.
        QVERIFY(::mount("/dev/druvenke-usb", kScratch, "tmpfs", 0, "size=1m") == 0);
        QVERIFY(changed.wait(5000));
        QVERIFY(childTexts(computer).contains("druvenke-usb"));
        QCOMPARE(tree.selectedPath(), QString("/"));

        // The volume is selected before it goes, so the test can check that the current item moves
        // up to the Computer node.
        QVERIFY(tree.selectPath(kScratch));
        changed.clear();
        QVERIFY(::umount(kScratch) == 0);
        QVERIFY(changed.wait(5000));
        QVERIFY(!childTexts(computer).contains("druvenke-usb"));
        QCOMPARE(tree.currentItem(), computer);
    }
};

int main(int argc, char** argv)
{
    // Called before QApplication, because an unshare with CLONE_NEWUSER fails once the process has
    // more than one thread.
    isolated = enterPrivateMountNamespace();
    QApplication app(argc, argv);
    VolumeWatchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "volume_watch_test.moc"
