// What druvenke opens with: the FOLDER or PHOTO... its arguments leave, checked before the
// window is made, so that a wrong path is told in one line on the terminal rather than in an
// error box, and the window never opens on something else.
#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QList>

namespace druvenke {

struct Opening {
    QByteArray folder;         // absolute, as the file system spells it; empty for none
    QList<QByteArray> photos;  // bare names, to select in folder
    std::string note;          // one line for stderr; the window opens all the same
    std::string refusal;       // what stderr is told of bad usage (exit 2); "" for none
};

// paths as given, relative ones against workingFolder. A FOLDER comes alone and must be one
// the window can enter; otherwise each path must be a photo the file list shows, and the first
// one's folder opens with its photos selected, as a drop of them would: photos of other
// folders are left out, with a note.
Opening openingFor(const std::vector<std::string>& paths, const std::string& workingFolder);

}  // namespace druvenke
