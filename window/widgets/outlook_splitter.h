// The splitter between the window's two upper areas: a flat sky-blue handle 6 wide with a
// grip of ten dots. Dragging it resizes the first widget live, holding its width within 30
// and (splitter width - 36) so that the second keeps at least 30; Escape ends a drag where
// it is; neither side ever collapses. When the splitter is resized, the first widget keeps
// its width.
#pragma once

#include <QSplitter>
#include <QSplitterHandle>

namespace druvenke {

class OutlookSplitter : public QSplitter {
public:
    explicit OutlookSplitter(QWidget* parent = nullptr);

    // The narrowest either side may become.
    static constexpr int kMinimumSide = 30;

protected:
    QSplitterHandle* createHandle() override;
    void childEvent(QChildEvent* event) override;
};

class OutlookSplitterHandle : public QSplitterHandle {
public:
    explicit OutlookSplitterHandle(QSplitter* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endDrag();

    bool dragging_ = false;
    int startWidth_ = 0;
    double startX_ = 0;
};

}  // namespace druvenke
