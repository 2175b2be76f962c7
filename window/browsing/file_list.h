// The file list "ListF": the photos of one folder (the list folder), one row a file by its
// bare name, in the order and by the rules of photo_listing. Rows run down a column as wide as
// the list and continue in further columns to the right (horizontal scrolling only). Extended
// selection; typing selects the first row starting with what was typed.
//
// changed() comes at the end of every re-read, and after a selection change only when the
// focused row is another one than at the previous changed(). A change that leaves the focused
// row in place (a Ctrl+Click on it) is silent; mouseReleased() follows every mouse release.
// With the focus and no row to carry it (an empty folder), the list outlines itself in the
// highlight colour, as it outlines a focused row.
//
// The list watches its folder as the tree does: a change there (photos added, removed or
// renamed among others) is announced (folderChanged()) after a delay restarted by each change
// (400 ms with the focus, 2000 ms without), and F5 asks for a reading at once (refreshAsked()).
// Its owner reads the folder (refresh(): rows of photos that remain keep their selection and
// the focus; changed() comes only when the rows changed) or has the change announced again
// later (deferFolderChange()).
#pragma once

#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QListWidget>
#include <QSet>
#include <QTimer>

#include "window/browsing/file_type_icons.h"

namespace druvenke {

class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    // Points the list at folder. An empty path does nothing. A folder that does not exist or
    // cannot be entered throws ConversionError with the I/O error text, changing nothing. The
    // list folder itself (trailing separators aside) changes nothing and announces nothing.
    // Otherwise the folder becomes the list folder and its photos are read anew.
    void showFolder(const QByteArray& path);
    void showFolder(const QString& path) { showFolder(QFile::encodeName(path)); }

    // The folder the rows come from, without a trailing separator except for "/"; "" before
    // the first showFolder. As the file system's bytes, and as text.
    const QByteArray& listFolderBytes() const { return listFolder_; }
    QString listFolder() const { return QFile::decodeName(listFolder_); }

    // Reads the list folder anew, keeping the selection and the focused row of the photos that
    // remain; rows that are still the same change nothing. Throws ConversionError when the
    // folder cannot be read, changing nothing.
    void refresh();
    // Refresh delays in milliseconds while the list has the focus and while it does not.
    void setRefreshDelays(int focusedMs, int unfocusedMs);
    // The folder change announced now cannot be read yet: folderChanged() comes again after
    // the longer delay, unless the list is read or pointed elsewhere first.
    void deferFolderChange();

    // Reads the list folder anew when a row's file has gone from it (a run put it away), so
    // that no row names a file that is not there; otherwise changes nothing.
    void rereadIfRowsWent();

    // Selects the rows of these file names (as the file system spells them) alone, the first of
    // them taking the focus and scrolled to; names not listed are passed over.
    void selectFiles(const QList<QByteArray>& names);

    // Row's file name exactly as the file system spells it, for building its path (also
    // for a name that is no valid text in the locale's encoding).
    std::string fileName(int row) const;

    // Characters typed closer together than this form one prefix (500 ms by default).
    void setTypeAheadPause(int ms) { typeAheadPauseMs_ = ms; }

    void keyboardSearch(const QString& search) override;

signals:
    void changed();
    void mouseReleased();
    // F5 was pressed in the list.
    void refreshAsked();
    // Something changed in the list folder, perhaps its photos (after the delay).
    void folderChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What a re-read keeps of the rows that remain.
    struct Kept {
        QSet<QByteArray> selected;
        QByteArray current;
        int scrolled = 0;
    };

    void reread(const std::vector<std::string>& names, const Kept* kept = nullptr);
    void restore(const Kept& kept);
    std::vector<std::string> rowNames() const;
    void watchListFolder();
    void announce();
    void onSelectionChanged();
    void fitColumnWidth();

    FileTypeIcons icons_;
    QByteArray listFolder_;
    QFileSystemWatcher watcher_;
    QTimer delay_;
    int focusedDelayMs_ = 400;
    int unfocusedDelayMs_ = 2000;
    bool restoring_ = false;
    int announcedRow_ = -1;
    QString typed_;
    QElapsedTimer sinceTyped_;
    int typeAheadPauseMs_ = 500;
};

}  // namespace druvenke
