#include "dialogs/WindowKeys.h"

#include "platform/Application.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace {
// A key whose character needs Shift on some keyboards, such as + on the
// main keys, comes with Shift; a shortcut of Qt's would take it without.
// Letters and function keys keep Shift as a key of its own (Shift+F3).
bool ShiftMayBeTheCharacters(Qt::Key key)
{
    return key < Qt::Key_Escape && !(key >= Qt::Key_A && key <= Qt::Key_Z);
}
} // namespace

void TWindowKeys::Add(QKeyCombination key, TAction action)
{
    keys_.emplace_back(key, std::move(action));
}

void TWindowKeys::Watch(QWidget* widget)
{
    widget->installEventFilter(this);
}

const TWindowKeys::TAction* TWindowKeys::Find(const QKeyEvent& press) const
{
    const auto find = [this](QKeyCombination key) -> const TAction* {
        const auto found =
            std::find_if(keys_.begin(), keys_.end(), [key](const auto& entry) { return entry.first == key; });
        return found == keys_.end() ? nullptr : &found->second;
    };
    const QKeyCombination pressed = press.keyCombination();
    if (const TAction* action = find(pressed))
        return action;
    if ((pressed.keyboardModifiers() & Qt::ShiftModifier) && ShiftMayBeTheCharacters(pressed.key()))
        return find(QKeyCombination(pressed.keyboardModifiers() & ~Qt::ShiftModifier, pressed.key()));
    return nullptr;
}

bool TWindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const TAction* action = Find(*static_cast<QKeyEvent*>(event));
    if (action == nullptr)
        return QObject::eventFilter(watched, event);
    event->accept();
    Guarded(*action);
    return true;
}
