#pragma once

#include <QKeyCombination>
#include <QObject>

#include <functional>
#include <utility>
#include <vector>

class QKeyEvent;
class QWidget;

// The keys a window answers wherever its focus is, each with what it does.
// They are taken as the key presses they are, on the widgets watched, and
// not as shortcuts: Qt (6.4) runs a shortcut before the press is delivered,
// so assistive tools, which listen to the presses, would hear only its
// release and could not stop speaking when it is pressed.
class TWindowKeys final : public QObject {
    Q_OBJECT

public:
    using TAction = std::function<void()>;

    using QObject::QObject;
    void Add(QKeyCombination key, TAction action);
    // Takes the keys pressed while this widget has the focus.
    void Watch(QWidget* widget);
    // What a key press asks, or null when it is not one of the keys.
    const TAction* Find(const QKeyEvent& press) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::pair<QKeyCombination, TAction>> keys_;
};
