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

// paths as given, relative ones against workingFolder, each a folder or a photo the file list
// shows. A FOLDER first opens, if the window can enter it; else the first photo's folder opens
// with its photos selected, as a drop of them would. What else was given (more folders, photos
// of other folders) is left out, with a note: file managers hand over every selected item.
Opening openingFor(const std::vector<std::string>& paths, const std::string& workingFolder);

}  // namespace druvenke
