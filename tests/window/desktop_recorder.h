// Stands in for the desktop in the window tests: while it lives, every address of the given
// schemes that the program asks the desktop to open is recorded instead of opened.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace druvenke::test {

class DesktopRecorder : public QObject {
    Q_OBJECT
public:
    explicit DesktopRecorder(const QStringList& schemes);
    ~DesktopRecorder() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url);

private:
    QStringList schemes_;
};

}  // namespace druvenke::test
